#pragma once

#include <lumavex/hud/LVUI.h>

namespace lumavex {

/// All that a widget can say of its geometry.
struct LVUIMeasurements {
    std::optional<DWRect> bounds;
    std::optional<DWRect> extent;
    std::optional<DWRect> contentBounds;
    std::optional<DWRect> trackBounds;
    std::optional<DWRect> thumbBounds;
    std::optional<DWSize> naturalSize;
    std::optional<DWSize> minimumSize;
    std::optional<DWSize> maximumSize;
};

/// The options that most widgets share.
struct LVUIState {
    explicit LVUIState(const Dictionary& options);

    bool isEnabled;
    bool isPressed;
    bool isFocused;
};

/// Whether an option is the boolean true.
[[nodiscard]] inline bool isTrue(const Value& option) { return option == Value(true); }

/// A kind of widget. Its operations see y growing upwards, and may change the graphics state: the runtime takes care
/// of both. Any of them may be null.
struct LVUIClass {
    LVUIMeasurements (*measure)(const Dictionary& options, const DWRect& bounds) = nullptr;
    LVUIPart (*hitTest)(const Dictionary& options, DWPoint point, const DWRect& bounds) = nullptr;
    void (*render)(const Dictionary& options, DWContext& context, const DWRect& bounds) = nullptr;

    /// For a class whose objects are made from the options, and last for one operation.
    template <class Widget>
    [[nodiscard]] static constexpr LVUIClass of()
    {
        return {[](const Dictionary& options, const DWRect& bounds) { return Widget(options).measure(bounds); },
            [](const Dictionary& options, DWPoint point, const DWRect& bounds) {
                return Widget(options).hitTest(point, bounds);
            },
            [](const Dictionary& options, DWContext& context, const DWRect& bounds) {
                Widget(options).render(context, bounds);
            }};
    }
};

// The table of classes, which begins with the built-in ones. Any thread may use it.

/// Does nothing when the name is taken.
void LVUIRuntimeRegisterClass(std::string_view name, const LVUIClass& widgetClass);
void LVUIRuntimeUnregisterClass(std::string_view name);
/// An unknown name gives a class without operations.
[[nodiscard]] LVUIClass LVUIRuntimeGetClass(std::string_view name);
[[nodiscard]] LVUIClass getClassForOptions(const Dictionary& options);

/// With y growing upwards, whatever the options say. Nothing when the widget can't be measured.
[[nodiscard]] std::optional<LVUIMeasurements> measureWidget(const Dictionary& options, const DWRect& bounds);

} // namespace lumavex
