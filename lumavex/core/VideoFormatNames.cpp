/*
 * Names pixel depths and sums up a track's pictures in localized text. nameOfDepth finds a string
 * key in a fixed table, and videoFormatString puts the capitalized name into a localized format
 * together with the codec name and size.
 */
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/VideoFormatNames.h>
#include <lumavex/platform/base/Format.h>

#include <algorithm>

namespace lumavex {
namespace {

struct DepthName {
    int depth;
    std::string_view key;
    bool isGray = false;
};

// The entries from 33 up are 32 plus a bit count and reuse the keys of the plain depths: 40 shares
// its key with 8. The flag on 34, 36 and 40 adds the word for gray.
constexpr DepthName depthNames[] = {
    {1, "lumavexBitDepthStringForBlackAndWhiteColors"},
    {2, "lumavexBitDepthStringForFourColors"},
    {4, "lumavexBitDepthStringForSixteenColors"},
    {8, "lumavexBitDepthStringForTwoHundredFiftySixColors"},
    {16, "lumavexBitDepthStringForThousandsColors"},
    {24, "lumavexBitDepthStringForMillionsColors"},
    {32, "lumavexBitDepthStringForMillionsPlusColors"},
    {33, "lumavexBitDepthStringForBlackAndWhiteColors"},
    {34, "lumavexBitDepthStringForFourColors", true},
    {36, "lumavexBitDepthStringForSixteenColors", true},
    {40, "lumavexBitDepthStringForTwoHundredFiftySixColors", true},
};

std::string capitalized(std::string text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only ASCII letters at the start or after a space change, so "millions of colors" becomes
        // "Millions Of Colors" and the bytes of accented UTF-8 letters stay intact.
        if ((i == 0 || text[i - 1] == ' ') && text[i] >= 'a' && text[i] <= 'z')
            text[i] += 'A' - 'a';
    }
    return text;
}

} // namespace

std::string nameOfDepth(int depth)
{
    auto name = std::ranges::find(depthNames, depth, &DepthName::depth);
    if (name == std::end(depthNames))
        return LVLocalizedStringFromKey("lumavexBitDepthStringForUnknownColors");
    std::string text = LVLocalizedStringFromKey(name->key);
    return name->isGray ? text + " " + LVLocalizedStringFromKey("lumavexBitDepthStringForGrayColors") : text;
}

std::string videoFormatString(std::string_view name, DWSize size, int depth)
{
    // A translated format has to accept these arguments: name, width, height, then depth.
    return formatString(LVLocalizedStringFromKey("LVTrackVideoFormatStringFormat"), name, size.width, size.height,
        capitalized(nameOfDepth(depth)));
}

} // namespace lumavex
