#pragma once

#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/container/IndexedMedia.h>

namespace lumavex::test {

/// A line-21 caption track of two seconds, held in memory: "HI" pops on at once and is erased at one
/// second; each sample lasts a tenth of a second.
[[nodiscard]] inline Track lineTwentyOneCaptions()
{
    auto cdat = [](std::string_view pairs) {
        BoxWriter writer;
        writer.box("cdat", [&] { writer.text(pairs); });
        return writer.take();
    };
    std::vector<IndexedMedia::MemorySample> samples(20, {cdat("\x80\x80"), 1});
    samples[0].data = cdat("\x94\x20\xC8\x49\x94\x2F");
    samples[10].data = cdat("\x94\x2C");
    return Track::withMedia(IndexedMedia::inMemory(
        std::make_shared<TLFormatDescription>(kTLMediaType_ClosedCaption, fourCC("c608")), 10, samples));
}

} // namespace lumavex::test
