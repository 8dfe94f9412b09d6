#pragma once

#include <lumavex/movie/LVMovieViewCounterpart.h>

#include <memory>

namespace lumavex {

/// The client's handle on a movie view's counterpart in LumavexServer (`ServerMovieView`), which draws
/// the legacy engine's own controllers there and takes the events that reach them.
class RemoteMovieView final : public LVMovieViewCounterpart {
public:
    /// Null when the server couldn't make one.
    [[nodiscard]] static std::unique_ptr<RemoteMovieView> make();
    ~RemoteMovieView() override;

    [[nodiscard]] LVProxy proxy() const override { return _proxy; }
    void showMovie(const LVMovie* movie) override;
    void setControllerVisible(bool isVisible) override;
    [[nodiscard]] bool handleEvent(const Data& event, std::uint32_t mouseDownTarget) override;
    void updateGeometry(bool isFlipped, DWRect movieBounds, DWRect controllerBounds,
        const DWAffineTransform& viewToWindow, DWRect windowFrame, double backingScale) override;

private:
    explicit RemoteMovieView(LVProxy proxy)
        : _proxy(proxy)
    {
    }

    const LVProxy _proxy;
};

} // namespace lumavex
