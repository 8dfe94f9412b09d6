/*
 * Converts attributes to a form that can be archived and back, choosing by key: times, ranges,
 * sizes, rectangles and points become text, and values under other keys pass through unchanged. A
 * table pairs each group of keys with its two conversions, and both directions look keys up there,
 * so a new key needs only a place in one list. The dictionary and array functions apply the
 * single-value ones throughout. Times have a text form of their own here, which keeps their flags.
 */
#include <lumavex/protocol/ArchivableAttributes.h>

#include <lumavex/core/LVError.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVTimeRange.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/movie/LVTrackConstants.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/Text.h>

#include <algorithm>

namespace lumavex {
namespace {

// One row for each type of value. The functions are plain pointers, so the whole table can be
// constexpr.
struct TextForm {
    std::span<const std::string_view> keys;
    Value (*toText)(const Value&);
    Value (*fromText)(std::string_view);
};

template <class T, auto toText, auto fromText>
constexpr TextForm formOf(std::span<const std::string_view> keys)
{
    // Text is made only from a value that really holds a T; anything else is handed back as it is.
    return {keys, [](const Value& value) { return value.as<T>() ? Value(toText(value.to<T>())) : value; },
        [](std::string_view text) { return Value(fromText(text)); }};
}

constexpr std::string_view rangeKeys[] {LVMovieActiveSegmentAttribute, LVMoviePreviewRangeAttribute,
    LVMovieSelectionAttribute, LVTrackRangeAttribute, LVTrackPreloadRangeAttribute};
constexpr std::string_view timeKeys[] {LVMovieCurrentTimeAttribute, LVMovieDurationAttribute,
    LVMoviePosterTimeAttribute, LVMediaDurationAttribute, LVMovieChapterStartTime, LVErrorTimeKey};
constexpr std::string_view sizeKeys[] {LVMovieCurrentSizeAttribute, LVMovieNaturalSizeAttribute, LVMovieFrameImageSize,
    LVTrackDimensionsAttribute, LVTrackSourceDimensionsAttribute, LVMovieExportSize,
    LVFormatDescriptionVideoCleanApertureDisplaySizeAttribute, LVFormatDescriptionVideoEncodedPixelsSizeAttribute,
    LVFormatDescriptionVideoProductionApertureDisplaySizeAttribute};
constexpr std::string_view rectKeys[] {LVTrackBoundsAttribute, LVTrackScaledBoundsAttribute};
constexpr std::string_view pointKeys[] {LVTrackPositionAttribute, LVTrackSourcePositionAttribute};

constexpr TextForm textForms[] {
    formOf<LVTimeRange, LVStringFromTimeRange, LVTimeRangeFromString>(rangeKeys),
    formOf<LVTime, LVStringWithFlagsFromTime, LVTimeFromStringWithFlags>(timeKeys),
    formOf<DWSize, ZKStringFromSize, ZKSizeFromString>(sizeKeys),
    formOf<DWRect, ZKStringFromRect, ZKRectFromString>(rectKeys),
    formOf<DWPoint, ZKStringFromPoint, ZKPointFromString>(pointKeys),
};

const TextForm* textFormForKey(std::string_view key)
{
    // The first row that lists the key wins, so a key belongs in one list only.
    auto form
        = std::ranges::find_if(textForms, [key](const TextForm& row) { return std::ranges::count(row.keys, key) > 0; });
    return form == std::end(textForms) ? nullptr : form;
}

// Whatever convert returns is set under the same key, an empty value included.
Dictionary converted(const Dictionary& attributes, Value (*convert)(const Value&, std::string_view))
{
    Dictionary result;
    for (const auto& [key, value] : attributes)
        result.set(key, convert(value, key));
    return result;
}

Array converted(const Array& dictionaries, Dictionary (*convert)(const Dictionary&))
{
    Array result;
    for (const Dictionary& dictionary : Value(dictionaries).to<std::vector<Dictionary>>())
        result.emplace_back(convert(dictionary));
    return result;
}

} // namespace

Value archivableAttribute(const Value& value, std::string_view key)
{
    // The delegate has no archived form, so an empty value takes its place.
    if (key == LVMovieDelegateAttribute)
        return {};
    const TextForm* form = textFormForKey(key);
    return form ? form->toText(value) : value;
}

Value lumavexAttribute(const Value& value, std::string_view key)
{
    const TextForm* form = textFormForKey(key);
    if (!form)
        return value;
    // Stricter than the way out: under a key with a text form, a value that isn't a string becomes
    // empty, so callers never get one of an unexpected type.
    return value.isString() ? form->fromText(value.stringValue()) : Value();
}

Dictionary archivableDictionary(const Dictionary& attributes) { return converted(attributes, archivableAttribute); }
Dictionary lumavexDictionary(const Dictionary& attributes) { return converted(attributes, lumavexAttribute); }
Array archivableArrayOfDictionaries(const Array& dictionaries) { return converted(dictionaries, archivableDictionary); }
Array lumavexArrayOfDictionaries(const Array& dictionaries) { return converted(dictionaries, lumavexDictionary); }

std::optional<std::string> LVStringWithFlagsFromTime(LVTime time)
{
    // A time scale of 0 has no text. The flags are passed as 0 and added after the mark instead,
    // so flags of 1 end the text in "#1".
    auto text = time.timeScale != 0 ? LVStringFromTime({time.timeValue, time.timeScale, 0}) : std::nullopt;
    if (!text)
        return std::nullopt;
    return *text + "#" + std::to_string(std::int32_t(time.flags));
}

LVTime LVTimeFromStringWithFlags(std::string_view text)
{
    text = trimmed(text, ":./#");
    std::size_t mark = text.find('#');
    // Without a mark, find gives npos, substr takes the whole text, and the flags stay as
    // LVTimeFromString left them. With "#1" at the end, the time is read from what precedes the
    // mark and the flags become 1.
    LVTime time = LVTimeFromString(text.substr(0, mark));
    if (mark != text.npos)
        time.flags = Value(text.substr(mark + 1)).intValue();
    return time;
}

} // namespace lumavex
