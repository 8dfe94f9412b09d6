/*
 * Turns an open capture device into connections, graph units and a readiness state for a session.
 * deviceInputWithDevice creates the input and hands the device to setDevice, which follows the
 * device's "open" key and keeps _ready in step; notReadyError explains why _ready is false. Adding
 * and removing units share _unitUseCount, so the calls must balance: the first add builds the
 * units and the last remove takes them out of the graph. The free function at the end chooses a
 * format and a frame rate for each input stream.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDevice.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDeviceInput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

namespace lumavex {

std::shared_ptr<LVCaptureDeviceInput> LVCaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<LVCaptureDevice>& device)
{
    if (!device || !device->isOpen())
        throw ZKException(ZKInvalidArgumentException,
            "*** -[LVCaptureDeviceInput initWithDevice:] - Cannot initialize a "
            "device input with a device that is not open.");
    // The input must already belong to a shared_ptr when setDevice runs, because setDevice calls
    // shared_from_this, which a constructor could not do.
    auto input = std::make_shared<LVCaptureDeviceInput>();
    input->setDevice(device);
    return input;
}

LVCaptureDeviceInput::~LVCaptureDeviceInput()
{
    _openObservation.reset();
    // Others may hold these shared connections longer than the input lives, so each is told that
    // it has no owner.
    if (_connections)
        for (auto& connection : *_connections)
            connection->setOwner(nullptr);
}

void LVCaptureDeviceInput::setDevice(const std::shared_ptr<LVCaptureDevice>& device)
{
    // Setting the same device again keeps the observation and the connections already handed out.
    if (device == _device)
        return;
    // This check comes before any member changes, so a refused device leaves the input as it was.
    if (device && !std::ranges::count(LVCaptureDevice::devicesWithIOType(LVCaptureDeviceIOType::Input), device))
        throw ZKException(
            ZKInvalidArgumentException, "*** -[LVCaptureDeviceInput initWithDevice:] - Device is not an input device.");
    _openObservation.reset();
    if (_connections)
        for (auto& connection : *_connections)
            connection->setOwner(nullptr);
    // The old connections came from the old device's formats. With the optional empty, the next
    // call of connections() builds a new list.
    _connections.reset();
    _device = device;
    if (!device)
        return;
    // The observer holds the input weakly, so the subscription that the input itself owns does not
    // keep it alive.
    std::weak_ptr<LVCaptureDeviceInput> weakSelf = std::static_pointer_cast<LVCaptureDeviceInput>(shared_from_this());
    _openObservation = device->observe("open", {}, [weakSelf](const KeyChange&) {
        if (auto input = weakSelf.lock()) {
            // The scope of this object encloses the assignment to _ready, because the result of
            // notReadyError depends on that flag.
            ChangingKey change(*input, "notReadyError");
            input->_ready = input->_device && input->_device->isOpen();
        }
    });
    // The observer above deals with later changes; the state at this moment is read here, so that
    // _ready is right from the start.
    ChangingKey change(*this, "notReadyError");
    _ready = device->isOpen();
}

// Works from the most specific cause to the least: first a device that is gone, then one held by
// another application, and what remains is a device that was closed. An input without a device has
// nothing to report and returns null.
std::shared_ptr<ZKError> LVCaptureDeviceInput::notReadyError()
{
    if (_ready || !_device)
        return nullptr;
    Dictionary withDevice {{LVErrorDeviceKey, Value(std::static_pointer_cast<ZKObject>(_device))}};
    if (!_device->isConnected())
        return lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorDeviceWasDisconnected, withDevice);
    if (_device->isInUseByAnotherApplication())
        return lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorDeviceInUseByAnotherApplication, withDevice);
    // Only the warning depends on the running session; the error returned below is the same
    // without one.
    if (auto session = this->session(); session && session->isRunning())
        logLine("*** LVCaptureDeviceInput warning: The device \"" + _device->description()
            + "\" was closed while still being used in a capture session. Make sure that the session is not running "
              "before closing any devices it is using. To remove a device from a session while the session is still "
              "running, remove the device input before closing the device.");
    return lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorSessionConfigurationChanged);
}

std::vector<std::shared_ptr<LVCaptureConnection>> LVCaptureDeviceInput::connections()
{
    // An empty list counts as built too, since the optional then holds a value. The formats are
    // therefore read once for each device that is set.
    if (_connections)
        return *_connections;
    std::vector<std::shared_ptr<LVCaptureConnection>> connections;
    if (_device) {
        auto self = shared_from_this();
        for (auto& format : _device->formatDescriptions()) {
            auto mediaType = format->mediaType().value_or("");
            // One muxed format stands for two media types, so its connections are made by media
            // type alone, without the format. A device with one muxed and one sound format gives
            // up to three connections.
            if (mediaType == LVMediaTypeMuxed) {
                connections.push_back(LVCaptureConnection::connectionWithOwner(self, LVMediaTypeVideo));
                connections.push_back(LVCaptureConnection::connectionWithOwner(self, LVMediaTypeSound));
            } else if (auto connection = LVCaptureConnection::connectionWithOwner(self, mediaType, format))
                connections.push_back(connection);
        }
    }
    _connections = connections;
    return connections;
}

bool LVCaptureDeviceInput::addInputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection,
    CaptureGraph& graph, LVCaptureSession& session, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    if (!_device)
        return true;
    // The use is counted before anything can fail, because fail gives it back through
    // removeInputUnitsForConnection. Two connections raise the count to 2 but build the units
    // once; the first removal leaves 1 and the units stay, the second reaches 0 and removes them.
    ++_unitUseCount;
    auto fail = [&](Errstat status) {
        removeInputUnitsForConnection(connection, graph, session);
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    };
    if (!_deviceInputUnitDescription) {
        std::uint32_t index = 0;
        GraphNode node = 0;
        if (auto status = graph.unusedNodeIndex(graph::InputUnit, index))
            return fail(status);
        // A device that brings its own unit has it placed in the graph as it is. Otherwise a unit
        // is created from the device's component subtype and must then be told which device to
        // use.
        if (auto unit = _device->connectionUnit()) {
            if (auto status = graph.createNodeWithUnit(graph::InputUnit, index, unit, node))
                return fail(status);
        } else {
            if (auto status = graph.createNode(
                    graph::InputUnit, index, {graph::InputUnitType, _device->connectionUnitComponentSubType()}, node))
                return fail(status);
            // The description is stored before the property is set, so that if setting fails, fail
            // can find the new node and remove it.
            _deviceInputUnitDescription = LVMediaIOGraphUnitDescription::graphUnitDescriptionWithGraphNode(node, graph);
            if (auto status = graph.setProperty(node, {graph::DeviceObject}, Value(_device->deviceID())))
                return fail(status);
        }
        if (!_deviceInputUnitDescription)
            _deviceInputUnitDescription = LVMediaIOGraphUnitDescription::graphUnitDescriptionWithGraphNode(node, graph);
    }
    if (!_demuxUnitDescription) {
        GraphNode node = 0;
        if (auto status = graph.addNode(graph::Demultiplexer, graph::DemultiplexerUnit, node))
            return fail(status);
        // Stored before the nodes are joined, for the same reason: a failed connection must not
        // leave the demultiplexer behind in the graph.
        _demuxUnitDescription = LVMediaIOGraphUnitDescription::graphUnitDescriptionWithGraphNode(node, graph);
        if (auto status = graph.connectNodeInput(_deviceInputUnitDescription->graphNode(), 0, node, 0))
            return fail(status);
    }
    return true;
}

void LVCaptureDeviceInput::removeInputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>&, CaptureGraph& graph, LVCaptureSession&)
{
    // An add that found no device returned true without counting, so its matching remove can
    // arrive with the count at 0. Going on would wrap the unsigned count round.
    if (_unitUseCount == 0)
        return;
    if (--_unitUseCount > 0)
        return;
    // The demultiplexer goes before the unit that feeds it. Each member is cleared even if its
    // unit belongs to another graph, so the next add builds new units.
    for (auto* description : {&_demuxUnitDescription, &_deviceInputUnitDescription})
        if (auto unit = std::exchange(*description, nullptr); unit && unit->belongsTo(graph))
            // The graph refuses only a node that it doesn't hold, which is gone already.
            (void)graph.removeNode(unit->graphNode());
}

GraphNode LVCaptureDeviceInput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    // The demultiplexer exists only between the first add and the last remove; outside that time
    // the base class answers.
    return _demuxUnitDescription ? _demuxUnitDescription->graphNode()
                                 : LVCaptureInput::connectionGraphNodeForConnection(connection);
}

std::uint32_t LVCaptureDeviceInput::connectionUnitOutputNumberForConnection(const LVCaptureConnection& connection)
{
    return connection.mediaType() == LVMediaTypeVideo ? 1 : 2;
}

GraphNode LVCaptureDeviceInput::clockProviderNodeForConnection(const LVCaptureConnection& connection)
{
    return _deviceInputUnitDescription ? _deviceInputUnitDescription->graphNode()
                                       : LVCaptureInput::clockProviderNodeForConnection(connection);
}

void LVCaptureDeviceInput::sessionWillUseOutputDecompressionOptions(
    const std::shared_ptr<LVResolvedDecompressionOptions>& options, const LVCaptureConnection&)
{
    // Null options pass on no attributes and an interval of 0, which the function below takes as
    // no wanted size, no wanted pixel format and the highest rate.
    if (!_automaticallyConfiguresDevice || !_device || _device->deviceSystem() != LVCaptureDeviceSystem::MediaIO)
        return;
    LVTLIODeviceConfigureToBestMatchPixelBufferAttributesAndMinimumFrameInterval(_device->deviceID(),
        options ? std::optional(options->pixelBufferAttributes()) : std::nullopt,
        options ? options->minimumVideoFrameInterval() : 0);
}

const KeyTable& LVCaptureDeviceInput::keyTable() const
{
    // Built on the first call and shared by all inputs; it adds "device" to the keys of the base
    // class.
    static const KeyTable table(&LVCaptureInput::keyTable(), {key("device", &LVCaptureDeviceInput::device)});
    return table;
}

void LVTLIODeviceConfigureToBestMatchPixelBufferAttributesAndMinimumFrameInterval(
    std::uint32_t deviceID, const std::optional<Dictionary>& pixelBufferAttributes, double minimumFrameInterval)
{
    auto& layer = DeviceLayer::video();
    Dictionary attributes = pixelBufferAttributes.value_or(Dictionary());
    const auto& widthValue = attributes[kPXPixelBufferWidthKey];
    const auto& heightValue = attributes[kPXPixelBufferHeightKey];
    // A width without a height, or the reverse, counts as no size request, and then the largest
    // area wins.
    bool sizeRequested = !widthValue.isNil() && !heightValue.isNil();
    auto wantedWidth = widthValue.integerValue(), wantedHeight = heightValue.integerValue();
    auto wantedFormats = attributes[kPXPixelBufferPixelFormatTypeKey];
    // The attribute may hold one pixel format or an array of them, and a match with any element is
    // enough.
    auto isWanted = [&](Tetrakind format) {
        if (wantedFormats.kind() == Value::Kind::Array)
            return std::ranges::count(wantedFormats.arrayValue(), Value(format)) > 0;
        return !wantedFormats.isNil() && wantedFormats.unsignedValue() == format;
    };
    // Least to most preferred.
    constexpr Tetrakind preferences[] = {32, 24, 16, fourCC("yuvs"), fourCC("2vuy")};
    // The interval becomes a rate: 0.05 seconds asks for 20 frames per second. A result of 0 means
    // that no rate was asked for.
    double desiredRate = minimumFrameInterval > 0 ? 1 / minimumFrameInterval : 0;

    Value streams;
    if (layer.getProperty(deviceID, {fourCC("stm#"), kDeviceScopeInput}, streams))
        return;
    for (auto& streamNumber : streams.arrayValue()) {
        auto stream = DeviceObjectID(streamNumber.unsignedValue());
        Value available;
        if (layer.getProperty(stream, {fourCC("pfta")}, available) == noErr) {
            std::shared_ptr<GraphFormat> best;
            std::int64_t bestArea = 0, bestWidth = 0, bestHeight = 0, bestScore = 0;
            for (auto& entry : available.arrayValue()) {
                auto format = entry.object<GraphFormat>();
                if (!format || !format->format)
                    continue;
                std::int64_t w = format->format->video.width, h = format->format->video.height, area = w * h;
                auto subtype = format->format->mediaSubType;
                auto position = std::ranges::find(preferences, subtype);
                // The score is the index in preferences, from 0 for the first to 4 for "2vuy", or
                // -1 for a subtype not listed. Adding 6 puts a wanted format above each unwanted
                // one: a wanted but unlisted subtype gets 5 and beats an unwanted "2vuy" at 4.
                std::int64_t score = position == std::end(preferences) ? -1 : position - std::begin(preferences);
                if (isWanted(subtype))
                    score += 6;
                // The first usable format is taken whatever its size, so a stream with any usable
                // format ends up with a choice.
                bool replaces = !best;
                // A smaller format replaces the best if it still covers the wanted size, and a
                // larger one does if the best falls short both ways. For 640x480, the offers
                // 320x240, 1280x720 and 640x480 are taken in turn: the first as a start, the
                // second because 320x240 is too small, the third because it covers the size with
                // less area.
                if (!replaces && sizeRequested)
                    replaces = (area < bestArea && h >= wantedHeight && w >= wantedWidth)
                        || (bestWidth < wantedWidth && bestHeight < wantedHeight && area > bestArea)
                        || (wantedHeight > 480 && w == wantedWidth && h == wantedHeight);
                else if (!replaces)
                    replaces = area > bestArea;
                // Between equal areas the pixel format decides, and on equal scores the earlier
                // entry stays.
                if (!replaces)
                    replaces = area == bestArea && score > bestScore;
                if (replaces) {
                    best = format;
                    bestArea = area;
                    bestWidth = w;
                    bestHeight = h;
                    bestScore = score;
                }
            }
            if (best)
                // A stream that refuses keeps its format.
                (void)layer.setProperty(stream, {fourCC("pft ")}, Value(best));
        }
        Value rates;
        if (layer.getProperty(stream, {fourCC("nfr#")}, rates) == noErr) {
            std::vector<double> offered;
            for (auto& rate : rates.arrayValue())
                offered.push_back(rate.doubleValue());
            // Ascending order makes the first rate that is high enough also the lowest such rate.
            // From 15, 30 and 60, a desired 20 gives 30, while a desired 100, or none, gives 60.
            std::ranges::sort(offered);
            double chosen = 0;
            if (!offered.empty()) {
                chosen = offered.back();
                if (desiredRate > 0) {
                    auto atLeast = std::ranges::find_if(offered, [&](double rate) { return rate >= desiredRate; });
                    chosen = atLeast != offered.end() ? *atLeast : offered.back();
                }
            }
            // A stream that refuses keeps its rate.
            (void)layer.setProperty(stream, {fourCC("nfrt")}, Value(chosen));
        }
    }
}

} // namespace lumavex
