#pragma once

#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>

#include <stdexcept>

namespace lumavex::test {

/// The movie at `source` with a line-21 caption track added, saved at `destination`. Its captions
/// say "HI" from the start and are erased at one second; each sample lasts a tenth of a second.
/// `isEnabled` chooses whether the movie shows them.
inline void saveWithCaptions(const std::string& source, const std::string& destination, bool isEnabled = true)
{
    auto cdat = [](std::string_view pairs) {
        BoxWriter writer;
        writer.box("cdat", [&] { writer.text(pairs); });
        return writer.take();
    };
    std::vector<IndexedMedia::MemorySample> samples(20, {cdat("\x80\x80"), 1});
    samples[0].data = cdat("\x94\x20\xC8\x49\x94\x2F");
    samples[10].data = cdat("\x94\x2C");
    auto opened = openMovie(ZKURL::fileURLWithPath(source));
    if (!opened)
        throw std::runtime_error("can't open " + source);
    Composition movie = std::move(opened->composition);
    Track& captions = movie.addTrack(Track::withMedia(IndexedMedia::inMemory(
        std::make_shared<TLFormatDescription>(kTLMediaType_ClosedCaption, fourCC("c608")), 10, samples)));
    captions.isEnabled = isEnabled;
    if (!saveMovie(movie, destination))
        throw std::runtime_error("can't save " + destination);
}

} // namespace lumavex::test
