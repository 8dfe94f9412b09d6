#include <lumavex/platform/graphics/ZKAttributedString.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/graphics/ZKFont.h>

#include <algorithm>

namespace lumavex {

ZKAttributedString::ZKAttributedString(std::string_view text, Dictionary attributes)
{
    append(text, std::move(attributes));
}

Dictionary ZKAttributedString::attributesAtIndex(std::size_t index) const
{
    const auto run = std::ranges::upper_bound(_runs, index, {}, &Run::end);
    return run == _runs.end() ? Dictionary() : run->attributes;
}

void ZKAttributedString::append(std::string_view text, Dictionary attributes)
{
    _text += textFromCodePoints(codePoints(text));
    appendRun(_text.size(), std::move(attributes));
}

void ZKAttributedString::appendRun(std::size_t end, Dictionary attributes)
{
    const std::size_t start = _runs.empty() ? 0 : _runs.back().end;
    if (end <= start)
        return;
    if (!_runs.empty() && _runs.back().attributes == attributes)
        _runs.back().end = end;
    else
        _runs.push_back({start, end, std::move(attributes)});
}

void ZKAttributedString::addAttributes(const Dictionary& attributes, std::size_t start, std::size_t end)
{
    auto isInsideCharacter
        = [this](std::size_t index) { return index < _text.size() && (_text[index] & 0xC0) == 0x80; };
    if (start >= end)
        return;
    while (isInsideCharacter(start))
        --start;
    while (isInsideCharacter(end))
        ++end;
    for (Run& run : std::exchange(_runs, {})) {
        Dictionary merged = run.attributes;
        merged.merge(attributes);
        appendRun(std::min(run.end, start), run.attributes);
        appendRun(std::min(run.end, end), std::move(merged));
        appendRun(run.end, std::move(run.attributes));
    }
}

bool ZKAttributedString::isEqual(const ZKObject& other) const
{
    const auto* that = dynamic_cast<const ZKAttributedString*>(&other);
    return that && that->_text == _text && that->_runs == _runs;
}

std::size_t ZKAttributedString::hash() const { return std::hash<std::string>()(_text); }

void ZKAttributedString::encodeWithCoder(ZKCoder& coder) const
{
    Array runs;
    for (const Run& run : _runs)
        runs.emplace_back(
            Dictionary {{"text", _text.substr(run.start, run.end - run.start)}, {"attributes", run.attributes}});
    coder.encode(std::move(runs), "runs");
}

std::shared_ptr<ZKAttributedString> ZKAttributedString::initWithCoder(ZKDecoder& coder)
{
    auto string = std::make_shared<ZKAttributedString>();
    for (const Dictionary& run :
        coder.decode("runs", {ArchivedClass::of<ZKFont>("ZKFont")}).to<std::vector<Dictionary>>())
        string->append(run["text"].stringValue(), run["attributes"].dictionaryValue());
    return string;
}

} // namespace lumavex
