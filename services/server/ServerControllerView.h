#pragma once

#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/ipc/MachMessage.h>
#include <lumavex/platform/window/DWEvent.h>
#include <lumavex/protocol/ControllerRoutines.h>
#include <services/server/ServerMovie.h>

namespace lumavex {

/// The legacy engine's own controller bar for a client's view: a play button, a track with the playhead and the
/// selection, step buttons and a volume button, drawn here and shown by the client. While its movie plays, or
/// whenever its look changes, it asks the client to redraw.
class ServerControllerView final : public ServerObject {
public:
    ServerControllerView(MachRight callbackPort, std::uint64_t callbackContext);
    ~ServerControllerView() override;
    void invalidate() override;

    void setMovie(const std::shared_ptr<ServerMovie>& movie);
    [[nodiscard]] std::shared_ptr<ServerMovie> movie() const { return _movie.lock(); }

    /// xRGB rows of the bar at the size that the movie's bar was given; empty when it has no size or movie.
    [[nodiscard]] std::tuple<Data, std::int64_t, std::int64_t> picture() const;
    /// A mouse event at a point of the bar, from its bottom left corner. True when the bar used it.
    bool handleMouse(const DWEvent& event, DWPoint point);
    void setNeedsDisplay(bool displayNow);

private:
    /// Where each part of a bar of that width lies, from the left.
    struct Layout;
    [[nodiscard]] Layout layoutFor(double width) const;
    void movieDidPost(std::string_view name);
    void keepTicking();

    const MachRight _callbackPort;
    const std::uint64_t _callbackContext;
    std::weak_ptr<ServerMovie> _movie;
    Subscription _posts;
    std::shared_ptr<ZKTimer> _ticker;
    /// The time at which a drag on the track began a selection.
    std::optional<TLTime> _selectionAnchor;
    bool _isScrubbing = false;
};

/// The settings that the client keeps on a movie's bar, whichever view shows it.
struct ClassicBarSettings {
    DWSize size {0, 16};
    std::int64_t visibleButtons = 0x2 | 0x4;
    bool isActive = false;
    /// Nothing for a movie without a bar.
    std::optional<std::string> controllerType = std::string(LVMovieKestraneControllerType);

    [[nodiscard]] static ClassicBarSettings& of(const ServerMovie& movie);
};

/// The bars that show that movie.
[[nodiscard]] std::vector<std::shared_ptr<ServerControllerView>> controllerViewsOf(const ServerMovie& movie);

} // namespace lumavex
