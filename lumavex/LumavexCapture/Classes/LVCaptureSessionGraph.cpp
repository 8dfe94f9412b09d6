// How a capture session turns its inputs, outputs and connections into a running graph.

#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/media/AudioFormat.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/media/TLTime.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

namespace {

// Positions in the node list that supportUnits keeps for a video input connection. The first two
// are there for every video input, and the last three come together when an output wants decoded
// frames, so a list of 2 has no decoder and a list of 5 has all of it. Sound and generic lists
// have an order of their own.
enum SupportUnit : std::size_t {
    Synchronizer = 0,
    NativeFanOut = 1,
    Decompressor = 2,
    Governor = 3,
    DecodedFanOut = 4
};

std::shared_ptr<ZKError> unknownError() { return lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorUnknown); }

// Either key alone is enough: attributes with just a width already make configureDecompressor set
// GivesSize to 1.
bool givesSize(const Dictionary& pixelBufferAttributes)
{
    return pixelBufferAttributes.contains(kPXPixelBufferWidthKey)
        || pixelBufferAttributes.contains(kPXPixelBufferHeightKey);
}

template <class T>
bool contains(const std::vector<T>& elements, const T& element)
{
    return std::ranges::find(elements, element) != elements.end();
}

} // namespace

void LVCaptureSession::postRuntimeError(const std::shared_ptr<ZKError>& error)
{
    ZKNotificationCenter::defaultCenter().postNotificationName(
        LVCaptureSessionRuntimeErrorNotification, shared(this), {{LVCaptureSessionErrorKey, error}});
}

// Does nothing without a _state, so it may be called when no graph was built. _buildAndRunGraph
// calls it with _mutex already held, so the mutex must let one thread take it twice.
void LVCaptureSession::stopAndTearDownGraph()
{
    std::lock_guard lock(_mutex);
    if (!_state)
        return;
    auto graph = _state->graph;
    if (graph->isInitialized()) {
        bool mayUninitialize = true;
        // Outputs and inputs hear of the stop, with its reason, before the graph stops and while
        // their units are still in it.
        if (graph->isRunning()) {
            auto error = _stopError();
            for (auto& output : _outputs)
                output->graphWillStopForSession(*this, error);
            for (auto& input : _inputs)
                input->graphWillStopForSession(*this, error);
            // A graph that refuses to stop is not uninitialized, yet its nodes are still removed
            // further down.
            mayUninitialize = graph->stop() == 0;
            // A stop for a configuration change is not reported as a runtime error. The
            // notification carries the session as its sender, so shared(this) must also yield one.
            if (error->code() != LVErrorSessionConfigurationChanged && shared(this))
                postRuntimeError(error);
        }
        if (mayUninitialize)
            // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
            std::ignore = graph->uninitialize();
    }
    // std::exchange empties _activeConnections before the loop starts, so code called from the
    // loop no longer finds these connections listed. Each one lets go of the graph and the mixer
    // before its owner takes its units out.
    for (auto& connection : std::exchange(_activeConnections, {})) {
        connection->setGraph(nullptr, 0, 0, 0);
        if (connection->mediaType() == LVMediaTypeSound)
            connection->detachFromAudioMixerNode();
        auto owner = connection->owner();
        if (auto input = std::dynamic_pointer_cast<LVCaptureInput>(owner))
            input->removeInputUnitsForConnection(connection, *graph, *this);
        else if (auto output = std::dynamic_pointer_cast<LVCaptureOutput>(owner))
            output->removeOutputUnitsForConnection(connection, *graph, *this);
    }
    // The listeners watch the decompressor nodes, so they go before those nodes do.
    _state->decompressorListeners.clear();
    // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
    std::ignore = graph->removeAllNodes();
    // An empty _state is what lets _buildAndRunGraph build again.
    _state.reset();
}

// Works from the parts to the whole: units for inputs and outputs, then the settings that depend
// on all inputs together, then the notices that the graph will start, then the start. It returns
// nothing, so a failure reaches the outside as a runtime error notification.
void LVCaptureSession::_buildAndRunGraph()
{
    std::unique_lock lock(_mutex);
    if (!_running || _state)
        return;
    auto graph = makeCaptureGraph();
    if (!graph) {
        // Give up this hold on the lock first, so that an observer called from the post does not
        // run under it.
        lock.unlock();
        postRuntimeError(lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorInvalidInputsOrOutputs));
        return;
    }
    _state = std::make_unique<BuildState>();
    _state->graph = graph;

    std::shared_ptr<ZKError> error;
    // A build that fails part way can leave active connections and nodes behind. The teardown
    // clears both and resets _state, so a later call can try again.
    if (!buildGraphUnitsForConnections(&error)) {
        stopAndTearDownGraph();
        lock.unlock();
        postRuntimeError(error ? error : unknownError());
        return;
    }
    // Nothing was joined up, so there is nothing to start. _state stays set, and further calls
    // return at the guard above until a teardown resets it.
    if (_activeConnections.empty())
        return;
    // Both steps need the support units of all inputs: the first picks among the synchronizers,
    // the second looks for the highest sound rate.
    setupMasterSynchronizers();
    configureAudioDecoderConverters();
    for (auto& output : _outputs)
        output->graphWillStartForSession(*this);
    for (auto& input : _inputs)
        input->graphWillStartForSession(*this);
    // After a failed start _state is kept, so the built graph stays until a teardown.
    // _recordedStopError is not reset on this path either.
    if (auto reported = startGraph(*graph)) {
        lock.unlock();
        postRuntimeError(reported);
        return;
    }
    _recordedStopError.reset();
}

// Inputs go first, because an output connection attaches to a fan-out made on the input side and
// is skipped if that is not there. An owner with a notReadyError is passed over without failing
// the build. The first real failure ends it and leaves the cleaning up to the caller.
bool LVCaptureSession::buildGraphUnitsForConnections(std::shared_ptr<ZKError>* error)
{
    for (auto& input : _inputs) {
        if (input->notReadyError())
            continue;
        for (auto& connection : input->connections()) {
            if (connection->isEnabled() && !buildGraphUnitsForInputConnection(connection, error))
                return false;
        }
    }
    for (auto& output : _outputs) {
        if (output->notReadyError())
            continue;
        for (auto& connection : output->connections()) {
            if (connection->isEnabled() && !buildGraphUnitsForOutputConnection(connection, error))
                return false;
        }
    }
    return true;
}

// Returns null on success. On failure, a stop error that was already recorded wins over one made
// from the bare status.
std::shared_ptr<ZKError> LVCaptureSession::startGraph(CaptureGraph& graph)
{
    auto failure = [&](Errstat status) {
        return _recordedStopError ? _recordedStopError : lv_localizedUnknownErrorWithUnderlyingErrstat(status);
    };
    if (auto status = graph.initialize())
        return failure(status);
    // The graph is initialized by now, so a failed start has to undo that before reporting.
    if (auto status = graph.start()) {
        // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
        std::ignore = graph.uninitialize();
        return failure(status);
    }
    return nullptr;
}

// All sound inputs meet in one mixer, so for sound the answer is every connection fed by the
// mixer, whichever input is asked about. For other media each output connection maps to one input
// connection, while an input may feed several outputs.
std::vector<LVCaptureSession::Connection> LVCaptureSession::outputConnectionsFedBy(
    const Connection& inputConnection) const
{
    std::vector<Connection> fed;
    if (inputConnection->mediaType() == LVMediaTypeSound) {
        for (auto& [output, connection] : _outputToMixerConnections)
            fed.push_back(connection);
    } else {
        for (auto& [outputConnection, fedBy] : _outputToInputConnections)
            if (fedBy == inputConnection)
                fed.push_back(outputConnection);
    }
    return fed;
}

bool LVCaptureSession::buildGraphUnitsForInputConnection(const Connection& connection, std::shared_ptr<ZKError>* error)
{
    auto fed = outputConnectionsFedBy(connection);
    // An input that no enabled connection listens to gets no units, and that counts as success.
    // none_of is also true for an empty list, which covers an input with no outputs at all.
    if (std::ranges::none_of(fed, [](const Connection& c) { return c->isEnabled(); }))
        return true;
    auto input = std::dynamic_pointer_cast<LVCaptureInput>(connection->owner());
    auto& graph = _state->graph;
    if (!input || !input->addInputUnitsForConnection(connection, *graph, *this, error)) {
        // The caller may pass no error pointer, and a callee may fail without filling one in. This
        // makes sure that a caller who asked gets an error.
        if (error && !*error)
            *error = unknownError();
        return false;
    }
    // The input connection sits on the output side of the input's own unit, the same node and
    // output number from which the support units draw their data.
    connection->setGraph(graph, input->connectionGraphNodeForConnection(*connection),
        input->connectionUnitOutputNumberForConnection(*connection), kGraphOutputScope);
    auto& mediaType = connection->mediaType();
    auto status = mediaType == LVMediaTypeVideo ? buildSupportUnitsForVideoInputConnection(connection, *input)
        : mediaType == LVMediaTypeSound         ? buildSupportUnitsForAudioInputConnection(connection, *input)
                                                : buildSupportUnitsForGenericInputConnection(connection, *input);
    if (status) {
        // The input's units are in the graph but the connection never became active: give them
        // back now, or the input would count them into the next graph.
        connection->setGraph(nullptr, 0, 0, 0);
        input->removeInputUnitsForConnection(connection, *graph, *this);
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    // Listed only when complete, because buildGraphUnitsForOutputConnection takes a listed input
    // connection to mean that its support units exist.
    _activeConnections.push_back(connection);
    return true;
}

bool LVCaptureSession::buildGraphUnitsForOutputConnection(const Connection& connection, std::shared_ptr<ZKError>* error)
{
    // Returning true in this block means that there is nothing to attach to, not that units were
    // added. Sound needs the mixer's fan-out, which the first sound input makes; other media need
    // their paired input connection to be active.
    if (connection->mediaType() == LVMediaTypeSound) {
        if (!_state->mixerFanOut)
            return true;
    } else {
        auto fedBy = _outputToInputConnections.find(connection);
        if (fedBy == _outputToInputConnections.end() || !contains(_activeConnections, fedBy->second))
            return true;
    }
    auto output = std::dynamic_pointer_cast<LVCaptureOutput>(connection->owner());
    auto& graph = _state->graph;
    if (!output || !output->addOutputUnitsForConnection(connection, *graph, *this, error)) {
        if (error && !*error)
            *error = unknownError();
        return false;
    }
    // The output's units are already in the graph when the link fails. The teardown asks owners to
    // remove units just for connections in _activeConnections, and this one isn't listed yet, so
    // its units are given back here.
    if (!connectGraphUnitsForOutputConnection(connection, *output, error)) {
        connection->setGraph(nullptr, 0, 0, 0);
        if (connection->mediaType() == LVMediaTypeSound)
            connection->detachFromAudioMixerNode();
        output->removeOutputUnitsForConnection(connection, *graph, *this);
        if (error && !*error)
            *error = unknownError();
        return false;
    }
    _activeConnections.push_back(connection);
    return true;
}

// Leads the input through a synchronizer to the native fan-out. If an output wants decoded frames,
// one branch goes on through decompressor, governor and decoded fan-out, so native and decoded
// outputs can share one input. A nonzero status ends the work at once and leaves the nodes added
// so far to the teardown.
Errstat LVCaptureSession::buildSupportUnitsForVideoInputConnection(const Connection& connection, LVCaptureInput& input)
{
    auto& graph = *_state->graph;
    bool wantsNative = false;
    auto options = resolvedDecompressionOptionsForInputConnection(connection, &wantsNative);
    std::vector<GraphNode> nodes(2);
    GraphNode& synchronizer = nodes[Synchronizer];
    if (auto status = graph.addNode(graph::VideoSynchronizer, graph::VideoSynchronizerUnit, synchronizer))
        return status;
    // The clock is a unit chosen by the input. setupMasterSynchronizers later compares these units
    // to find synchronizers that share one.
    CaptureGraph::NodeInfo clock;
    if (auto status = graph.getNodeInfo(input.clockProviderNodeForConnection(*connection), clock))
        return status;
    if (auto status = graph.setProperty(synchronizer, {graph::ClockProvider}, Value(clock.unit)))
        return status;
    // The last video synchronizer keeps time until a sound one claims it.
    if (!_state->masterSynchronizerSet)
        _state->candidateMasterSynchronizer = synchronizer;
    // Master starts at 0 even for the candidate, and setupMasterSynchronizers raises it once all
    // inputs are known. That method looks for further masters in group 0, so the group set here
    // matters to it.
    for (auto [property, value] :
        {std::pair {graph::Master, 0}, {graph::SynchronizerGroup, 0}, {graph::VideoSynchronizerMode, 1}})
        if (auto status = graph.setProperty(synchronizer, {property}, Value(value)))
            return status;
    if (auto status = graph.connectNodeInput(input.connectionGraphNodeForConnection(*connection),
            input.connectionUnitOutputNumberForConnection(*connection), synchronizer, 0))
        return status;
    if (auto status = graph.addNode(graph::NativeVideoFanOut, graph::FanOutUnit, nodes[NativeFanOut]))
        return status;
    if (auto status = graph.connectNodeInput(synchronizer, 0, nodes[NativeFanOut], 0))
        return status;
    if (options) {
        // Growing the vector may move its elements, so `synchronizer`, a reference into it, must
        // not be used from here on. The nodes are reached by index instead.
        nodes.resize(5);
        if (auto status = graph.addNode(graph::VideoDecompressor, graph::DecompressorUnit, nodes[Decompressor]))
            return status;
        if (auto status = graph.addNode(graph::FrameRateGovernor, graph::GovernorUnit, nodes[Governor]))
            return status;
        if (auto status = configureDecompressor(nodes[Decompressor], nodes[Governor], *options))
            return status;
        // The decoder's errors don't stop capture, but someone configuring outputs wants to see them.
        _state->decompressorListeners.push_back(logRenderErrors(graph, nodes[Decompressor],
            "*** LVCaptureSession warning: Session received the following error while decompressing video: %@. "
            "Make sure that the formats of all video outputs are properly configured."));
        // The decompressor is one more branch of the native fan-out. Nobody needs its branch
        // number, hence the null pointer.
        if (auto status = graph.connectNodeToFanOut(nodes[Decompressor], 0, nodes[NativeFanOut], nullptr))
            return status;
        if (auto status = graph.connectNodeInput(nodes[Decompressor], 0, nodes[Governor], 0))
            return status;
        if (auto status = graph.addNode(graph::DecodedVideoFanOut, graph::FanOutUnit, nodes[DecodedFanOut]))
            return status;
        if (auto status = graph.connectNodeInput(nodes[Governor], 0, nodes[DecodedFanOut], 0))
            return status;
    }
    // Stored only when the whole chain stands, so the size of a list found here tells whether the
    // decoder nodes can be used.
    _state->supportUnits[connection] = nodes;
    // A single output that wants native frames is enough to withhold the options from the input,
    // even when others want decoded ones. Those are still served by the decompressor in the graph.
    input.sessionWillUseOutputDecompressionOptions(wantsNative ? nullptr : options, *connection);
    return 0;
}

// Serves both the first build and later changes to a graph already built. The decompression
// properties and pixel buffer attributes must be accepted, while a refused size, upscaling or
// frame interval is just logged and the result is still 0.
Errstat LVCaptureSession::configureDecompressor(
    GraphNode decompressor, GraphNode governor, const LVResolvedDecompressionOptions& options)
{
    auto& graph = *_state->graph;
    if (auto status
        = graph.setProperty(decompressor, {graph::DecompressionProperties}, options.cxDecompressionProperties()))
        return status;
    auto attributes = options.pixelBufferAttributes();
    if (auto status = graph.setProperty(decompressor, {graph::PixelBufferAttributes}, attributes))
        return status;
    logIfFailed(graph.setProperty(decompressor, {graph::GivesSize}, Value(givesSize(attributes) ? 1 : 0)),
        "setting the decoder's size");
    logIfFailed(graph.setProperty(decompressor, {graph::AllowsUpscaling}, Value(options.allowUpscaling() ? 1 : 0)),
        "setting the decoder's upscaling");
    // The interval is given in seconds and set with a timescale of 1,000,000, so 0.04 s, or 25
    // frames a second, becomes 40,000 units.
    logIfFailed(graph.setProperty(governor, {graph::MinimumFrameInterval},
                    Value(TLTimeMakeWithSeconds(options.minimumVideoFrameInterval(), 1'000'000))),
        "setting the frame interval");
    return 0;
}

// Leads the input through a converter and a synchronizer into the one mixer that all sound inputs
// share. Sound outputs therefore attach to the mixer's fan-out and not to a particular input.
Errstat LVCaptureSession::buildSupportUnitsForAudioInputConnection(const Connection& connection, LVCaptureInput& input)
{
    auto& graph = *_state->graph;
    GraphNode converter = 0;
    GraphNode synchronizer = 0;
    if (auto status = graph.addNode(graph::InputAudioConverter, graph::AudioConverterUnit, converter))
        return status;
    if (auto status = graph.connectNodeInput(input.connectionGraphNodeForConnection(*connection),
            input.connectionUnitOutputNumberForConnection(*connection), converter, 0))
        return status;
    if (auto status = graph.addNode(graph::AudioSynchronizer, graph::AudioSynchronizerUnit, synchronizer))
        return status;
    CaptureGraph::NodeInfo clock;
    if (auto status = graph.getNodeInfo(input.clockProviderNodeForConnection(*connection), clock))
        return status;
    if (auto status = graph.setProperty(synchronizer, {graph::ClockProvider}, Value(clock.unit)))
        return status;
    // The first sound synchronizer keeps time for the whole session.
    bool isMaster = !_state->masterSynchronizerSet;
    // The flag keeps later video inputs from replacing the candidate and later sound inputs from
    // claiming it. With microphones A and then B, A gets Master 1 here and B gets 0.
    if (isMaster) {
        _state->candidateMasterSynchronizer = synchronizer;
        _state->masterSynchronizerSet = true;
    }
    if (auto status = graph.setProperty(synchronizer, {graph::Master}, Value(isMaster ? 1 : 0)))
        return status;
    if (auto status = graph.setProperty(synchronizer, {graph::SynchronizerGroup}, Value(0)))
        return status;
    if (auto status = graph.connectNodeInput(converter, 0, synchronizer, 0))
        return status;
    if (!_state->mixer) {
        GraphNode mixer = 0;
        if (auto status = graph.addNode(graph::AudioMixer, graph::MixerUnit, mixer))
            return status;
        _state->mixer = mixer;
    }
    if (!_state->mixerFanOut) {
        GraphNode fanOut = 0;
        if (auto status = graph.addNode(graph::MixerFanOut, graph::FanOutUnit, fanOut))
            return status;
        if (auto status = graph.connectNodeInput(*_state->mixer, 0, fanOut, 0))
            return status;
        _state->mixerFanOut = fanOut;
    }
    // The mixer's link to its fan-out is already made and takes up one of the count, so the count
    // equals the number of inputs with the new one included. The first sound input sees 1 and
    // takes element 0, the second sees 2 and takes element 1. If the fan-out were linked later,
    // the first count would be 0 and the unsigned `connections - 1` would wrap around.
    std::uint32_t connections = 0;
    if (auto status = graph.countNodeConnections(*_state->mixer, connections))
        return status;
    // The mixer is given its new number of inputs before the last of them is connected.
    if (auto status = graph.setProperty(*_state->mixer, {graph::ElementCount, kGraphInputScope, 0}, Value(connections)))
        return status;
    if (auto status = graph.connectNodeInput(synchronizer, 0, *_state->mixer, connections - 1))
        return status;
    connection->attachToAudioMixerNode(*_state->mixer, connections - 1, kGraphInputScope, false);
    // The converter must come first: configureAudioDecoderConverters takes entry 0 of each sound
    // list.
    _state->supportUnits[connection] = {converter, synchronizer};
    return 0;
}

// Other media get no synchronizer and no decoder, just a fan-out as entry 0, where
// connectGraphUnitsForOutputConnection looks for it.
Errstat LVCaptureSession::buildSupportUnitsForGenericInputConnection(
    const Connection& connection, LVCaptureInput& input)
{
    auto& graph = *_state->graph;
    GraphNode fanOut = 0;
    if (auto status = graph.addNode(graph::GenericFanOut, graph::FanOutUnit, fanOut))
        return status;
    if (auto status = graph.connectNodeInput(input.connectionGraphNodeForConnection(*connection),
            input.connectionUnitOutputNumberForConnection(*connection), fanOut, 0))
        return status;
    _state->supportUnits[connection] = {fanOut};
    return 0;
}

// Picks the fan-out that carries what the output needs, joins the output's unit to it and tells
// the connection where it now sits. On failure the caller undoes the output's units.
bool LVCaptureSession::connectGraphUnitsForOutputConnection(
    const Connection& connection, LVCaptureOutput& output, std::shared_ptr<ZKError>* error)
{
    auto& graph = _state->graph;
    auto node = output.connectionGraphNodeForConnection(*connection);
    auto input = output.connectionUnitInputNumberForConnection(*connection);
    GraphNode fanOut = 0;
    if (connection->mediaType() == LVMediaTypeSound) {
        if (!_state->mixerFanOut) {
            if (error)
                *error = unknownError();
            return false;
        }
        fanOut = *_state->mixerFanOut;
    } else {
        auto fedBy = _outputToInputConnections.find(connection);
        // A connection without a paired input yields the same end iterator as an input without
        // support units, so one check handles both.
        auto nodes = fedBy == _outputToInputConnections.end() ? _state->supportUnits.end()
                                                              : _state->supportUnits.find(fedBy->second);
        if (nodes == _state->supportUnits.end()) {
            if (error)
                *error = unknownError();
            return false;
        }
        // An output that asked for native frames takes entry 1. One without a preference takes the
        // decoded entry 4 if the list has five nodes and falls back to entry 1 if it has two.
        // Media other than video have entry 0 alone.
        auto& list = nodes->second;
        if (connection->mediaType() != LVMediaTypeVideo)
            fanOut = list[0];
        else if (output.videoDecompressionRequirementForConnection(*connection)
                == LVVideoDecompressionRequirement::NativeFrames
            || list.size() < 5)
            fanOut = list[NativeFanOut];
        else
            fanOut = list[DecodedFanOut];
    }
    // Receives the number of the branch that the fan-out gave this output, by which the connection
    // then finds its own branch.
    std::uint32_t element = 0;
    if (auto status = graph->connectNodeToFanOut(node, input, fanOut, &element)) {
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    connection->setGraph(graph, fanOut, element, kGraphOutputScope);
    if (connection->mediaType() == LVMediaTypeSound) {
        // An output with a mixer of its own is attached to an input of that mixer. The others
        // share output element 0 of the session's mixer, which exists whenever mixerFanOut does,
        // as it is made first.
        GraphNode ownMixer = 0;
        std::uint32_t ownElement = 0;
        if (output.getAudioMixerNode(&ownMixer, &ownElement, *connection))
            connection->attachToAudioMixerNode(ownMixer, ownElement, kGraphInputScope, false);
        else
            connection->attachToAudioMixerNode(*_state->mixer, 0, kGraphOutputScope, true);
    }
    // Clears whatever an earlier step may have left there, so success never comes with an error.
    if (error)
        error->reset();
    return true;
}

// Settles the masters once all inputs are built. A candidate of 0 means that no synchronizer was
// made, as with generic inputs alone. A step that fails with a nonzero status ends the work
// without an error for the caller.
void LVCaptureSession::setupMasterSynchronizers()
{
    auto& graph = *_state->graph;
    auto candidate = _state->candidateMasterSynchronizer;
    CaptureGraph::NodeInfo info;
    if (candidate == 0 || graph.getNodeInfo(candidate, info))
        return;
    // A sound candidate got its Master 1 while it was built, so just a video one is raised here.
    // With two cameras and no sound, that is the synchronizer of the one built second.
    if (!_state->masterSynchronizerSet && graph.setProperty(candidate, {graph::Master}, Value(1)))
        return;
    Value clock;
    if (graph.getProperty(candidate, {graph::ClockProvider}, clock))
        return;
    // Every synchronizer fed by the same clock, such as a muxed device's picture and sound, is a master too.
    for (auto node : graph.nodes()) {
        if (node == candidate || graph.getNodeInfo(node, info))
            continue;
        if (info.code != graph::VideoSynchronizerUnit && info.code != graph::AudioSynchronizerUnit)
            continue;
        Value group;
        Value provider;
        if (graph.getProperty(node, {graph::SynchronizerGroup}, group) || group.integerValue() != 0)
            continue;
        // Requiring a provider object keeps two synchronizers that both lack one from counting as
        // sharing a clock.
        if (graph.getProperty(node, {graph::ClockProvider}, provider) == 0 && provider.objectValue()
            && provider.objectValue() == clock.objectValue())
            logIfFailed(graph.setProperty(node, {graph::Master}, Value(1)), "making the clock's master");
    }
}

// Gives the converters of all sound inputs the same output format ahead of the mixer. It has to
// run after the last sound input is built, because one more microphone can change the common rate.
void LVCaptureSession::configureAudioDecoderConverters()
{
    auto& graph = *_state->graph;
    std::vector<GraphNode> converters;
    double highestRate = 0;
    for (auto& [connection, nodes] : _state->supportUnits) {
        if (connection->mediaType() != LVMediaTypeSound)
            continue;
        converters.push_back(nodes[0]);
        // Used when the format has no stream description or its rate is zero, negative or not a
        // number, as none of these passes the `> 0` test below.
        double rate = 48'000;
        auto stream
            = connection->formatDescription()->attributeForKey(LVFormatDescriptionAudioStreamBasicDescriptionAttribute);
        if (auto description = stream.as<AudioStreamBasicDescription>(); description && description->mSampleRate > 0)
            rate = description->mSampleRate;
        if (!std::isnan(rate))
            highestRate = std::max(highestRate, rate);
    }
    if (converters.empty())
        return;
    // Microphones at 44,100 and 48,000 give a common rate of 48,000. A single one at 44,100 gives
    // 0, whatever highestRate holds.
    AudioStreamBasicDescription common;
    // With several microphones, all are mixed at the highest of their rates; one keeps its own.
    common.mSampleRate = converters.size() >= 2 ? highestRate : 0;
    common.mFormatID = fourCC("lpcm");
    common.mFormatFlags = 0x29;
    common.mBitsPerChannel = 32;
    auto options = makeAudioFormatOptions(common);
    for (auto converter : converters)
        logIfFailed(graph.setProperty(converter, {graph::OutputFormatOptions, kGraphOutputScope, 0}, options),
            "setting the converter's output format");
}

// Merges the wishes of all ready, enabled outputs fed by this connection into one set of options,
// since they share one decoder. The result is null if none wants decoded frames. The native flag
// is separate, so both kinds can be wanted at once, and its pointer may be null.
std::shared_ptr<LVResolvedDecompressionOptions> LVCaptureSession::resolvedDecompressionOptionsForInputConnection(
    const Connection& connection, bool* alsoRequiresDeviceNative) const
{
    if (alsoRequiresDeviceNative)
        *alsoRequiresDeviceNative = false;
    std::shared_ptr<LVResolvedDecompressionOptions> options;
    for (auto& [outputConnection, fedBy] : _outputToInputConnections) {
        if (fedBy != connection || !outputConnection->isEnabled())
            continue;
        auto output = std::dynamic_pointer_cast<LVCaptureOutput>(outputConnection->owner());
        if (!output || output->notReadyError())
            continue;
        switch (output->videoDecompressionRequirementForConnection(*outputConnection)) {
        case LVVideoDecompressionRequirement::DecodedFrames:
        case LVVideoDecompressionRequirement::DecodedFramesWithDefaultAttributes: {
            // Made at the first output that wants decoded frames, so a result that isn't null
            // tells the caller by itself that a decoder is needed.
            if (!options)
                options = std::make_shared<LVResolvedDecompressionOptions>();
            // An output that names no attributes takes part with an empty set and still calls for
            // a decoder.
            auto wishes
                = output->videoDecompressionAttributesForVideoConnection(*outputConnection).value_or(Dictionary {});
            if (output->videoDecompressionRequirementForConnection(*outputConnection)
                == LVVideoDecompressionRequirement::DecodedFrames)
                options->resolveDecompressionAttributes(wishes);
            else
                options->resolveDecompressionAttributesAndUseDefaultPixelBufferAttributes(wishes);
            break;
        }
        case LVVideoDecompressionRequirement::NativeFrames:
            if (alsoRequiresDeviceNative)
                *alsoRequiresDeviceNative = true;
            break;
        // Such an output adds nothing to the options and takes whichever frames the graph offers.
        case LVVideoDecompressionRequirement::NoPreference:
            break;
        }
    }
    return options;
}

// Brings changed wishes of an output into a graph that is already built, in place where the
// decoder nodes exist. Without a graph there is nothing to do, as the next build resolves the
// wishes afresh.
void LVCaptureSession::decompressionOptionsDidChangeForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection)
{
    onMainThread([&] {
        std::unique_lock lock(_mutex);
        if (!_state)
            return;
        auto inputConnection = inputConnectionForOutputConnection(connection);
        if (!inputConnection)
            return;
        auto nodes = _state->supportUnits.find(inputConnection);
        if (nodes == _state->supportUnits.end())
            return;
        bool wantsNative = false;
        auto options = resolvedDecompressionOptionsForInputConnection(inputConnection, &wantsNative);
        // A list of two has no decompressor or governor, so indexing them would run past its end.
        // The change is handed on instead, after this hold on the lock is given up.
        if (options && nodes->second.size() < 5) {
            lock.unlock();
            decompressionRequirementsDidChangeForConnection(connection);
            return;
        }
        // If nobody wants decoded frames any more, an existing decoder keeps its last settings,
        // and the input is still told below.
        if (options)
            logIfFailed(configureDecompressor(nodes->second[Decompressor], nodes->second[Governor], *options),
                "configuring the decoder");
        if (auto input = std::dynamic_pointer_cast<LVCaptureInput>(inputConnection->owner()))
            input->sessionWillUseOutputDecompressionOptions(wantsNative ? nullptr : options, *inputConnection);
    });
}

} // namespace lumavex
