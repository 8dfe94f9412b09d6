#pragma once

#include <lumavex/platform/ui/ZKCell.h>

namespace lumavex {

enum class ZKCellImagePosition { NoImage, ImageOnly, ImageLeft, ImageRight, ImageBelow, ImageAbove, ImageOverlaps };
enum class ZKButtonType { MomentaryLight = 0, PushOnPushOff = 1, Toggle = 2, MomentaryChange = 5, MomentaryPushIn = 7 };

/// Bits that say how a button shows that it is pressed, or on.
enum ZKCellStyleMask : unsigned {
    ZKNoCellMask = 0,
    /// By its alternate image and title.
    ZKContentsCellMask = 1,
    ZKPushInCellMask = 2,
    ZKChangeGrayCellMask = 4,
    ZKChangeBackgroundCellMask = 8,
};

/// A title and an image that can be pressed. Its value is its state, which each click turns over.
class ZKButtonCell : public ZKCell {
public:
    explicit ZKButtonCell(const std::string& title = {});
    [[nodiscard]] std::shared_ptr<ZKCell> copy() const override;

    [[nodiscard]] Value objectValue() const override { return state(); }
    void setObjectValue(const Value& value) override { setState(value.boolValue()); }

    /// The titles as they were given: nil, text or attributed text.
    [[nodiscard]] Value contents() const { return ZKCell::objectValue(); }
    [[nodiscard]] const Value& alternateContents() const { return _look.alternateContents; }
    [[nodiscard]] std::string title() const { return styled(contents())->string(); }
    void setTitle(const std::string& title) { ZKCell::setObjectValue(title); }
    [[nodiscard]] virtual ZKAttributedStringRef attributedTitle() const { return styled(contents()); }
    void setAttributedTitle(const ZKAttributedStringRef& title) { ZKCell::setObjectValue(title); }
    [[nodiscard]] virtual ZKAttributedStringRef attributedAlternateTitle() const { return styled(alternateContents()); }

    [[nodiscard]] const std::shared_ptr<ZKImage>& image() const { return _look.image; }
    /// A cell that had no place for an image now shows it: alone, or to the left of a title.
    void setImage(const std::shared_ptr<ZKImage>& image);
    [[nodiscard]] const std::shared_ptr<ZKImage>& alternateImage() const { return _look.alternateImage; }
    void setAlternateImage(const std::shared_ptr<ZKImage>& image) { change(_look.alternateImage, image); }
    [[nodiscard]] ZKCellImagePosition imagePosition() const { return _look.imagePosition; }
    virtual void setImagePosition(ZKCellImagePosition position) { change(_look.imagePosition, position); }
    [[nodiscard]] ZKImageScaling imageScaling() const { return _look.imageScaling; }
    virtual void setImageScaling(ZKImageScaling scaling) { change(_look.imageScaling, scaling); }

    /// Sets the two masks below, which are bits of ZKCellStyleMask.
    void setButtonType(ZKButtonType type);
    [[nodiscard]] unsigned highlightsBy() const { return _look.highlightsBy; }
    void setHighlightsBy(unsigned mask) { change(_look.highlightsBy, mask); }
    [[nodiscard]] unsigned showsStateBy() const { return _look.showsStateBy; }
    void setShowsStateBy(unsigned mask) { change(_look.showsStateBy, mask); }
    /// Whether the alternate image and title are the ones to show now.
    [[nodiscard]] bool prefersAlternate() const;

    [[nodiscard]] const std::string& keyEquivalent() const { return _look.keyEquivalent; }
    void setKeyEquivalent(std::string_view key) { _look.keyEquivalent = key; }

    [[nodiscard]] DWSize cellSizeForBounds(const DWRect& bounds) const override;
    [[nodiscard]] DWRect drawingRectForBounds(const DWRect& bounds) const override;
    [[nodiscard]] virtual DWRect imageRectForBounds(const DWRect& bounds) const { return layOut(bounds).first; }
    [[nodiscard]] virtual DWRect titleRectForBounds(const DWRect& bounds) const { return layOut(bounds).second; }
    void drawWithFrame(const DWRect& frame, ZKView* view) override;
    virtual void drawBezelWithFrame(const DWRect& frame, ZKView* view);
    /// Chooses the image and the title, and gives them to the next two.
    void drawInteriorWithFrame(const DWRect& frame, ZKView* view) override;
    virtual void drawImage(const ZKImage& image, const DWRect& frame, ZKView* view);
    virtual DWRect drawTitle(const ZKAttributedString& title, const DWRect& frame, ZKView* view);

    [[nodiscard]] std::vector<std::string_view> accessibilityAttributeNames() const override;
    [[nodiscard]] Value accessibilityAttributeValue(std::string_view attribute) const override;
    [[nodiscard]] std::vector<std::string_view> accessibilityActionNames() const override
    {
        return {ZKAccessibilityPressAction};
    }
    void accessibilityPerformAction(std::string_view action) override;

    [[nodiscard]] static std::shared_ptr<ZKButtonCell> initWithCoder(ZKDecoder& coder);
    void encodeWithCoder(ZKCoder& coder) const override;
    [[nodiscard]] bool decodeWithCoder(ZKDecoder& coder) override;

protected:
    void copyStateFrom(const ZKCell& other) override;
    void setNextState() override;

private:
    /// The places of the image and of the title.
    [[nodiscard]] std::pair<DWRect, DWRect> layOut(const DWRect& bounds) const;

    struct Look {
        Value alternateContents;
        std::shared_ptr<ZKImage> image;
        std::shared_ptr<ZKImage> alternateImage;
        ZKCellImagePosition imagePosition = ZKCellImagePosition::NoImage;
        ZKImageScaling imageScaling = ZKImageScaling::ProportionallyDown;
        unsigned highlightsBy = ZKPushInCellMask | ZKChangeGrayCellMask;
        unsigned showsStateBy = ZKNoCellMask;
        std::string keyEquivalent;
    } _look;
};

} // namespace lumavex
