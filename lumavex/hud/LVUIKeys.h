#pragma once

#include <string_view>

namespace lumavex {

// The options that describe a widget. A boolean option has to be a boolean: the number 1 isn't true.

/// Which widget: one of the seven that follow.
inline constexpr std::string_view LVUIWidgetKey = "LVUIWidgetKey";
inline constexpr std::string_view LVUIWidgetBackground = "LVUIWidgetBackground";
inline constexpr std::string_view LVUIWidgetButton = "LVUIWidgetButton";
inline constexpr std::string_view LVUIWidgetContainer = "LVUIWidgetContainer";
inline constexpr std::string_view LVUIWidgetImage = "LVUIWidgetImage";
inline constexpr std::string_view LVUIWidgetPopUpBackground = "LVUIWidgetPopUpBackground";
inline constexpr std::string_view LVUIWidgetSlider = "LVUIWidgetSlider";
inline constexpr std::string_view LVUIWidgetSliderThumb = "LVUIWidgetSliderThumb";

/// Without a state a widget is enabled, and not pressed.
inline constexpr std::string_view LVUIStateKey = "LVUIStateKey";
inline constexpr std::string_view LVUIStateActive = "LVUIStateActive";
inline constexpr std::string_view LVUIStateInactive = "LVUIStateInactive";
inline constexpr std::string_view LVUIStateDisabled = "LVUIStateDisabled";
inline constexpr std::string_view LVUIStatePressed = "LVUIStatePressed";

/// The built-in widgets come in one size, whatever this says.
inline constexpr std::string_view LVUISizeKey = "LVUISizeKey";
inline constexpr std::string_view LVUISizeMini = "LVUISizeMini";
inline constexpr std::string_view LVUISizeSmall = "LVUISizeSmall";
inline constexpr std::string_view LVUISizeRegular = "LVUISizeRegular";
inline constexpr std::string_view LVUISizeLarge = "LVUISizeLarge";

/// The first variant of each widget is its default.
inline constexpr std::string_view LVUIVariantKey = "LVUIVariantKey";
inline constexpr std::string_view LVUIWidgetButtonVariantDarkGray = "LVUIWidgetButtonVariantDarkGray";
inline constexpr std::string_view LVUIWidgetButtonVariantDarkerGray = "LVUIWidgetButtonVariantDarkerGray";
inline constexpr std::string_view LVUIWidgetButtonVariantYellow = "LVUIWidgetButtonVariantYellow";
inline constexpr std::string_view LVUIWidgetContainerFillVariant = "LVUIWidgetContainerFillVariant";
inline constexpr std::string_view LVUIWidgetContainerOutlineVariant = "LVUIWidgetContainerOutlineVariant";
inline constexpr std::string_view LVUIWidgetImageHUDVariant = "LVUIWidgetImageHUDVariant";
inline constexpr std::string_view LVUIWidgetImageNormalVariant = "LVUIWidgetImageNormalVariant";

/// Of a slider, a number from 0 to 1; without one it has no thumb. Of an image, a DWImage, a DWLayer or a glyph's name.
inline constexpr std::string_view LVUIValueKey = "LVUIValueKey";
/// True when the caller's y grows downwards.
inline constexpr std::string_view LVUIIsFlippedKey = "LVUIIsFlippedKey";
inline constexpr std::string_view LVUIIsFocusedKey = "LVUIIsFocusedKey";

/// The share of the height that the lighter, upper band takes: 0.5 by default.
inline constexpr std::string_view LVUIWidgetBackgroundHighlightedFractionKey
    = "LVUIWidgetBackgroundHighlightedFractionKey";
/// 8 by default.
inline constexpr std::string_view LVUIWidgetBackgroundCornerRadiusKey = "LVUIWidgetBackgroundCornerRadiusKey";
/// False gives a square panel without a border.
inline constexpr std::string_view LVUIWidgetBackgroundBorderKey = "LVUIWidgetBackgroundBorderKey";
/// 11 by default.
inline constexpr std::string_view LVUIWidgetPopUpBackgroundCornerRadiusKey = "LVUIWidgetPopUpBackgroundCornerRadiusKey";

inline constexpr std::string_view LVUIWidgetContainerRoundLeftEdgeKey = "LVUIWidgetContainerRoundLeftEdgeKey";
inline constexpr std::string_view LVUIWidgetContainerRoundRightEdgeKey = "LVUIWidgetContainerRoundRightEdgeKey";

/// These leave out the track, and the thumb.
inline constexpr std::string_view LVUIWidgetSliderIndicatorOnlyKey = "LVUIWidgetSliderIndicatorOnlyKey";
inline constexpr std::string_view LVUIWidgetSliderNoIndicatorKey = "LVUIWidgetSliderNoIndicatorKey";
/// Arrays of numbers in pairs: the start and the length of each range, as shares of the track. Either makes a slider
/// a timeline, which is shaded outside the ranges; otherwise it is a volume slider.
inline constexpr std::string_view LVUIWidgetSliderHighlightedRangesKey = "LVUIWidgetSliderHighlightedRangesKey";
inline constexpr std::string_view LVUIWidgetSliderAvailableRangesKey = "LVUIWidgetSliderAvailableRangesKey";
/// Of a volume slider.
inline constexpr std::string_view LVUIWidgetSliderOrientationKey = "LVUIWidgetSliderOrientationKey";
inline constexpr std::string_view LVUIWidgetSliderOrientationHorizontal = "LVUIWidgetSliderOrientationHorizontal";
inline constexpr std::string_view LVUIWidgetSliderOrientationVertical = "LVUIWidgetSliderOrientationVertical";
/// The built-in sliders ignore these three.
inline constexpr std::string_view LVUIWidgetSliderRoundLeftEdgeKey = "LVUIWidgetSliderRoundLeftEdgeKey";
inline constexpr std::string_view LVUIWidgetSliderRoundRightEdgeKey = "LVUIWidgetSliderRoundRightEdgeKey";
inline constexpr std::string_view LVUIWidgetSliderDrawOutlineKey = "LVUIWidgetSliderDrawOutlineKey";

// The glyphs that an image widget can show.

inline constexpr std::string_view LVUIWidgetImageValuePlayGlyph = "LVUIWidgetImageValuePlayGlyph";
inline constexpr std::string_view LVUIWidgetImageValuePauseGlyph = "LVUIWidgetImageValuePauseGlyph";
inline constexpr std::string_view LVUIWidgetImageValueStopGlyph = "LVUIWidgetImageValueStopGlyph";
inline constexpr std::string_view LVUIWidgetImageValueForwardGlyph = "LVUIWidgetImageValueForwardGlyph";
inline constexpr std::string_view LVUIWidgetImageValueBackwardGlyph = "LVUIWidgetImageValueBackwardGlyph";
inline constexpr std::string_view LVUIWidgetImageValueBeginningGlyph = "LVUIWidgetImageValueBeginningGlyph";
inline constexpr std::string_view LVUIWidgetImageValueEndGlyph = "LVUIWidgetImageValueEndGlyph";
inline constexpr std::string_view LVUIWidgetImageValueAudioVolumeMutedGlyph
    = "LVUIWidgetImageValueAudioVolumeMutedGlyph";
inline constexpr std::string_view LVUIWidgetImageValueAudioVolumeOffGlyph = "LVUIWidgetImageValueAudioVolumeOffGlyph";
inline constexpr std::string_view LVUIWidgetImageValueAudioVolumeLowGlyph = "LVUIWidgetImageValueAudioVolumeLowGlyph";
inline constexpr std::string_view LVUIWidgetImageValueAudioVolumeMediumGlyph
    = "LVUIWidgetImageValueAudioVolumeMediumGlyph";
inline constexpr std::string_view LVUIWidgetImageValueAudioVolumeHighGlyph = "LVUIWidgetImageValueAudioVolumeHighGlyph";
inline constexpr std::string_view LVUIWidgetImageValueEnterFullscreenGlyph = "LVUIWidgetImageValueEnterFullscreenGlyph";
inline constexpr std::string_view LVUIWidgetImageValueExitFullscreenGlyph = "LVUIWidgetImageValueExitFullscreenGlyph";
inline constexpr std::string_view LVUIWidgetImageValueRetreat30Glyph = "LVUIWidgetImageValueRetreat30Glyph";
inline constexpr std::string_view LVUIWidgetImageValuePreviousGlyph = "LVUIWidgetImageValuePreviousGlyph";
inline constexpr std::string_view LVUIWidgetImageValueNextGlyph = "LVUIWidgetImageValueNextGlyph";

// Measurements. A size is a dictionary of "Width" and "Height", and a rectangle also has "X" and "Y".

/// What the widget occupies of the bounds that it is given, and what its drawing covers.
inline constexpr std::string_view LVUIMeasurementBoundsKey = "LVUIMeasurementBoundsKey";
inline constexpr std::string_view LVUIMeasurementExtentKey = "LVUIMeasurementExtentKey";
/// Sizes.
inline constexpr std::string_view LVUIMeasurementNaturalSizeKey = "LVUIMeasurementNaturalSizeKey";
inline constexpr std::string_view LVUIMeasurementMinimumSizeKey = "LVUIMeasurementMinimumSizeKey";
inline constexpr std::string_view LVUIMeasurementMaximumSizeKey = "LVUIMeasurementMaximumSizeKey";
/// Rectangles. The middle of a slider's thumb travels the length of its track bounds.
inline constexpr std::string_view LVUIMeasurementContentBoundsKey = "LVUIMeasurementContentBoundsKey";
inline constexpr std::string_view LVUIMeasurementTrackBoundsKey = "LVUIMeasurementTrackBoundsKey";
inline constexpr std::string_view LVUIMeasurementThumbBoundsKey = "LVUIMeasurementThumbBoundsKey";
/// No built-in widget answers this.
inline constexpr std::string_view LVUIMeasurementGlyphColorKey = "LVUIMeasurementGlyphColorKey";

} // namespace lumavex
