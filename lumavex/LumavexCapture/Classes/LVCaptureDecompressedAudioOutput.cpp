/*
 * Builds a converter and a consumer in the capture graph for a connection and passes the sound
 * that comes out on to the delegate. Options are stored by connection and pushed to the converter
 * when it exists, so they may be set before or after addUnits has run. The consumer's callback
 * leads to render, which puts the buffer on a background queue that the connections share, and
 * from there it reaches outputAudioSampleBuffer. One non-recursive mutex guards the maps, the
 * queue pointer and the delegate, so a method must let go of it before it calls another one that
 * locks.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureDecompressedAudioOutput.h>
#include <lumavex/Utilities/LVBackgroundQueue.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKException.h>

#include <algorithm>

namespace lumavex {

LVCaptureDecompressedAudioOutput::LVCaptureDecompressedAudioOutput() = default;

LVCaptureDecompressedAudioOutput::~LVCaptureDecompressedAudioOutput()
{
    // Connections are held by shared pointers and may outlive this output, so they are told here
    // that they have no owner any more.
    for (auto& connection : _connections.list())
        connection->setOwner(nullptr);
}

std::shared_ptr<LVAudioCompressionOptions> LVCaptureDecompressedAudioOutput::compressionOptionsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection) const
{
    std::lock_guard lock(_mutex);
    auto found = _compressionOptions.find(connection);
    // Null stands for a connection without options as well as for an unknown one;
    // applyCompressionOptions then falls back to float samples.
    return found == _compressionOptions.end() ? nullptr : found->second;
}

void LVCaptureDecompressedAudioOutput::setCompressionOptions(
    const std::shared_ptr<LVCompressionOptions>& options, const std::shared_ptr<LVCaptureConnection>& connection)
{
    {
        // This scope ends before applyCompressionOptions is called, because that method takes the
        // same mutex. An exception leaves the stored options as they were.
        std::lock_guard lock(_mutex);
        if (!connection || !_connections.contains(connection))
            throw ZKException(ZKInvalidArgumentException,
                formatString("*** -[LVCaptureDecompressedAudioOutput setCompressionOptions:forConnection:] Could not "
                             "set compression options for a connection because the connection %@ is not owned by the "
                             "receiver.",
                    connection ? connection->description() : std::string("nil")));
        auto audio = std::dynamic_pointer_cast<LVAudioCompressionOptions>(options);
        // Null options are valid and pass this check. Options of another class make the cast give
        // null while options itself isn't null, and so they are refused.
        if (options && (!audio || options->mediaType() != LVMediaTypeSound))
            throw ZKException(ZKInvalidArgumentException,
                "*** -[LVCaptureDecompressedAudioOutput setCompressionOptions:forConnection:] Compression options "
                "must be for audio media");
        // Null options erase the entry, which brings the float default back.
        if (audio)
            _compressionOptions[connection] = audio;
        else
            _compressionOptions.erase(connection);
    }
    applyCompressionOptions(connection);
}

void LVCaptureDecompressedAudioOutput::applyCompressionOptions(const Connection& connection)
{
    // Fetched before the lock below, because the getter locks _mutex itself.
    auto options = compressionOptionsForConnection(connection);
    std::lock_guard lock(_mutex);
    auto units = _units.find(connection);
    // Without a converter the options simply stay stored; addUnits calls this method again once it
    // has recorded the node.
    if (units == _units.end() || !units->second.converter || !units->second.graph)
        return;
    Dictionary format;
    if (options) {
        format = makeAudioFormatOptions(options->audioStreamBasicDescription(),
            options->channelLayout().value_or(Data {}), options->magicCookie().value_or(Data {}));
    } else {
        // Float samples, one buffer a channel, at whatever rate and in however many channels come.
        AudioStreamBasicDescription floats;
        floats.mFormatID = fourCC("lpcm");
        // 0x29 is 0x01 + 0x08 + 0x20 in Core Audio's linear PCM flags: float, packed and
        // non-interleaved.
        floats.mFormatFlags = 0x29;
        floats.mBitsPerChannel = 32;
        format = makeAudioFormatOptions(floats);
    }
    // A refused format is logged and not passed on, so setCompressionOptions returns normally even
    // then.
    logIfFailed(units->second.graph->setProperty(
                    *units->second.converter, {graph::OutputFormatOptions, kGraphOutputScope, 0}, format),
        "setting the sound's output format");
}

std::shared_ptr<LVCaptureDecompressedAudioOutputDelegate> LVCaptureDecompressedAudioOutput::delegate() const
{
    std::lock_guard lock(_mutex);
    return _delegate.lock();
}

void LVCaptureDecompressedAudioOutput::setDelegate(
    const std::shared_ptr<LVCaptureDecompressedAudioOutputDelegate>& delegate)
{
    std::lock_guard lock(_mutex);
    _delegate = delegate;
}

void LVCaptureDecompressedAudioOutput::outputAudioSampleBuffer(
    const std::shared_ptr<LVSampleBuffer>& sampleBuffer, const std::shared_ptr<LVCaptureConnection>& connection)
{
    // The strong pointer keeps the delegate alive through the call. The mutex is free again by
    // now, so the delegate may call this output's getters and setters.
    if (auto held = delegate(); held && held->didOutputAudioSampleBuffer)
        held->didOutputAudioSampleBuffer(*this, sampleBuffer, connection);
}

std::vector<std::string> LVCaptureDecompressedAudioOutput::connectionMediaTypes() const
{
    return {std::string(LVMediaTypeSound)};
}

void LVCaptureDecompressedAudioOutput::removeConnection(const std::shared_ptr<LVCaptureConnection>& connection)
{
    std::lock_guard lock(_mutex);
    // Runs under _mutex, so nothing reached from here may call a method of this class that locks
    // it. The graph's units are left to removeOutputUnitsForConnection.
    LVCaptureListedOutput::removeConnection(connection);
    _compressionOptions.erase(connection);
}

void LVCaptureDecompressedAudioOutput::render(const Connection& connection, const TLSampleBuffer& buffer)
{
    std::shared_ptr<LVBackgroundQueue> queue;
    {
        std::lock_guard lock(_mutex);
        // The pointer is copied so that the mutex isn't held during delivery. The queue doesn't
        // exist until addUnits has got as far as the consumer.
        queue = _queue;
    }
    if (!queue)
        return;
    // The closure holds strong pointers to the output and the connection, so both live until the
    // queued buffer is done with. shared_from_this requires that the output itself is owned by a
    // shared pointer.
    auto output = std::static_pointer_cast<LVCaptureDecompressedAudioOutput>(shared_from_this());
    deliverOnQueue(*queue, buffer,
        [output, connection](auto& sampleBuffer) { output->outputAudioSampleBuffer(sampleBuffer, connection); });
}

bool LVCaptureDecompressedAudioOutput::addOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession& session,
    std::shared_ptr<ZKError>* error)
{
    // If addUnits fails halfway, the second function clears up. That works on an unfinished entry
    // because a node is recorded as soon as it has been added, and absent ones are skipped.
    return addUnitsOrUndo([&] { return addUnits(connection, graph); },
        [&] { removeOutputUnitsForConnection(connection, graph, session); }, error);
}

Errstat LVCaptureDecompressedAudioOutput::addUnits(const Connection& connection, CaptureGraph& graph)
{
    {
        // The lock is taken in two stretches, since applyCompressionOptions between them locks for
        // itself and finds the converter through _units. The graph and the converter must
        // therefore be recorded first.
        std::lock_guard lock(_mutex);
        auto& units = _units[connection];
        units.graph = &graph;
        GraphNode converter = 0;
        if (auto status = graph.addNode(graph::OutputAudioConverter, graph::AudioConverterUnit, converter))
            return status;
        units.converter = converter;
    }
    applyCompressionOptions(connection);
    std::lock_guard lock(_mutex);
    auto& units = _units[connection];
    GraphNode consumer = 0;
    if (auto status = graph.addNode(graph::AudioConsumer, graph::ConsumerUnit, consumer))
        return status;
    units.consumer = consumer;
    if (auto status = graph.connectNodeInput(*units.converter, 0, consumer, 0))
        return status;
    // Created for the first connection and kept for later ones. Unlike the video output, this one
    // sets no queue limit.
    if (!_queue)
        _queue = std::make_shared<LVBackgroundQueue>();
    // The callbacks reach the connection through this weak pointer, which doesn't keep it alive by
    // itself.
    units.delivery = std::make_shared<std::weak_ptr<LVCaptureConnection>>(connection);
    auto callbacks = consumerCallbacks(weakly(this, &LVCaptureDecompressedAudioOutput::render), units.delivery);
    // Set last, when the queue exists and the converter already feeds the consumer, so that render
    // finds what it needs.
    return graph.setProperty(consumer, {graph::ConsumerCallbacks}, Value(callbacks));
}

void LVCaptureDecompressedAudioOutput::removeOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession&)
{
    std::lock_guard lock(_mutex);
    // A connection without units is ignored, so a second call does no harm.
    auto units = _units.find(connection);
    if (units == _units.end())
        return;
    for (auto node : {units->second.converter, units->second.consumer})
        if (node)
            // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
            std::ignore = graph.removeNode(*node);
    _units.erase(units);
}

GraphNode LVCaptureDecompressedAudioOutput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    std::lock_guard lock(_mutex);
    auto* units = unitsOfConnection(_units, connection);
    // The converter is the head of the chain, the node that nothing in this class feeds. Before it
    // has been added the answer is kNoGraphNode.
    return units && units->converter ? *units->converter : kNoGraphNode;
}

} // namespace lumavex
