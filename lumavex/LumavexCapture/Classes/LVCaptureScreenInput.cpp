/*
 * Captures one display through a single unit in a capture graph. The settings live in the object
 * and reach the unit through writeUnitProperty(), which reports success while there is no unit, so
 * a setter used before the graph is built simply stores its value. addInputUnitsForConnection()
 * makes the unit and replays the stored settings into it; removeInputUnitsForConnection() drops
 * the unit and leaves the settings. Frame rate and scale also depend on what the session asks for,
 * so the interval's setter and the session's call both end in applyFrameRateAndScale().
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureScreenInput.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/window/DWDisplay.h>

#include <cmath>

namespace lumavex {
namespace {

// A default that is missing, not a number, zero or negative gives 1/15 s, that is 15 frames a
// second.
double absoluteMinimumFrameInterval()
{
    auto value = ZKUserDefaults::standardUserDefaults().objectForKey(LVCaptureScreenInputAbsoluteMinimumFrameInterval);
    return value.isNumber() && value.doubleValue() > 0 ? value.doubleValue() : 1.0 / 15;
}

// Searches the active displays afresh on each call, so one that has been disconnected gives
// nothing rather than stale bounds.
std::optional<DWRect> boundsOfDisplay(std::uint32_t display)
{
    for (auto& each : DWGetActiveDisplayList())
        if (each.id == display)
            return each.bounds;
    return std::nullopt;
}

} // namespace

std::shared_ptr<LVCaptureScreenInput> LVCaptureScreenInput::screenInput()
{
    auto displays = DWGetActiveDisplayList();
    // With no active display the input is still made, with display ID 0.
    return screenInputWithDisplayID(displays.empty() ? 0 : displays.front().id);
}

std::shared_ptr<LVCaptureScreenInput> LVCaptureScreenInput::screenInputWithDisplayID(std::uint32_t displayID)
{
    return std::make_shared<LVCaptureScreenInput>(displayID);
}

LVCaptureScreenInput::LVCaptureScreenInput(std::uint32_t displayID)
    : _displayID(displayID)
    , _minimumFrameInterval(absoluteMinimumFrameInterval())
{
}

LVCaptureScreenInput::~LVCaptureScreenInput()
{
    // Callers may still hold a connection they got from connections(), so its owner is cleared
    // before this object goes.
    if (_connections)
        for (auto& connection : *_connections)
            connection->setOwner(nullptr);
}

std::vector<std::shared_ptr<LVCaptureConnection>> LVCaptureScreenInput::connections()
{
    // Made on first use, not in the constructor, because shared_from_this() needs a shared_ptr
    // that already owns the object. Later calls give the same connection, so it can be compared by
    // pointer.
    if (!_connections)
        _connections = std::vector {LVCaptureConnection::connectionWithOwner(shared_from_this(), LVMediaTypeVideo)};
    return *_connections;
}

// Gives noErr when there is no unit to write to, so a setter can't tell "stored for later" from
// "taken by the unit"; any other status is the graph's refusal.
Errstat LVCaptureScreenInput::writeUnitProperty(std::uint32_t property, const Value& value)
{
    if (!_screenUnitDescription)
        return noErr;
    auto* graph = _screenUnitDescription->graph();
    if (!graph)
        return noErr;
    return graph->setProperty(_screenUnitDescription->graphNode(), {property}, value);
}

// Turns the crop rectangle from a bottom-left origin to a top-left one. On a display 1080 high, a
// crop with y = 100 and height 200 gets y = 1080 - (100 + 200) = 780. The display is read back
// from the unit, not from _displayID, so ScreenDisplay must be written before this is called.
DWRect LVCaptureScreenInput::flippedCropRect() const
{
    if (!_screenUnitDescription || !_screenUnitDescription->graph())
        return {};
    Value display;
    if (_screenUnitDescription->graph()->getProperty(
            _screenUnitDescription->graphNode(), {graph::ScreenDisplay}, display)
        || !display.unsignedValue())
        return {};
    auto bounds = boundsOfDisplay(std::uint32_t(display.unsignedValue()));
    if (!bounds)
        return {};
    return DWRect(_cropRect.origin.x, bounds->size.height - (_cropRect.origin.y + _cropRect.size.height),
        _cropRect.size.width, _cropRect.size.height);
}

void LVCaptureScreenInput::setMinimumFrameInterval(double seconds)
{
    if (seconds == _minimumFrameInterval)
        return;
    // Stored whatever the unit answers, since applyFrameRateAndScale() returns no status.
    _minimumFrameInterval = seconds;
    applyFrameRateAndScale();
}

void LVCaptureScreenInput::setCropRect(const DWRect& rect)
{
    if (rect == _cropRect)
        return;
    // flippedCropRect() reads _cropRect, so the new rectangle has to be in place before the write;
    // a refusal puts the old one back.
    auto previous = std::exchange(_cropRect, rect);
    if (writeUnitProperty(graph::ScreenCropRect, Value(flippedCropRect())))
        _cropRect = previous;
}

void LVCaptureScreenInput::setUsesMouseClickEffect(bool uses)
{
    if (uses == _usesMouseClickEffect)
        return;
    // Stored only once the write succeeds, so after a refusal the getter keeps the old value and
    // the same call can be tried again.
    if (!writeUnitProperty(graph::ScreenClickEffect, Value(uses ? 2 : 1)))
        _usesMouseClickEffect = uses;
}

void LVCaptureScreenInput::setCaptureTimeScale(std::int32_t timeScale)
{
    if (timeScale == _captureTimeScale)
        return;
    if (!writeUnitProperty(graph::ScreenTimeScale, Value(timeScale)))
        _captureTimeScale = timeScale;
}

bool LVCaptureScreenInput::addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>&, CaptureGraph& graph,
    LVCaptureSession&, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    // The unit is already there, and a second one would lose track of the first.
    if (_screenUnitDescription)
        return true;
    GraphNode node = 0;
    if (auto status = graph.addNode(graph::InputUnit, graph::ScreenInputUnit, node)) {
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    // Must come before the writes: without the description writeUnitProperty() returns noErr and
    // writes nothing.
    _screenUnitDescription = LVMediaIOGraphUnitDescription::graphUnitDescriptionWithGraphNode(node, graph);
    // The first failure skips the writes after it and is the one reported. The display goes ahead
    // of the crop rectangle because flippedCropRect() asks the unit for it.
    Errstat status = writeUnitProperty(graph::ScreenMode, Value(2));
    if (!status)
        status = writeUnitProperty(graph::ScreenDisplay, Value(_displayID));
    if (!status)
        status = writeUnitProperty(graph::ScreenCropRect, Value(flippedCropRect()));
    if (!status)
        status = writeUnitProperty(graph::ScreenClickEffect, Value(_usesMouseClickEffect ? 2 : 1));
    if (!status)
        status = writeUnitProperty(graph::ScreenTimeScale, Value(_captureTimeScale));
    if (status) {
        // The graph refuses only a node that it doesn't hold, which is gone already; the caller hears the first
        // failure.
        (void)graph.removeNode(node);
        // Left in place, it would make the next call return true at the top without adding a unit.
        _screenUnitDescription.reset();
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    // A refused rate or scale doesn't fail the call; the unit stays in the graph.
    applyFrameRateAndScale();
    return true;
}

void LVCaptureScreenInput::removeInputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>&, CaptureGraph& graph, LVCaptureSession&)
{
    // The description is cleared even if it belongs to another graph, but the node is removed only
    // from its own, since a node number has meaning just within one graph.
    if (auto unit = std::exchange(_screenUnitDescription, nullptr); unit && unit->belongsTo(graph))
        // The graph refuses only a node that it doesn't hold, which is gone already.
        (void)graph.removeNode(unit->graphNode());
}

GraphNode LVCaptureScreenInput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    return _screenUnitDescription ? _screenUnitDescription->graphNode()
                                  : LVCaptureInput::connectionGraphNodeForConnection(connection);
}

GraphNode LVCaptureScreenInput::clockProviderNodeForConnection(const LVCaptureConnection& connection)
{
    return connectionGraphNodeForConnection(connection);
}

void LVCaptureScreenInput::sessionWillUseOutputDecompressionOptions(
    const std::shared_ptr<LVResolvedDecompressionOptions>& options, const LVCaptureConnection&)
{
    // Without options the limit becomes 0, which leaves a positive interval of the input's own in
    // force, and no size is asked for.
    _sessionMinimumFrameInterval = options ? options->minimumVideoFrameInterval() : 0;
    _sessionPixelBufferAttributes = options ? std::optional(options->pixelBufferAttributes()) : std::nullopt;
    applyFrameRateAndScale();
}

void LVCaptureScreenInput::applyFrameRateAndScale()
{
    if (!_screenUnitDescription)
        return;
    // The longer interval wins: 1/15 s here and 1/10 s from the session give 1/10 s, or 10 frames
    // a second. NaN from the session counts as no limit.
    double interval = std::isnan(_sessionMinimumFrameInterval)
        ? _minimumFrameInterval
        : std::max(_minimumFrameInterval, _sessionMinimumFrameInterval);
    // An interval of 0 gives an infinite rate, which the cap brings to 60, as it does 120. NaN
    // needs its own test, because std::min would pass it through.
    double rate = 1 / interval;
    rate = std::isnan(rate) ? 60.0 : std::min(rate, 60.0);
    if (writeUnitProperty(graph::ScreenFrameRate, Value(rate)))
        return;
    if (!_sessionPixelBufferAttributes)
        return;
    double width = (*_sessionPixelBufferAttributes)[kPXPixelBufferWidthKey].doubleValue();
    double height = (*_sessionPixelBufferAttributes)[kPXPixelBufferHeightKey].doubleValue();
    // Written as a negation so that NaN is turned away too.
    if (!(width > 0 && height > 0))
        return;
    auto bounds = boundsOfDisplay(_displayID);
    if (!bounds)
        return;
    double displayWidth = bounds->size.width, displayHeight = bounds->size.height;
    // Scales down only, and by the larger ratio, so the picture is no smaller than asked in either
    // direction: 640 x 480 on a 1920 x 1080 display gives max(0.333, 0.444) = 0.444, about 853 x
    // 480.
    if (width < displayWidth && height < displayHeight && displayWidth > 0 && displayHeight > 0)
        // A unit that refuses the scale captures at the display's own size.
        (void)writeUnitProperty(
            graph::ScreenScaleFactor, Value(std::max(width / displayWidth, height / displayHeight)));
}

const KeyTable& LVCaptureScreenInput::keyTable() const
{
    // Built on the first call and shared by the instances; keys not listed here are left to the
    // base class's table.
    static const KeyTable table(&LVCaptureInput::keyTable(),
        {
            key("minimumFrameInterval", &LVCaptureScreenInput::minimumFrameInterval,
                &LVCaptureScreenInput::setMinimumFrameInterval),
            key("usesMouseClickEffect", &LVCaptureScreenInput::usesMouseClickEffect,
                &LVCaptureScreenInput::setUsesMouseClickEffect),
            key("captureTimeScale", &LVCaptureScreenInput::captureTimeScale,
                &LVCaptureScreenInput::setCaptureTimeScale),
        });
    return table;
}

} // namespace lumavex
