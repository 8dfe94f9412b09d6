#pragma once

#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {

// The attributes that text layout reads. Others are carried along.
/// A ZKFont; the system font of 12 points when absent.
inline constexpr std::string_view ZKFontAttributeName = "ZKFont";
/// A ZKColor; black when absent.
inline constexpr std::string_view ZKForegroundColorAttributeName = "ZKColor";
/// A boolean.
inline constexpr std::string_view ZKUnderlineStyleAttributeName = "ZKUnderline";
/// A ZKParagraphStyle. That of the first character holds for the whole text.
inline constexpr std::string_view ZKParagraphStyleAttributeName = "ZKParagraphStyle";

enum class ZKTextAlignment : std::int32_t { Left, Right, Center, Justified, Natural };
enum class ZKLineBreakMode : std::int32_t {
    WordWrapping,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};

struct ZKParagraphStyle {
    static constexpr std::string_view recordName = "ZKParagraphStyle";
    ZKTextAlignment alignment = ZKTextAlignment::Natural;
    ZKLineBreakMode lineBreakMode = ZKLineBreakMode::WordWrapping;
};

/// Text in runs, each with its own attributes. Positions are byte offsets into the UTF-8 text.
/// Its maker fills it in; once it has been handed on, it doesn't change.
class ZKAttributedString final : public ZKObject {
public:
    /// Never empty, and its neighbours have other attributes.
    struct Run {
        std::size_t start = 0;
        std::size_t end = 0;
        Dictionary attributes;
        bool operator==(const Run&) const = default;
    };

    explicit ZKAttributedString(std::string_view text = {}, Dictionary attributes = {});

    [[nodiscard]] static std::shared_ptr<ZKAttributedString> initWithCoder(ZKDecoder& coder);

    [[nodiscard]] const std::string& string() const { return _text; }
    [[nodiscard]] const std::vector<Run>& runs() const { return _runs; }
    /// Empty past the end.
    [[nodiscard]] Dictionary attributesAtIndex(std::size_t index) const;

    /// Malformed bytes become U+FFFD.
    void append(std::string_view text, Dictionary attributes);
    /// The range is clipped to the text and widened to whole characters.
    void addAttributes(const Dictionary& attributes, std::size_t start = 0, std::size_t end = SIZE_MAX);

    [[nodiscard]] std::string description() const override { return _text; }
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    void encodeWithCoder(ZKCoder& coder) const override;

private:
    void appendRun(std::size_t end, Dictionary attributes);

    std::string _text;
    std::vector<Run> _runs;
};

using ZKAttributedStringRef = std::shared_ptr<const ZKAttributedString>;

} // namespace lumavex
