#include <lumavex/backends/legacy/LVStream.h>

#include <lumavex/movie/LVTrack.h>

namespace lumavex {

LVStream::LVStream(LVProxy proxy)
    : _remote(proxy)
{
}

LVStream::~LVStream()
{
    if (_track)
        _track->_children().removeObject(this);
}

std::shared_ptr<LVStream> LVStream::streamWithProxy(LVProxy proxy)
{
    return LumavexServerController::sharedServerController().adoptProxy(proxy, [proxy] {
        std::shared_ptr<LVStream> stream(new LVStream(proxy));
        stream->_remote.setStandIn(stream);
        return stream;
    });
}

std::shared_ptr<LVTrack> LVStream::track() const
{
    std::scoped_lock lock(_mutex);
    return _track;
}

void LVStream::setTrack(const std::shared_ptr<LVTrack>& track)
{
    std::unique_lock lock(_mutex);
    auto old = std::exchange(_track, track);
    lock.unlock();
    if (old && old != track)
        old->_children().removeObject(this);
}

std::shared_ptr<LVStreamEnumerator> LVStreamEnumerator::streamEnumeratorWithTrack(std::shared_ptr<LVTrack> track)
{
    return track ? std::make_shared<LVStreamEnumerator>(std::move(track)) : nullptr;
}

LVStreamEnumerator::LVStreamEnumerator(std::shared_ptr<LVTrack> track)
    : _track(std::move(track))
{
}

std::shared_ptr<LVStream> LVStreamEnumerator::nextObject() { return _track->streamAtIndex(int(++_index)); }

std::vector<std::shared_ptr<LVStream>> LVStreamEnumerator::allObjects()
{
    std::vector<std::shared_ptr<LVStream>> streams;
    while (auto stream = nextObject())
        streams.push_back(std::move(stream));
    return streams;
}

} // namespace lumavex
