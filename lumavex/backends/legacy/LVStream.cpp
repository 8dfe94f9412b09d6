#include <lumavex/backends/legacy/LVStream.h>

#include <lumavex/movie/LVTrack.h>

namespace lumavex {

std::shared_ptr<LVStreamEnumerator> LVStreamEnumerator::streamEnumeratorWithTrack(std::shared_ptr<LVTrack> track)
{
    return track ? std::make_shared<LVStreamEnumerator>(std::move(track)) : nullptr;
}

LVStreamEnumerator::LVStreamEnumerator(std::shared_ptr<LVTrack> track)
    : ProxyEnumerator([track = std::move(track)](int index) { return track->streamAtIndex(index); }, 1)
{
}

} // namespace lumavex
