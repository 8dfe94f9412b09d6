#pragma once

#include <lumavex/platform/ui/ControlStyle.h>
#include <lumavex/platform/ui/TargetAction.h>
#include <lumavex/platform/ui/ZKView.h>

namespace lumavex {

enum class ZKControlSize { Regular, Small, Mini };
enum class ZKBackgroundStyle { Light, Dark };
enum class ZKControlTint { Default = 0, Yellow = 4 };

/// Bits that say what a point of a cell is.
enum ZKCellHit : unsigned { ZKCellHitNone = 0, ZKCellHitContentArea = 1, ZKCellHitTrackableArea = 4 };

/// The value, look and behaviour of a control, apart from the view that it sits in. By itself it shows its
/// value as a line of text.
class ZKCell : public ZKBindable, public ZKAccessibility {
public:
    /// Without the view or bindings. Each subclass overrides this with `copyAs`, and `copyStateFrom` if it has state.
    [[nodiscard]] virtual std::shared_ptr<ZKCell> copy() const;

    [[nodiscard]] ZKView* controlView() const { return _controlView; }
    virtual void setControlView(ZKView* view) { _controlView = view; }

    // The value. The typed accessors go through `objectValue` and `setObjectValue`.

    [[nodiscard]] virtual Value objectValue() const { return _fields.contents; }
    virtual void setObjectValue(const Value& value) { change(_fields.contents, value); }
    [[nodiscard]] virtual double doubleValue() const { return objectValue().doubleValue(); }
    virtual void setDoubleValue(double value) { setObjectValue(value); }
    [[nodiscard]] float floatValue() const { return float(doubleValue()); }
    void setFloatValue(float value) { setDoubleValue(value); }
    [[nodiscard]] int intValue() const { return saturatingCast<int>(doubleValue()); }
    void setIntValue(int value) { setDoubleValue(value); }
    [[nodiscard]] std::int64_t integerValue() const { return saturatingCast<std::int64_t>(doubleValue()); }
    void setIntegerValue(std::int64_t value) { setDoubleValue(double(value)); }
    /// A real number is formatted with "%g".
    [[nodiscard]] virtual std::string stringValue() const;
    virtual void setStringValue(const std::string& text) { setObjectValue(text); }

    // State and look. A change redraws the cell.

    [[nodiscard]] bool state() const { return _fields.state; }
    virtual void setState(bool isOn) { change(_fields.state, isOn); }
    [[nodiscard]] bool isEnabled() const { return _fields.isEnabled; }
    virtual void setEnabled(bool isEnabled) { change(_fields.isEnabled, isEnabled); }
    [[nodiscard]] bool isBordered() const { return _fields.isBordered; }
    virtual void setBordered(bool isBordered) { change(_fields.isBordered, isBordered); }
    [[nodiscard]] bool isBezeled() const { return _fields.isBezeled; }
    [[nodiscard]] bool isHighlighted() const { return _isHighlighted; }
    virtual void setHighlighted(bool isHighlighted) { change(_isHighlighted, isHighlighted); }
    [[nodiscard]] bool showsFirstResponder() const { return _showsFirstResponder; }
    virtual void setShowsFirstResponder(bool shows) { _showsFirstResponder = shows; }
    [[nodiscard]] ZKFocusRingType focusRingType() const { return _fields.focusRingType; }
    void setFocusRingType(ZKFocusRingType type) { change(_fields.focusRingType, type); }
    [[nodiscard]] virtual ZKFocusRingType defaultFocusRingType() const { return ZKFocusRingType::Exterior; }
    /// Whether it shows that it is first responder, and its type of ring isn't None.
    [[nodiscard]] bool showsFocusRing() const;
    /// Null at first, which stands for the system font.
    [[nodiscard]] const ZKFontRef& font() const { return _fields.font; }
    void setFont(const ZKFontRef& font) { change(_fields.font, font); }
    [[nodiscard]] ZKTextAlignment alignment() const { return _fields.alignment; }
    void setAlignment(ZKTextAlignment alignment) { change(_fields.alignment, alignment); }
    [[nodiscard]] ZKControlSize controlSize() const { return _fields.controlSize; }
    void setControlSize(ZKControlSize size) { change(_fields.controlSize, size); }
    [[nodiscard]] ZKControlTint controlTint() const { return _fields.controlTint; }
    void setControlTint(ZKControlTint tint) { change(_fields.controlTint, tint); }
    [[nodiscard]] ZKBackgroundStyle backgroundStyle() const { return _fields.backgroundStyle; }
    void setBackgroundStyle(ZKBackgroundStyle style) { change(_fields.backgroundStyle, style); }

    // The action.

    [[nodiscard]] const std::string& action() const { return _fields.message.action; }
    void setAction(std::string action) { _fields.message.action = std::move(action); }
    [[nodiscard]] std::shared_ptr<ZKObject> target() const { return _fields.message.target.lock(); }
    /// It isn't kept alive. Without one, the action goes along the responder chain.
    void setTarget(const std::shared_ptr<ZKObject>& target) { _fields.message.setTarget(target); }
    [[nodiscard]] int tag() const { return _fields.tag; }
    void setTag(int tag) { _fields.tag = tag; }
    /// Which of left mouse down, dragged and up, and of periodic events, send the action; at first only up.
    [[nodiscard]] ZKEventMask actionMask() const { return _fields.actionMask; }
    void sendActionOn(ZKEventMask mask) { _fields.actionMask = mask; }
    /// By default this means that the action repeats while the mouse is held.
    [[nodiscard]] virtual bool isContinuous() const { return actionMask() & eventMask(ZKEventType::Periodic); }
    virtual void setContinuous(bool isContinuous) { setSendsActionOn(eventMask(ZKEventType::Periodic), isContinuous); }
    /// Writes the value along its binding, and has the control send the action.
    void sendAction();
    [[nodiscard]] bool isSendingAction() const { return _isSendingAction; }
    /// Acts as if it had been clicked.
    virtual void performClick();

    // Measuring and drawing, in the view's coordinates and into the current graphics context.

    [[nodiscard]] virtual bool isOpaque() const { return false; }
    [[nodiscard]] virtual DWSize cellSizeForBounds(const DWRect& bounds) const;
    [[nodiscard]] virtual DWRect drawingRectForBounds(const DWRect& bounds) const { return bounds; }
    virtual void drawWithFrame(const DWRect& frame, ZKView* view) { drawInteriorWithFrame(frame, view); }
    virtual void drawInteriorWithFrame(const DWRect& frame, ZKView* view);

    // Tracking the mouse.

    /// Bits of ZKCellHit.
    [[nodiscard]] virtual unsigned hitTestForEvent(const ZKEvent& event, const DWRect& frame, const ZKView& view) const;
    [[nodiscard]] virtual bool prefersTrackingUntilMouseUp() const { return false; }
    /// Highlights and tracks whenever the pointer is in the frame, from a mouse-down until the button goes up.
    void trackPress(const ZKEvent& event, const DWRect& frame, ZKView& view);
    /// Follows the pointer until the button goes up, and answers true, or until it leaves the frame.
    virtual bool trackMouse(const ZKEvent& event, const DWRect& frame, ZKView& view, bool untilMouseUp);
    /// These two answer whether `continueTracking` should be called for the next move.
    virtual bool startTrackingAt(DWPoint /*point*/, ZKView&) { return true; }
    virtual bool continueTracking(DWPoint /*lastPoint*/, DWPoint /*point*/, ZKView&) { return true; }
    virtual void stopTracking(DWPoint /*lastPoint*/, DWPoint /*point*/, ZKView&, bool /*mouseIsUp*/) { }

    [[nodiscard]] bool accessibilityIsIgnored() const override { return false; }
    [[nodiscard]] std::vector<std::string_view> accessibilityAttributeNames() const override;
    [[nodiscard]] Value accessibilityAttributeValue(std::string_view attribute) const override;

    [[nodiscard]] static std::shared_ptr<ZKCell> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] virtual bool decodeWithCoder(ZKDecoder& coder);
    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;

protected:
    template <class T>
    [[nodiscard]] std::shared_ptr<ZKCell> copyAs() const
    {
        const std::shared_ptr<ZKCell> cell = std::make_shared<T>();
        cell->copyStateFrom(*this);
        return cell;
    }
    /// `other` is of the same class.
    virtual void copyStateFrom(const ZKCell& other) { _fields = other._fields; }

    template <class T>
    void change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        updateInControl();
    }
    void updateInControl();
    void setSendsActionOn(ZKEventMask events, bool sends)
    {
        sendActionOn(sends ? actionMask() | events : actionMask() & ~events);
    }
    /// What a click does to the state before the action is sent.
    virtual void setNextState() { }
    /// A value as text in the cell's font and alignment; attributed text stays as it is.
    [[nodiscard]] ZKAttributedStringRef styled(const Value& contents) const;

private:
    struct Fields {
        Value contents;
        TargetAction message;
        ZKEventMask actionMask = eventMask(ZKEventType::LeftMouseUp);
        ZKFontRef font;
        ZKTextAlignment alignment = ZKTextAlignment::Natural;
        ZKControlSize controlSize = ZKControlSize::Regular;
        ZKControlTint controlTint = ZKControlTint::Default;
        ZKBackgroundStyle backgroundStyle = ZKBackgroundStyle::Light;
        ZKFocusRingType focusRingType = ZKFocusRingType::Default;
        int tag = 0;
        bool state = false;
        bool isEnabled = true;
        bool isBordered = false;
        bool isBezeled = false;
    };

    /// False when the action ran a tracking loop of its own, which took the release of the button.
    bool sendActionFor(const ZKEvent& event);

    Fields _fields;
    ZKView* _controlView = nullptr;
    bool _isHighlighted = false;
    bool _showsFirstResponder = false;
    bool _isSendingAction = false;
};

/// Every cell can have a target and an action.
using ZKActionCell = ZKCell;

} // namespace lumavex
