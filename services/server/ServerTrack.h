#pragma once

#include <services/server/Dispatcher.h>
#include <services/server/ServerMovie.h>

namespace lumavex {

/// Names one track of a movie. Once the track has been removed, requests for it fail, until an undo
/// brings it back.
class ServerTrack final : public ServerObject {
public:
    ServerTrack(std::shared_ptr<ServerMovie> movie, TrackID id)
        : movie(std::move(movie))
        , id(id)
    {
    }

    const Track& operator*() const
    {
        if (const Track* track = movie->composition().track(id))
            return *track;
        throw Errstat {errInvalidTrack};
    }
    const Track* operator->() const { return &**this; }

    void didRefuseOneWayRequest(Errstat status) override { movie->didRefuseOneWayRequest(status); }

    /// As ServerMovie's.
    void change(const std::function<void(Track&)>& apply) { movie->change(onTrack(apply)); }
    void edit(const std::function<void(Track&)>& apply) { movie->edit(onTrack(apply)); }

    const std::shared_ptr<ServerMovie> movie;
    const TrackID id;
    /// The object that stands for its media, while the client holds that.
    std::weak_ptr<ServerObject> media;

private:
    std::function<void(Composition&)> onTrack(const std::function<void(Track&)>& apply) const
    {
        return [&apply, id = (*this)->id](Composition& composition) { apply(*composition.track(id)); };
    }
};

/// `LVMediaCharacteristicVisual` or `LVMediaCharacteristicAudio`.
[[nodiscard]] bool hasCharacteristic(const Track& track, std::string_view characteristic);
[[nodiscard]] MatrixRecord matrixRecordOf(const MovieMatrix& matrix);
[[nodiscard]] MovieMatrix movieMatrixOf(const MatrixRecord& record);
[[nodiscard]] std::vector<std::shared_ptr<ServerDataReference>> referencesTo(
    const std::vector<std::shared_ptr<const ByteSource>>& sources);

} // namespace lumavex
