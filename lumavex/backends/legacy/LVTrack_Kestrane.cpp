#include <lumavex/backends/legacy/LVTrack_Kestrane.h>

#include <lumavex/backends/legacy/LVStream.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Text.h>

#include <algorithm>

namespace lumavex {

LVTrack_Kestrane::LVTrack_Kestrane(wire::Proxy proxy)
    : _remote(proxy)
{
    // A server that has gone observes nothing.
    std::ignore = _remote.call(routine::observeProxy);
    // As in the server, a track's refusals are its movie's.
    _remote.setStatusHolder([this] {
        auto movie = this->movie();
        return movie ? movie->proxy() : wire::Proxy(0);
    });
}

// Nothing is left to undo on a server that has gone, the one way in which this fails.
LVTrack_Kestrane::~LVTrack_Kestrane() { std::ignore = _remote.call(routine::unobserveProxy); }

void LVTrack_Kestrane::setLVTrack(const std::shared_ptr<LVTrack>& track)
{
    LVTrackHelper::setLVTrack(track);
    _remote.setStandIn(track);
}

/// Invalidated with this track, which it keeps alive.
std::vector<std::shared_ptr<LVTrack>> LVTrack_Kestrane::textChapterTracks()
{
    std::vector<std::shared_ptr<LVTrack>> kept;
    auto owner = movie();
    if (!owner)
        return kept;
    for (const auto& track : owner->tracks()) {
        auto chapters = track->chapterlist();
        if (chapters && chapters->mediaType() == LVMediaTypeText && std::ranges::find(kept, chapters) == kept.end())
            kept.push_back(chapters);
    }
    return kept;
}

std::shared_ptr<LVStream> LVTrack_Kestrane::streamAtIndex(int index)
{
    auto stream = LVStream::streamWithProxy(_remote.call(routine::streamAtIndex, std::uint32_t(index)));
    if (auto track = stream ? lvTrack() : nullptr) {
        stream->setTrack(track);
        track->_children().addObject(stream);
    }
    return stream;
}

std::optional<std::string> LVTrack_Kestrane::isoLanguageCodeAsString()
{
    auto code = Tetrakind(isoLanguageCode());
    return code ? std::optional(std::string(trimmed(LVStringForTetrakind(code)))) : std::nullopt;
}

Rect LVTrack_Kestrane::defaultRect()
{
    DWRect rect = _remote.call(routine::defaultRect);
    auto whole = saturatingCast<std::int16_t, double>;
    return {whole(rect.minY()), whole(rect.minX()), whole(rect.maxY()), whole(rect.maxX())};
}

void LVTrack_Kestrane::setMatrixData(const Data& data)
{
    if (auto wanted = recordIn<MatrixRecord>(data); wanted && *wanted != matrix())
        setMatrix(*wanted);
}

RGBColor LVTrack_Kestrane::operationColor()
{
    auto [red, green, blue] = _remote.call(routine::operationColor);
    return {std::uint16_t(red), std::uint16_t(green), std::uint16_t(blue)};
}

} // namespace lumavex
