#pragma once

#include <lumavex/RenderingViews/LVMoviePenCanvasRendererView.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVMovieMediaHelper.h>
#include <lumavex/view/LVMovieView.h>

// What the movie view's own files share.

namespace lumavex {

/// The pasteboard type of movies of the legacy engine's own kind.
inline constexpr std::string_view LVClipweaveMovieFlavor = "ClipweaveFlavorType 0x6D6F6F76";

/// What the view listens to, by how long each lasts.
struct LVMovieView::Observations {
    std::vector<Subscription> ownGeometry;
    std::vector<Subscription> movie;
    /// The two notifications that run the renderer choice again; off while the view changes consumers itself.
    std::vector<Subscription> rendererTriggers;
    std::vector<Subscription> windowKeyAndMain;
    std::vector<Subscription> windowGeometry;
};

/// Subscriptions can't be copied out of a braced list.
template <class... Each>
[[nodiscard]] std::vector<Subscription> subscriptions(Each&&... each)
{
    std::vector<Subscription> all;
    (all.push_back(std::forward<Each>(each)), ...);
    return all;
}

/// The engine's side of a movie, which a movie without one lacks.
[[nodiscard]] inline LVMovieMediaHelper* engineOf(const LVMovie& movie) { return movie.mediaHelper().get(); }

/// Components that aren't finite become 0.
[[nodiscard]] inline DWRect finiteRect(DWRect rect)
{
    for (double* each : {&rect.origin.x, &rect.origin.y, &rect.size.width, &rect.size.height}) {
        if (!std::isfinite(*each))
            *each = 0;
    }
    return rect;
}

} // namespace lumavex
