#pragma once

#include <lumavex/platform/base/ZKFormatter.h>
#include <lumavex/platform/ui/Decoding.h>
#include <lumavex/platform/ui/ZKView.h>

#include <array>
#include <cmath>

namespace lumavex {

class RZLayer;
class ZKImage;
class RZTextLayer;
struct RZLayerDelegate;

/// A large pill-shaped bar that shows a playing movie's state, as while a remote control drives it: a play, pause,
/// fast-forward or rewind image that grows with the rate; a track with a diamond at the current time, the time below
/// it and the chapter above; and the duration. It is fed plain numbers in seconds, directly or by binding "time",
/// "duration", "rate" and "chapterName". Main thread only.
class LVHUDRemoteIndicatorView final : public ZKView {
public:
    explicit LVHUDRemoteIndicatorView(const DWRect& frame = {});
    ~LVHUDRemoteIndicatorView() override;

    /// NaN at first, which hides the diamond and its labels as any duration does that isn't positive and finite.
    [[nodiscard]] double time() const { return _time; }
    void setTime(double seconds);
    [[nodiscard]] double duration() const { return _duration; }
    void setDuration(double seconds);
    /// Negative backwards; NaN at first.
    [[nodiscard]] double rate() const { return _rate; }
    void setRate(double rate);
    [[nodiscard]] std::string chapterName() const;
    void setChapterName(const std::optional<std::string>& name);
    [[nodiscard]] const std::shared_ptr<const ZKFormatter>& timeFormatter() const { return _timeFormatter; }
    void setTimeFormatter(std::shared_ptr<const ZKFormatter> formatter);
    /// Up to three rate magnitudes at which the fast-forward and rewind images step up; {4} at first. Raises
    /// ZKInvalidArgumentException, storing nothing, unless they are positive and increasing.
    void setRateThresholds(std::span<const double> thresholds);
    /// The movie time that a point of track stands for, at most a second, in playing time.
    [[nodiscard]] double updateInterval() const;
    [[nodiscard]] double trackMagnitude() const { return _trackMagnitude; }

    /// The image that the state shows, such as "RemoteHUD-FF-2", and that behind it, or nothing.
    [[nodiscard]] std::optional<std::string> indicatorImageName() const;
    [[nodiscard]] std::optional<std::string> indicatorBackgroundImageName() const;
    /// One of those images, from the library's resources, loaded once; null for a name that it hasn't.
    [[nodiscard]] static std::shared_ptr<ZKImage> imageNamed(std::string_view name);

    [[nodiscard]] const KeyTable& keyTable() const override;
    [[nodiscard]] std::vector<std::string> exposedBindings() const override;
    [[nodiscard]] Value::Kind valueClassForBinding(std::string_view binding) const override;
    /// Lays out the track: the diamond at the time, and its labels.
    void layoutTrack();

    // The layers, for those who look at them.
    [[nodiscard]] const std::shared_ptr<RZLayer>& trackLayer() const { return _trackLayer; }
    [[nodiscard]] const std::shared_ptr<RZLayer>& thumbLayer() const { return _thumbLayer; }
    [[nodiscard]] const std::shared_ptr<RZTextLayer>& timeLayer() const { return _timeLayer; }
    [[nodiscard]] const std::shared_ptr<RZTextLayer>& chapterNameLayer() const { return _chapterNameLayer; }
    [[nodiscard]] const std::shared_ptr<RZTextLayer>& durationLayer() const { return _durationLayer; }

    /// Decoding builds the same layers and state as a new view; no archive keys are its own.
    [[nodiscard]] static std::shared_ptr<LVHUDRemoteIndicatorView> initWithCoder(ZKDecoder& coder)
    {
        return decodeNew<LVHUDRemoteIndicatorView>(coder);
    }

private:
    void buildLayers();
    void setTrackMagnitude(double magnitude);
    void showText(RZTextLayer& layer, double seconds, bool always);
    void draw(RZLayer& layer, DWContext& context);

    std::shared_ptr<RZLayerDelegate> _layerDelegate;
    std::shared_ptr<RZLayer> _backgroundLayer;
    std::shared_ptr<RZLayer> _trackLayer;
    std::shared_ptr<RZLayer> _thumbLayer;
    std::shared_ptr<RZTextLayer> _timeLayer;
    std::shared_ptr<RZTextLayer> _chapterNameLayer;
    std::shared_ptr<RZTextLayer> _durationLayer;
    std::shared_ptr<RZLayer> _indicatorBackgroundLayer;
    std::shared_ptr<RZLayer> _indicatorLayer;
    std::shared_ptr<const ZKFormatter> _timeFormatter;
    double _time = NAN;
    double _duration = NAN;
    double _rate = NAN;
    double _trackMagnitude = 0;
    std::size_t _rateThresholdCount = 3;
    std::array<double, 3> _rateThresholds {4, 0, 0};
    Subscription _trackBoundsObservation;
};

} // namespace lumavex
