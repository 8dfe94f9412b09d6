#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

/// One subtitle, decoded from a sample of timed text.
struct OxilSubtitleSample {
    // The attributes of the text.
    /// 0 for the left or the top, 1 for the centre, -1 for the right or the bottom.
    static constexpr std::string_view horizontalJustification = "HorizontalJust";
    static constexpr std::string_view verticalJustification = "VerticalJust";
    static constexpr std::string_view bold = "Bold";
    static constexpr std::string_view italic = "Italic";
    static constexpr std::string_view underline = "Underline";
    static constexpr std::string_view fontSize = "FontSize";
    static constexpr std::string_view fontName = "FontName";
    static constexpr std::string_view textWrap = "TextWrap";
    /// Red, green, blue and alpha, from 0 to 1, in an array.
    static constexpr std::string_view foreColor = "ForeColor";
    static constexpr std::string_view displayFlags = "DisplayFlags";

    enum DisplayFlags : std::uint32_t {
        WritesVertically = 1u << 17,
        /// Left set only for a sample that is marked as one of the forced ones.
        SomeSamplesAreForced = 1u << 30,
        AllSamplesAreForced = 1u << 31,
    };

    /// Some of the text with one set of attributes, the keys above.
    struct Run {
        std::string text;
        Dictionary attributes;
    };
    /// The text in the order of its runs, as the player hands it on. None of them is empty.
    struct Text final : ZKObject {
        std::vector<Run> runs;
    };

    /// Null when the sample clears the subtitle.
    std::shared_ptr<const Text> content;
    /// Whether it is shown also when subtitles are switched off.
    bool isForced = false;

    /// Styling that is damaged is left out.
    [[nodiscard]] static OxilSubtitleSample decode(const TLFormatDescription& format, Bytes sample);
};

} // namespace lumavex
