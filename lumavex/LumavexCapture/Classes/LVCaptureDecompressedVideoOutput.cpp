/*
 * Builds a chain of decompressor, frame rate governor and consumer in the capture graph for a
 * connection and hands the pictures to the delegate on a shared background queue. The consumer's
 * callback leads to render, which takes the buffer's image or wraps its raw bytes, and the queue
 * then calls outputVideoFrame or reports a drop. Setters store their value under the mutex, pass
 * it to nodes or a queue that already exist where there is something to set, and apart from the
 * one for late frames tell the session; addUnits reads the stored values for new nodes. The mutex
 * isn't recursive, so it must be free before another locking method is called.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDecompressedVideoOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/Utilities/LVBackgroundQueue.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <algorithm>

namespace lumavex {

namespace {

/// The bytes that one row of `width` pixels needs, for the packed formats that a device may
/// deliver without a pixel buffer; 0 for any other.
std::size_t rowBytes(PixelFormat format, std::size_t width)
{
    // The result is a lower bound without any padding, and 0 makes pixelBufferOverBytes refuse the
    // frame. A format added here must be packed in a single plane, because the caller fills in one
    // row length only.
    switch (format) {
    case fourCC("2vuy"):
    case fourCC("yuvs"):
    case 16:
    case fourCC("B565"):
    case fourCC("L555"):
    case fourCC("L565"):
    case fourCC("5551"):
        return width * 2;
    case 24:
    case fourCC("v308"):
        return width * 3;
    case 32:
    case fourCC("BGRA"):
    case fourCC("v408"):
    case fourCC("v216"):
    case fourCC("v410"):
        return width * 4;
    case fourCC("v210"):
        // v210 rows come in blocks of 48 pixels and 128 bytes, rounded up: a width of 1280 gives
        // 1327 / 48 = 27 blocks, or 3456 bytes.
        return (width + 47) / 48 * 128;
    default:
        return 0;
    }
}

/// A pixel buffer over a raw frame's bytes, when they hold the whole picture.
std::shared_ptr<PXImageBuffer> pixelBufferOverBytes(const TLSampleBuffer& buffer)
{
    // All the data is taken as one picture in one piece, so several samples or scattered bytes
    // can't be wrapped.
    if (!buffer.format || buffer.sampleCount != 1 || !buffer.data.isContiguous())
        return nullptr;
    auto& video = buffer.format->video;
    auto format = buffer.format->mediaSubType;
    auto data = buffer.data.contiguous();
    // Must come before the conversions to size_t below: a negative size would turn into a huge
    // one, and a height of 0 would divide by zero.
    if (video.width <= 0 || video.height <= 0 || data.empty())
        return nullptr;
    auto minimum = rowBytes(format, std::size_t(video.width));
    // The row length is worked out from the data, since a device may pad its rows. For 640 by 480
    // in 2vuy the minimum is 1280: 645120 bytes give rows of 1344 and are accepted, 600000 give
    // 1250 and are refused. A remainder smaller than the height, such as 100 bytes after 614400,
    // is left out of the layout.
    auto bytesPerRow = data.size() / std::size_t(video.height);
    // A row must hold the width, and all the rows must lie inside the data.
    if (minimum == 0 || bytesPerRow < minimum || bytesPerRow * std::size_t(video.height) > data.size())
        return nullptr;
    PXPixelBuffer::Layout layout;
    layout.bytesPerRow[0] = bytesPerRow;
    layout.size = bytesPerRow * std::size_t(video.height);
    // The span must point into this object and not into the local data, because the owner is what
    // goes along with the pixel buffer to keep the bytes alive. The const_cast is there for
    // createWithBytes; nothing in this function writes to the bytes.
    auto owner = std::make_shared<Data>(data);
    auto bytes = std::span(const_cast<std::uint8_t*>(owner->data()), owner->size());
    auto pixels = PXPixelBuffer::createWithBytes(video.width, video.height, format, bytes, layout, owner);
    // The device's word on colour, pixel shape and aperture travels with the picture, as a decoder's would.
    if (pixels)
        pixels->setTraits(video.traits);
    return pixels;
}

} // namespace

LVCaptureDecompressedVideoOutput::LVCaptureDecompressedVideoOutput() = default;

LVCaptureDecompressedVideoOutput::~LVCaptureDecompressedVideoOutput()
{
    // Takes the back link from connections that others may still hold after this output is gone.
    for (auto& connection : _connections.list())
        connection->setOwner(nullptr);
}

std::optional<Dictionary> LVCaptureDecompressedVideoOutput::pixelBufferAttributes() const
{
    std::lock_guard lock(_mutex);
    return _pixelBufferAttributes;
}

template <class Update>
void LVCaptureDecompressedVideoOutput::forEachUnits(Update update)
{
    // Held for the whole walk, so update must use the units it is given and not call a getter or
    // setter of this class, which would lock again.
    std::lock_guard lock(_mutex);
    for (auto& [connection, units] : _units)
        if (units.graph)
            update(*units.graph, units);
}

void LVCaptureDecompressedVideoOutput::setPixelBufferAttributes(const std::optional<Dictionary>& attributes)
{
    bool requirementChanged;
    {
        std::lock_guard lock(_mutex);
        if (attributes == _pixelBufferAttributes)
            return;
        // The kind of requirement depends on whether there are attributes, not on what they say.
        // Going from none to some gives true; going from one size to another gives false.
        requirementChanged = bool(attributes) != bool(_pixelBufferAttributes);
        _pixelBufferAttributes = attributes;
    }
    forEachUnits([&](CaptureGraph& graph, Units& units) {
        // An entry whose addUnits failed early has no decompressor until it is cleared away.
        // Without attributes an empty Value replaces the earlier setting.
        if (units.decompressor)
            logIfFailed(graph.setProperty(*units.decompressor, {graph::PixelBufferAttributes},
                            attributes ? Value(*attributes) : Value()),
                "setting the decoded frames' format");
    });
    // Called with the mutex free, because the methods that describe this output's decompression
    // wishes lock it.
    tellSessionOfDecompressionChange(*this, requirementChanged);
}

double LVCaptureDecompressedVideoOutput::minimumVideoFrameInterval() const
{
    std::lock_guard lock(_mutex);
    return _minimumVideoFrameInterval;
}

void LVCaptureDecompressedVideoOutput::setMinimumVideoFrameInterval(double seconds)
{
    {
        std::lock_guard lock(_mutex);
        if (seconds == _minimumVideoFrameInterval)
            return;
        _minimumVideoFrameInterval = seconds;
    }
    forEachUnits([&](CaptureGraph& graph, Units& units) {
        if (units.governor)
            logIfFailed(graph.setProperty(*units.governor, {graph::MinimumFrameInterval},
                            Value(TLTimeMakeWithSeconds(seconds, 1'000'000))),
                "setting the decoded frames' format");
    });
    // False, because the interval changes the attributes this output asks for but not the kind of
    // requirement.
    tellSessionOfDecompressionChange(*this, false);
}

bool LVCaptureDecompressedVideoOutput::automaticallyDropsLateVideoFrames() const
{
    std::lock_guard lock(_mutex);
    return _automaticallyDropsLateVideoFrames;
}

void LVCaptureDecompressedVideoOutput::setAutomaticallyDropsLateVideoFrames(bool drops)
{
    std::lock_guard lock(_mutex);
    if (drops == _automaticallyDropsLateVideoFrames)
        return;
    _automaticallyDropsLateVideoFrames = drops;
    // All connections share the queue, whichever of them are running.
    if (_queue)
        _queue->setQueueLimit(drops ? 1 : 0);
}

bool LVCaptureDecompressedVideoOutput::deinterlacesVideo() const
{
    std::lock_guard lock(_mutex);
    return _deinterlacesVideo;
}

void LVCaptureDecompressedVideoOutput::setDeinterlacesVideo(bool deinterlaces)
{
    {
        std::lock_guard lock(_mutex);
        if (deinterlaces == _deinterlacesVideo)
            return;
        _deinterlacesVideo = deinterlaces;
    }
    // No node gets this setting here. It takes effect through the session, by way of
    // videoDecompressionAttributesForVideoConnection.
    tellSessionOfDecompressionChange(*this, false);
}

std::shared_ptr<LVCaptureDecompressedVideoOutputDelegate> LVCaptureDecompressedVideoOutput::delegate() const
{
    std::lock_guard lock(_mutex);
    return _delegate.lock();
}

void LVCaptureDecompressedVideoOutput::setDelegate(
    const std::shared_ptr<LVCaptureDecompressedVideoOutputDelegate>& delegate)
{
    std::lock_guard lock(_mutex);
    _delegate = delegate;
}

void LVCaptureDecompressedVideoOutput::outputVideoFrame(const std::shared_ptr<PXImageBuffer>& frame,
    const std::shared_ptr<LVSampleBuffer>& sampleBuffer, const std::shared_ptr<LVCaptureConnection>& connection)
{
    // The delegate is locked once and held, so it can't vanish between the test and the call, and
    // it runs without _mutex.
    if (auto held = delegate(); held && held->didOutputVideoFrame)
        held->didOutputVideoFrame(*this, frame, sampleBuffer, connection);
}

std::vector<std::string> LVCaptureDecompressedVideoOutput::connectionMediaTypes() const
{
    return {std::string(LVMediaTypeVideo)};
}

void LVCaptureDecompressedVideoOutput::render(const Connection& connection, const TLSampleBuffer& buffer)
{
    // A picture already in the buffer wins; raw bytes are wrapped only when there is none.
    std::shared_ptr<PXImageBuffer> frame = buffer.imageBuffer;
    if (!frame)
        frame = pixelBufferOverBytes(buffer);
    // A buffer that yields no picture ends here, and the delegate's didDropVideoFrame isn't called
    // for it.
    if (!frame)
        return;
    std::shared_ptr<LVBackgroundQueue> queue;
    {
        std::lock_guard lock(_mutex);
        queue = _queue;
    }
    if (!queue)
        return;
    // Both closures hold the output and the connection strongly, so a waiting frame keeps them
    // alive. This needs an output that is owned by a shared pointer.
    auto output = std::static_pointer_cast<LVCaptureDecompressedVideoOutput>(shared_from_this());
    deliverOnQueue(
        *queue, buffer,
        [output, frame, connection](auto& sampleBuffer) { output->outputVideoFrame(frame, sampleBuffer, connection); },
        [output, connection](auto& sampleBuffer, LVBackgroundQueue* droppedBy) {
            // The delegate hears of a drop only when a queue is named as its cause. An exception
            // from its handler is caught here, so that it doesn't travel into the code that
            // dropped the frame.
            if (auto held = output->delegate(); droppedBy && held && held->didDropVideoFrame)
                runCatching([&] { held->didDropVideoFrame(*output, sampleBuffer, connection); },
                    "*** Ignoring exception raised during invocation of "
                    "captureOutput:didDropVideoFrameWithSampleBuffer:fromConnection: ");
        });
}

bool LVCaptureDecompressedVideoOutput::addOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession& session,
    std::shared_ptr<ZKError>* error)
{
    // The undo function can deal with a chain that stopped at any stage, since it skips nodes that
    // were never recorded.
    return addUnitsOrUndo([&] { return addUnits(connection, graph); },
        [&] { removeOutputUnitsForConnection(connection, graph, session); }, error);
}

Errstat LVCaptureDecompressedVideoOutput::addUnits(const Connection& connection, CaptureGraph& graph)
{
    // Held to the end, so the settings are read straight from the fields; their getters would lock
    // again. The chain is built backwards, from the consumer to the decompressor, so that a node's
    // target exists before the node is connected to it.
    std::lock_guard lock(_mutex);
    auto& units = _units[connection];
    units.graph = &graph;
    if (auto status = graph.addNode(graph::VideoConsumer, graph::ConsumerUnit, units.consumer))
        return status;
    // The queue has to exist before the callbacks are set, because render discards frames without
    // one. It outlives the connection's units and serves later connections too.
    if (!_queue) {
        _queue = std::make_shared<LVBackgroundQueue>();
        _queue->setQueueLimit(_automaticallyDropsLateVideoFrames ? 1 : 0);
    }
    // A weak link, so that the consumer's callbacks don't own the connection through it.
    units.delivery = std::make_shared<std::weak_ptr<LVCaptureConnection>>(connection);
    auto callbacks = consumerCallbacks(weakly(this, &LVCaptureDecompressedVideoOutput::render), units.delivery);
    if (auto status = graph.setProperty(units.consumer, {graph::ConsumerCallbacks}, Value(callbacks)))
        return status;
    GraphNode governor = 0;
    if (auto status = graph.addNode(graph::FrameRateGovernor, graph::GovernorUnit, governor))
        return status;
    units.governor = governor;
    if (auto status = graph.connectNodeInput(governor, 0, units.consumer, 0))
        return status;
    // A new governor needs the stored interval, because setMinimumVideoFrameInterval reaches only
    // those that exist when it is called.
    if (auto status = graph.setProperty(governor, {graph::MinimumFrameInterval},
            Value(TLTimeMakeWithSeconds(_minimumVideoFrameInterval, 1'000'000))))
        return status;
    GraphNode decompressor = 0;
    if (auto status = graph.addNode(graph::VideoDecompressor, graph::DecompressorUnit, decompressor))
        return status;
    units.decompressor = decompressor;
    if (auto status = graph.connectNodeInput(decompressor, 0, governor, 0))
        return status;
    if (auto status = graph.setProperty(decompressor, {graph::PixelBufferAttributes},
            _pixelBufferAttributes ? Value(*_pixelBufferAttributes) : Value()))
        return status;
    // The result is kept with the units, and removeOutputUnitsForConnection resets it before the
    // decompressor goes.
    units.decodingErrors = logRenderErrors(graph, decompressor,
        "*** LVCaptureDecompressedVideoOutput warning: Output received the following error while decompressing "
        "video: %@. Make sure that the pixel buffer attributes of all outputs are valid.");
    return 0;
}

void LVCaptureDecompressedVideoOutput::removeOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession&)
{
    std::lock_guard lock(_mutex);
    auto units = _units.find(connection);
    if (units == _units.end())
        return;
    // Ends the error logging while the decompressor it was set up for is still in the graph.
    units->second.decodingErrors.reset();
    // Nodes go from the head of the chain to its end. The consumer is a plain number with 0 for
    // none, unlike the two optionals, hence the test for both an empty optional and 0.
    for (auto node : {units->second.decompressor, units->second.governor, std::optional(units->second.consumer)})
        if (node && *node)
            // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
            std::ignore = graph.removeNode(*node);
    _units.erase(units);
}

GraphNode LVCaptureDecompressedVideoOutput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    std::lock_guard lock(_mutex);
    auto* units = unitsOfConnection(_units, connection);
    // Pictures enter at the decompressor, the last node that addUnits creates, so a chain that
    // isn't complete gives kNoGraphNode.
    return units && units->decompressor ? *units->decompressor : kNoGraphNode;
}

LVVideoDecompressionRequirement LVCaptureDecompressedVideoOutput::videoDecompressionRequirementForConnection(
    const LVCaptureConnection&)
{
    // An empty dictionary still counts as attributes; only an unset optional asks for the default
    // ones.
    return pixelBufferAttributes() ? LVVideoDecompressionRequirement::DecodedFrames
                                   : LVVideoDecompressionRequirement::DecodedFramesWithDefaultAttributes;
}

std::optional<Dictionary> LVCaptureDecompressedVideoOutput::videoDecompressionAttributesForVideoConnection(
    const LVCaptureConnection&)
{
    // The three getters lock one after another, so the caller must not hold _mutex. The result
    // always has a value, and the frame interval is in it even if nobody has set one.
    auto result = decodedFrameWishes(pixelBufferAttributes(), deinterlacesVideo());
    result.set(LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey, minimumVideoFrameInterval());
    return result;
}

} // namespace lumavex
