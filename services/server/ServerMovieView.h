#pragma once

#include <lumavex/platform/window/DWEvent.h>
#include <services/server/Dispatcher.h>
#include <services/server/ServerMovie.h>

namespace lumavex {

/// A client's movie view, as the legacy engine knows it: where the movie and its bar are in the window, and the
/// user's events there. It plays and pauses with the space bar, steps with the left and right arrows and changes
/// the volume with the up and down arrows, and passes what happens on the bar to the movie's bars.
class ServerMovieView final : public ServerObject {
public:
    struct Geometry {
        bool isFlipped = false;
        DWRect movieRect;
        DWRect controllerRect;
        DWAffineTransform viewToWindow;
        DWRect windowFrame;
        double scaleFactor = 0;
    };

    void setMovie(const std::shared_ptr<ServerMovie>& movie) { _movie = movie; }
    [[nodiscard]] std::shared_ptr<ServerMovie> movie() const { return _movie.lock(); }
    void setGeometry(const Geometry& geometry) { _geometry = geometry; }
    [[nodiscard]] const Geometry& geometry() const { return _geometry; }
    bool isControllerVisible = true;

    /// `target` says where the mouse went down: 1 on the bar, 2 on the movie.
    void handleEvent(const DWEvent& event, std::uint32_t target);

private:
    bool handleKey(ServerMovie& movie, const DWEvent& event);

    std::weak_ptr<ServerMovie> _movie;
    Geometry _geometry;
};

/// Gives the server its views of movies and their bars.
void bindViews(Dispatcher& on);

} // namespace lumavex
