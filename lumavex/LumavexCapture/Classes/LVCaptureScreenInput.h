/*
 * Declares a video input that shows one display. It holds the user's settings next to the limits
 * last received from the session, and a description of its unit while it has one in a graph. The
 * setters work with or without that unit: with it they write through, without it they store the
 * value for the unit to come.
 */
#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureInput.h>
#include <lumavex/LumavexCapture/Classes/LVMediaIOGraphUnitDescription.h>
#include <lumavex/platform/base/Geometry.h>

namespace lumavex {

/// The application default that bounds every screen input's frame interval from below, in seconds;
/// 1/15 unless set.
inline constexpr std::string_view LVCaptureScreenInputAbsoluteMinimumFrameInterval
    = "LVCaptureScreenInputAbsoluteMinimumFrameInterval";

/// The picture of one display as a video input, with one connection. Settings reach a running
/// graph at once.
class LVCaptureScreenInput final : public LVCaptureInput {
public:
    /// The main display's.
    [[nodiscard]] static std::shared_ptr<LVCaptureScreenInput> screenInput();
    // The ID isn't checked against the active displays here; it is first used when the unit is
    // added.
    [[nodiscard]] static std::shared_ptr<LVCaptureScreenInput> screenInputWithDisplayID(std::uint32_t displayID);
    ~LVCaptureScreenInput() override;

    // Needs the input to be owned by a shared_ptr, as the two factory methods arrange.
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> connections() override;

    [[nodiscard]] double minimumFrameInterval() const { return _minimumFrameInterval; }
    void setMinimumFrameInterval(double seconds);
    /// In display points from the bottom left; the zero rectangle is the whole display.
    [[nodiscard]] DWRect cropRect() const { return _cropRect; }
    // Compares with the current rectangle first, so setting an equal one writes nothing to the
    // unit.
    void setCropRect(const DWRect& rect);
    [[nodiscard]] bool usesMouseClickEffect() const { return _usesMouseClickEffect; }
    void setUsesMouseClickEffect(bool uses);
    [[nodiscard]] std::int32_t captureTimeScale() const { return _captureTimeScale; }
    void setCaptureTimeScale(std::int32_t timeScale);
    [[nodiscard]] std::uint32_t displayID() const { return _displayID; }

    bool addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;
    // The unit feeds the one connection from its first output.
    [[nodiscard]] std::uint32_t connectionUnitOutputNumberForConnection(const LVCaptureConnection&) override
    {
        return 0;
    }
    [[nodiscard]] GraphNode clockProviderNodeForConnection(const LVCaptureConnection& connection) override;
    void sessionWillUseOutputDecompressionOptions(
        const std::shared_ptr<LVResolvedDecompressionOptions>& options, const LVCaptureConnection& connection) override;

    [[nodiscard]] const KeyTable& keyTable() const override;

    // Public so that std::make_shared can reach it; use the factory methods instead.
    explicit LVCaptureScreenInput(std::uint32_t displayID);

private:
    // Returns noErr when there is no unit, so success doesn't prove that anything was written.
    Errstat writeUnitProperty(std::uint32_t property, const Value& value);
    [[nodiscard]] DWRect flippedCropRect() const;
    void applyFrameRateAndScale();

    // Fixed for the life of the input; there is no setter.
    std::uint32_t _displayID;
    double _minimumFrameInterval;
    // Kept as the caller gave it, from the bottom left, and flipped only on its way to the unit.
    DWRect _cropRect;
    bool _usesMouseClickEffect = false;
    std::int32_t _captureTimeScale = 50000;
    // In seconds; 0 or NaN sets no limit beyond the input's own interval.
    double _sessionMinimumFrameInterval = 0;
    std::optional<Dictionary> _sessionPixelBufferAttributes;
    // Empty until connections() is first called.
    std::optional<std::vector<std::shared_ptr<LVCaptureConnection>>> _connections;
    // Null outside a graph, which is how the other methods tell whether there is a unit to write
    // to.
    std::shared_ptr<LVMediaIOGraphUnitDescription> _screenUnitDescription;
};

} // namespace lumavex
