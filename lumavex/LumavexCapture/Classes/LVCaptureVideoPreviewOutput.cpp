/*
 * Carries captured video from the graph to image consumers and to a delegate.
 * addOutputUnitsForConnection builds a synchronizer node that feeds a preview node; the preview
 * hands its frames to the connection's render helper, which passes the image to its consumers and
 * then the frame to deliver, for the delegate's background queue. _mutex guards the output's maps,
 * settings and delegate; it is not recursive, so a method that locks it must be entered without
 * it. PreviewOutputAttachment lets an owner such as a view keep one output, move it between
 * sessions and hear when its connections change.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureVideoPreviewOutput.h>
#include <lumavex/Utilities/LVBackgroundQueue.h>
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/render/LVImageConsumerFanOut.h>

#include <algorithm>

namespace lumavex {

// The output and connection are kept as weak references, because the output's map owns this helper
// and a strong reference back would be a cycle that keeps both alive.
LVCaptureVideoPreviewRenderHelper::LVCaptureVideoPreviewRenderHelper(
    const std::shared_ptr<LVCaptureVideoPreviewOutput>& output, const std::shared_ptr<LVCaptureConnection>& connection)
    : _output(output)
    , _connection(connection)
    , _fanOut(std::make_shared<LVImageConsumerFanOut>())
{
}

void LVCaptureVideoPreviewRenderHelper::addImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer)
{
    _fanOut->addImageConsumer(consumer);
}

void LVCaptureVideoPreviewRenderHelper::removeImageConsumer(
    const std::shared_ptr<LVImageConsumer>& consumer, bool flush)
{
    _fanOut->removeImageConsumer(consumer, flush);
}

std::vector<std::shared_ptr<LVImageConsumer>> LVCaptureVideoPreviewRenderHelper::imageConsumers() const
{
    return _fanOut->imageConsumers();
}

// The consumers get the image first, with its host time, and they get it even when the output or
// connection is already gone. Only the delegate's share needs both of them alive.
void LVCaptureVideoPreviewRenderHelper::takeFrame(const TLSampleBuffer& frame, std::uint64_t hostTime)
{
    // A sample without an image has nothing to show, so neither the consumers nor the delegate
    // hear of it.
    if (!frame.imageBuffer)
        return;
    _fanOut->setImageBuffer(frame.imageBuffer, hostTime);
    auto output = _output.lock();
    auto connection = _connection.lock();
    if (output && connection)
        output->deliver(connection, frame);
}

// Host time 0 as the limit puts every later time within the flush, so no waiting image is kept for
// its moment.
void LVCaptureVideoPreviewRenderHelper::flush() { _fanOut->flushImageBuffersAfterHostTime(0); }

LVCaptureVideoPreviewOutput::LVCaptureVideoPreviewOutput() = default;

LVCaptureVideoPreviewOutput::~LVCaptureVideoPreviewOutput() = default;

std::optional<Dictionary> LVCaptureVideoPreviewOutput::pixelBufferAttributes() const
{
    std::lock_guard lock(_mutex);
    return _pixelBufferAttributes;
}

// Stores the attributes, passes them to the preview units that already exist and then tells the
// session. Units made later pick them up in addUnits.
void LVCaptureVideoPreviewOutput::setPixelBufferAttributes(const std::optional<Dictionary>& attributes)
{
    bool requirementChanged;
    {
        std::lock_guard lock(_mutex);
        if (attributes && _pixelBufferAttributes && *attributes == *_pixelBufferAttributes)
            return;
        // Only a step between set and unset alters the answer of
        // videoDecompressionRequirementForConnection. Changing one format for another gives false
        // here, clearing a format gives true, and an empty dictionary still counts as set.
        requirementChanged = bool(attributes) != bool(_pixelBufferAttributes);
        _pixelBufferAttributes = attributes;
        // Cleared attributes must reach the units too, or they would go on converting frames.
        for (auto& [connection, units] : _units)
            if (units.graph)
                logIfFailed(units.graph->setProperty(
                                units.preview, {graph::PixelBufferAttributes}, attributes.value_or(Dictionary())),
                    "setting the preview's output format");
    }
    // This comes after the lock is released, since the methods that report the requirement and the
    // attributes take _mutex themselves and would deadlock if asked from here under it.
    tellSessionOfDecompressionChange(*this, requirementChanged);
}

PixelFormat LVCaptureVideoPreviewOutput::videoPixelFormat() const
{
    static std::once_flag warned;
    std::call_once(warned, [] {
        logLine("*** -[LVCaptureVideoPreviewOutput videoPixelFormat] warning: This method is deprecated. Use "
                "-[LVCaptureVideoPreviewOutput pixelBufferAttributes] instead");
    });
    auto attributes = pixelBufferAttributes();
    // With no attributes this is an empty Value, which is neither an array nor a number and so
    // ends as 0 below.
    auto format = attributes ? (*attributes)[kPXPixelBufferPixelFormatTypeKey] : Value();
    if (format.kind() == Value::Kind::Array)
        return format.arrayValue().empty() ? 0 : PixelFormat(format.arrayValue().back().unsignedValue());
    return format.isNumber() ? PixelFormat(format.unsignedValue()) : 0;
}

void LVCaptureVideoPreviewOutput::setVideoPixelFormat(PixelFormat format)
{
    static std::once_flag warned;
    std::call_once(warned, [] {
        logLine("*** -[LVCaptureVideoPreviewOutput setVideoPixelFormat:] warning: This method is deprecated. Use "
                "-[LVCaptureVideoPreviewOutput setPixelBufferAttributes:] instead");
    });
    // The new dictionary replaces the old one whole, so other keys set earlier are lost. Going
    // from a format to 0 also moves the requirement from DecodedFrames back to NoPreference.
    setPixelBufferAttributes(
        format ? std::optional(Dictionary {{kPXPixelBufferPixelFormatTypeKey, format}}) : std::nullopt);
}

bool LVCaptureVideoPreviewOutput::deinterlacesVideo() const
{
    std::lock_guard lock(_mutex);
    return _deinterlacesVideo;
}

void LVCaptureVideoPreviewOutput::setDeinterlacesVideo(bool deinterlaces)
{
    {
        std::lock_guard lock(_mutex);
        if (deinterlaces == _deinterlacesVideo)
            return;
        _deinterlacesVideo = deinterlaces;
    }
    // The flag is false because the requirement depends on the attributes alone. Deinterlacing
    // reaches the session through videoDecompressionAttributesForVideoConnection instead.
    tellSessionOfDecompressionChange(*this, false);
}

double LVCaptureVideoPreviewOutput::decompressionAccuracy() const
{
    LVWarnOnceOfObsoleteMethod("decompressionAccuracy", className());
    return 0;
}

void LVCaptureVideoPreviewOutput::setDecompressionAccuracy(double)
{
    LVWarnOnceOfObsoleteMethod("setDecompressionAccuracy:", className());
}

// Returns a strong reference, so the delegate stays alive while the caller uses it, or null once
// it has gone.
std::shared_ptr<LVCaptureVideoPreviewOutputDelegate> LVCaptureVideoPreviewOutput::delegate() const
{
    std::lock_guard lock(_mutex);
    return _delegate.lock();
}

void LVCaptureVideoPreviewOutput::setDelegate(const std::shared_ptr<LVCaptureVideoPreviewOutputDelegate>& delegate)
{
    std::lock_guard lock(_mutex);
    _delegate = delegate;
}

// Finds the connection's helper, making it on first use, so consumers can be added before any
// units exist. The method and action words serve only the exception text. It locks _mutex, so
// callers must not hold it, and they use the returned helper after the lock is free.
std::shared_ptr<LVCaptureVideoPreviewRenderHelper> LVCaptureVideoPreviewOutput::renderHelperForConnection(
    const Connection& connection, std::string_view method, std::string_view action)
{
    std::lock_guard lock(_mutex);
    // Checked before the map is touched, so a connection of another output raises without leaving
    // an empty entry behind.
    if (!_connections.contains(connection))
        throw ZKException(ZKInvalidArgumentException,
            formatString("*** -[%@ %@] - Could not %@ for a connection because the connection %@ is not owned by the "
                         "receiver.",
                className(), method, action, connection->description()));
    auto& helper = _renderHelpers[connection];
    // shared_from_this needs the output to be owned by a shared_ptr; on one built on the stack it
    // would throw.
    if (!helper)
        helper = std::make_shared<LVCaptureVideoPreviewRenderHelper>(
            std::static_pointer_cast<LVCaptureVideoPreviewOutput>(shared_from_this()), connection);
    return helper;
}

void LVCaptureVideoPreviewOutput::addImageConsumer(
    const std::shared_ptr<LVImageConsumer>& consumer, const std::shared_ptr<LVCaptureConnection>& connection)
{
    // A null connection is ignored here and in removeImageConsumer, and gives an empty list in
    // imageConsumersForConnection; none of them raises for it.
    if (connection)
        renderHelperForConnection(connection, "addImageConsumer:forConnection:", "add image consumer")
            ->addImageConsumer(consumer);
}

void LVCaptureVideoPreviewOutput::removeImageConsumer(const std::shared_ptr<LVImageConsumer>& consumer,
    const std::shared_ptr<LVCaptureConnection>& connection, bool flush)
{
    if (connection)
        renderHelperForConnection(connection, "removeImageConsumer:forConnection:flush:", "remove image consumer")
            ->removeImageConsumer(consumer, flush);
}

std::vector<std::shared_ptr<LVImageConsumer>> LVCaptureVideoPreviewOutput::imageConsumersForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection)
{
    if (!connection)
        return {};
    return renderHelperForConnection(connection, "imageConsumersForConnection:", "get image consumers")
        ->imageConsumers();
}

void LVCaptureVideoPreviewOutput::outputVideoFrame(const std::shared_ptr<PXImageBuffer>& frame,
    const std::shared_ptr<LVSampleBuffer>& sampleBuffer, const std::shared_ptr<LVCaptureConnection>& connection)
{
    // The strong reference keeps the delegate alive through the callback. No lock is held
    // meanwhile, so the delegate may call the output's getters and setters.
    if (auto held = delegate(); held && held->didOutputVideoFrame)
        held->didOutputVideoFrame(*this, frame, sampleBuffer, connection);
}

// Hands a frame to the delegate's queue. The queue exists once addUnits has run for some
// connection, and without a delegate no work is queued at all.
void LVCaptureVideoPreviewOutput::deliver(const Connection& connection, const TLSampleBuffer& frame)
{
    std::shared_ptr<LVBackgroundQueue> queue;
    {
        std::lock_guard lock(_mutex);
        queue = _queue;
    }
    // delegate() takes _mutex again, which is why the queue was copied in a block of its own.
    if (!queue || !delegate())
        return;
    // The queued work holds the output strongly, so it outlives a frame still waiting. The
    // delegate is looked up again when the work runs, so one cleared in the meantime is not
    // called.
    auto output = std::static_pointer_cast<LVCaptureVideoPreviewOutput>(shared_from_this());
    // A frame that is still waiting when the next one comes is dropped without a word.
    deliverOnQueue(*queue, frame, [output, image = frame.imageBuffer, connection](auto& sampleBuffer) {
        output->outputVideoFrame(image, sampleBuffer, connection);
    });
}

bool LVCaptureVideoPreviewOutput::_isPreviewRunning() const
{
    std::lock_guard lock(_mutex);
    return _previewRunning;
}

void LVCaptureVideoPreviewOutput::setPreviewRunning(bool running)
{
    // Declared before the lock, so it is destroyed after the mutex is free. LVCaptureView's
    // observer reads _isPreviewRunning, which takes the same mutex, and would block if it were
    // told on this thread with the lock still held.
    ChangingKey change(*this, "_isPreviewRunning");
    std::lock_guard lock(_mutex);
    _previewRunning = running;
}

void LVCaptureVideoPreviewOutput::graphWillStartForSession(LVCaptureSession&) { setPreviewRunning(true); }

void LVCaptureVideoPreviewOutput::graphWillStopForSession(LVCaptureSession&, const std::shared_ptr<ZKError>&)
{
    setPreviewRunning(false);
}

std::vector<std::string> LVCaptureVideoPreviewOutput::connectionMediaTypes() const
{
    return {std::string(LVMediaTypeVideo)};
}

void LVCaptureVideoPreviewOutput::removeConnection(const std::shared_ptr<LVCaptureConnection>& connection)
{
    // One lock covers both steps, so renderHelperForConnection cannot slip in between and make a
    // new helper for a connection that is leaving.
    std::lock_guard lock(_mutex);
    _renderHelpers.erase(connection);
    LVCaptureListedOutput::removeConnection(connection);
}

// Builds the graph units for one connection, or none: when a step fails, what was already added is
// taken out again and the status is wrapped in an error. A connection that is not the output's own
// raises instead of returning false.
bool LVCaptureVideoPreviewOutput::addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection,
    CaptureGraph& graph, LVCaptureSession& session, std::shared_ptr<ZKError>* error)
{
    // Cleared first, so that a caller's old error does not survive a success.
    if (error)
        error->reset();
    (void)renderHelperForConnection(
        connection, "addOutputUnitsForConnection:toGraph:ofCaptureSession:error:", "add units");
    if (auto status = addUnits(connection, graph)) {
        removeOutputUnitsForConnection(connection, graph, session);
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    return true;
}

// Adds and joins the two nodes with _mutex held throughout. An early return leaves a half-built
// entry in _units, which the caller must clear with removeOutputUnitsForConnection.
Errstat LVCaptureVideoPreviewOutput::addUnits(const Connection& connection, CaptureGraph& graph)
{
    std::lock_guard lock(_mutex);
    // The entry is made before any node, so that a later failure still finds here what has to be
    // removed.
    auto& units = _units[connection];
    units.graph = &graph;
    if (auto status = graph.addNode(graph::VideoPreview, graph::VideoPreviewUnit, units.preview))
        return status;
    // One queue serves all connections and stays when their units are removed, so a later graph
    // uses it again.
    if (!_queue) {
        _queue = std::make_shared<LVBackgroundQueue>();
        _queue->setQueueLimit(1);
    }
    // The preview's frames go straight to the connection's consumers; a failure here leaves the
    // preview dark but the rest of the session running.
    logIfFailed(graph.setProperty(units.preview, {graph::PreviewVisualContext}, Value(_renderHelpers.at(connection))),
        "attaching the preview");
    // Attributes set before this connection had units are applied here; later changes come through
    // setPixelBufferAttributes.
    if (_pixelBufferAttributes)
        if (auto status = graph.setProperty(units.preview, {graph::PixelBufferAttributes}, *_pixelBufferAttributes))
            return status;
    if (auto status = graph.setProperty(units.preview, {graph::WantsRenderNotifications}, Value(true)))
        return status;
    auto preview = units.preview;
    // The subscription lives in the units, so the logging ends when they are removed.
    units.renderErrors = logRenderErrors(graph, preview,
        "*** LVCaptureVideoPreviewOutput warning: Output received the following error while decompressing video: "
        "%@. Make sure that the pixel buffer attributes of all outputs are valid.");
    GraphNode synchronizer = 0;
    if (auto status = graph.addNode(graph::PreviewVideoSynchronizer, graph::VideoSynchronizerUnit, synchronizer))
        return status;
    // Stored only after the node was added. Until then the optional is empty, so removal skips it
    // and connectionGraphNodeForConnection answers kNoGraphNode.
    units.synchronizer = synchronizer;
    CaptureGraph::NodeInfo info;
    if (auto status = graph.getNodeInfo(preview, info))
        return status;
    // The preview keeps its own time, so that a late screen never holds up the recording.
    if (auto status = graph.setProperty(synchronizer, {graph::ClockProvider}, Value(info.unit)))
        return status;
    if (auto status = graph.setProperty(synchronizer, {graph::SynchronizerGroup}, Value(1)))
        return status;
    // The synchronizer stands in front of the preview, so it is the node that
    // connectionGraphNodeForConnection gives out for the connection's frames to enter.
    return graph.connectNodeInput(synchronizer, 0, preview, 0);
}

void LVCaptureVideoPreviewOutput::removeOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession&)
{
    std::lock_guard lock(_mutex);
    auto units = _units.find(connection);
    // No entry means that nothing was added or that it is already removed, so a repeated call does
    // nothing.
    if (units == _units.end())
        return;
    // The error subscription goes before the node that it was made for.
    units->second.renderErrors.reset();
    if (units->second.preview)
        // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
        std::ignore = graph.removeNode(units->second.preview);
    if (units->second.synchronizer)
        // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
        std::ignore = graph.removeNode(*units->second.synchronizer);
    // The entry holds a raw graph pointer that setPixelBufferAttributes uses, so it must be erased
    // before the graph is destroyed.
    _units.erase(units);
}

GraphNode LVCaptureVideoPreviewOutput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    std::lock_guard lock(_mutex);
    auto* units = unitsOfConnection(_units, connection);
    return units && units->synchronizer ? *units->synchronizer : kNoGraphNode;
}

LVVideoDecompressionRequirement LVCaptureVideoPreviewOutput::videoDecompressionRequirementForConnection(
    const LVCaptureConnection&)
{
    return pixelBufferAttributes() ? LVVideoDecompressionRequirement::DecodedFrames
                                   : LVVideoDecompressionRequirement::NoPreference;
}

std::optional<Dictionary> LVCaptureVideoPreviewOutput::videoDecompressionAttributesForVideoConnection(
    const LVCaptureConnection&)
{
    // Both getters lock for themselves, so this must not be called with _mutex held.
    auto result = decodedFrameWishes(pixelBufferAttributes(), deinterlacesVideo());
    return result;
}

const KeyTable& LVCaptureVideoPreviewOutput::keyTable() const
{
    // Built once and chained to the base table. The key must stay the same text that
    // setPreviewRunning gives to ChangingKey and that observers ask for.
    static const KeyTable table(&LVCaptureOutput::keyTable(),
        {
            key("_isPreviewRunning", &LVCaptureVideoPreviewOutput::_isPreviewRunning),
        });
    return table;
}

// Only stores its arguments, so an owner may pass itself while still under construction. The owner
// is kept as a plain reference and must outlive the attachment, as it does when the attachment is
// its member.
PreviewOutputAttachment::PreviewOutputAttachment(ZKObject& owner, std::function<void()> connectionsChanged)
    : _owner(owner)
    , _connectionsChanged(std::move(connectionsChanged))
{
}

PreviewOutputAttachment::~PreviewOutputAttachment()
{
    // Dropped first, because removing the output changes its connections, and the observer would
    // then call into an owner that is being destroyed.
    _connectionsObservation.reset();
    // An exception that left a destructor would end the program, so it is caught here.
    if (_session && _output)
        runCatching([&] { _session->removeOutput(_output); });
}

// Moves the output from the old session to the new one. The output is made with the first session
// and kept for later ones, so madeOutput runs once in the attachment's life.
void PreviewOutputAttachment::setSession(const std::shared_ptr<LVCaptureSession>& session,
    const std::function<void(LVCaptureVideoPreviewOutput&)>& madeOutput)
{
    if (session == _session)
        return;
    // The output may have been taken out of the old session directly, so it is removed only while
    // the session still lists it.
    if (_session && _output
        && std::ranges::count(_session->outputs(), std::static_pointer_cast<LVCaptureOutput>(_output)))
        _session->removeOutput(_output);
    _session = session;
    if (!session)
        return;
    if (!_output) {
        _output = std::make_shared<LVCaptureVideoPreviewOutput>();
        // The owner is held for the call, and with it this attachment.
        _connectionsObservation = _output->observe("connections", {}, weakly(&_owner, [this](ZKObject&) {
            _availableConnections = _output->connections();
            _connectionsChanged();
        }));
        // Runs before the output joins the session, so observers that the owner adds here are in
        // place when its state first changes.
        if (madeOutput)
            madeOutput(*_output);
    }
    session->addOutput(_output);
    // Read again here besides the observer, so _connectionsChanged can run more than once for one
    // change and has to bear repeats. LVCaptureView does, as it returns early for an unchanged
    // connection.
    _availableConnections = _output->connections();
    _connectionsChanged();
}

// With A and B available, a shown B stays, a shown C that has gone gives way to A, and an empty
// list gives null.
std::shared_ptr<LVCaptureConnection> PreviewOutputAttachment::connectionToShow(
    const std::shared_ptr<LVCaptureConnection>& shown) const
{
    if (shown && std::ranges::count(_availableConnections, shown))
        return shown;
    return _availableConnections.empty() ? nullptr : _availableConnections.front();
}

void PreviewOutputAttachment::requireAvailable(const std::shared_ptr<LVCaptureConnection>& connection) const
{
    // Null passes, since showing no connection is allowed.
    if (connection && !std::ranges::count(_availableConnections, connection))
        throw ZKException(ZKInvalidArgumentException,
            formatString(
                "Cannot set video preview connection description for %@ because connection %@ is not available.",
                _owner.description(), connection->description()));
}

} // namespace lumavex
