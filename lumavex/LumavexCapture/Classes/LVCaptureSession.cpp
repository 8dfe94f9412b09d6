/*
 * Keeps the connections of a session's outputs in step with those of its inputs, and decides when
 * the graph is torn down, rebuilt, started and stopped. A change runs on the main thread under the
 * session's lock, between beginUpdates(), which tears the graph down, and endUpdates(), which
 * queues a notification that the session answers by building anew. Sound shares one mixer
 * connection per output, while an output connection for other media is tied to the input
 * connection that feeds it. Observers of readiness, connection lists and enabled connections lead
 * to the same rebuild. The lock is recursive because these methods call one another while holding
 * it.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/Utilities/LVRuntime.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/ui/ZKApplication.h>

#include <algorithm>

namespace lumavex {

namespace {

/// Posted by a session to itself, on the main thread, once for all the changes of one pass.
constexpr std::string_view readyToBuildNotification
    = "org.lumavex.__LVCaptureSessionReadyToBuildAndRunGraphNotification";

template <class T>
bool contains(const std::vector<T>& elements, const T& element)
{
    return std::ranges::find(elements, element) != elements.end();
}

// A value that isn't an array gives an empty list, and elements of another type are passed over,
// so a change without an old value reads as "no connections before".
std::vector<std::shared_ptr<LVCaptureConnection>> connectionsIn(const Value& value)
{
    std::vector<std::shared_ptr<LVCaptureConnection>> connections;
    if (value.kind() == Value::Kind::Array)
        for (auto& element : value.arrayValue())
            if (auto connection = element.object<LVCaptureConnection>())
                connections.push_back(connection);
    return connections;
}

// The output must list the type, or the wildcard for any type, and must also agree to one more
// connection of it at this moment.
bool acceptsMediaType(const LVCaptureOutput& output, std::string_view mediaType)
{
    auto types = output.connectionMediaTypes();
    return (contains(types, std::string(LVCaptureAnyMediaType)) || contains(types, std::string(mediaType)))
        && output.canAddConnectionForMediaType(mediaType);
}

} // namespace

LVCaptureSession::LVCaptureSession()
    : _readyToBuildSender(std::make_shared<ZKObject>())
{
}

// Subscribes here and not in the constructor, because a weak reference to the session exists only
// once a shared_ptr owns it.
std::shared_ptr<LVCaptureSession> LVCaptureSession::session()
{
    auto session = std::make_shared<LVCaptureSession>();
    session->_readyToBuildObservation
        = ZKNotificationCenter::defaultCenter().addObserver(readyToBuildNotification, session->_readyToBuildSender,
            weakly(session.get(), [](LVCaptureSession& session) { session._buildAndRunGraph(); }));
    // Stays true unless the debug setting says otherwise; the session then stops itself when the
    // application is about to terminate.
    bool stopsOnExit = true;
    LVDebugSettingGetKeyAsBOOL("LVCaptureSessionStopGraphOnExit", &stopsOnExit, true);
    if (stopsOnExit)
        session->_terminationObservation
            = ZKNotificationCenter::defaultCenter().addObserver(ZKApplicationWillTerminateNotification, nullptr,
                weakly(session.get(), [](LVCaptureSession& session) { session.stopRunning(); }));
    return session;
}

LVCaptureSession::~LVCaptureSession()
{
    // Dropped first, so that neither a queued build nor the termination notice comes in while the
    // members are being taken apart.
    _readyToBuildObservation.reset();
    _terminationObservation.reset();
    // An exception that leaves a destructor ends the program, so the detaching runs inside
    // runCatching.
    runCatching([&] {
        stopAndTearDownGraph();
        _observations.clear();
        for (auto& input : _inputs)
            input->_setSession(nullptr);
        for (auto& output : _outputs) {
            for (auto& connection : output->connections())
                output->removeConnection(connection);
            output->_setSession(nullptr);
        }
    });
}

void LVCaptureSession::onMainThread(const std::function<void()>& work)
{
    // Teardown and build need the main thread, which takes the session's lock; hopping first keeps
    // a caller on another thread from holding the lock while it waits there.
    if (ZKThread::isMainThread())
        work();
    else
        ZKThread::mainThread()->performAndWait(work);
}

// Unlike onMainThread(), doesn't wait when called from another thread. The session is held weakly
// meanwhile, so work for a session that has gone is dropped. On the main thread the work runs
// before this returns.
void LVCaptureSession::laterOnMainThread(std::function<void(LVCaptureSession&)> work)
{
    if (ZKThread::isMainThread())
        work(*this);
    else
        ZKThread::mainThread()->perform(weakly(this, std::move(work)));
}

std::vector<std::shared_ptr<LVCaptureInput>> LVCaptureSession::inputs() const
{
    // The caller gets a copy made under the lock and can walk it while the session changes.
    std::lock_guard lock(_mutex);
    return _inputs;
}

std::vector<std::shared_ptr<LVCaptureOutput>> LVCaptureSession::outputs() const
{
    std::lock_guard lock(_mutex);
    return _outputs;
}

bool LVCaptureSession::isRunning() const
{
    std::lock_guard lock(_mutex);
    return _running;
}

std::shared_ptr<CaptureGraph> LVCaptureSession::captureGraph() const
{
    // The returned pointer keeps the graph object alive even if the session drops its build state
    // right afterwards.
    std::lock_guard lock(_mutex);
    return _state ? _state->graph : nullptr;
}

bool LVCaptureSession::addInput(const std::shared_ptr<LVCaptureInput>& input, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    if (!input)
        return true;
    onMainThread([&] {
        // Declared before the lock, so it is destroyed after the lock is released: the end of the
        // change is announced without this lock held.
        ChangingKey change(*this, "inputs");
        std::lock_guard lock(_mutex);
        if (contains(_inputs, input))
            return;
        // Checked before anything is altered, so a refused input leaves the session and its graph
        // as they were. The message calls description(), which takes the lock a second time.
        if (auto owner = input->session(); owner && owner.get() != this)
            throw ZKException(ZKInvalidArgumentException,
                formatString("*** Cannot add input %@ to capture session %@ because it is already added to another "
                             "capture session.",
                    input->description(), description()));
        input->_setSession(shared(this));
        beginUpdates();
        // Keyed by address, so the entry has to be erased when the object leaves, or a later
        // object at the same address would inherit it.
        auto& observations = _observations[input.get()];
        observations.push_back(input->observe("notReadyError", {.newValue = true, .oldValue = true},
            [session = weak(this), object = std::weak_ptr<ZKObject>(input)](const KeyChange& change) {
                // Setting the same error again must not cost a rebuild.
                if (change.newValue == change.oldValue)
                    return;
                if (auto strong = session.lock())
                    if (auto changed = object.lock())
                        strong->laterOnMainThread([changed](LVCaptureSession& s) { s.readinessDidChange(changed); });
            }));
        // The session owns the input, so a strong reference back to the session in this callback
        // would keep both alive for good. The change is copied into the work, because on another
        // thread it runs after the callback has returned.
        observations.push_back(input->observe("connections", {.newValue = true, .oldValue = true},
            [session = weak(this), weakInput = std::weak_ptr<LVCaptureInput>(input)](const KeyChange& change) {
                if (auto strong = session.lock())
                    if (auto changed = weakInput.lock())
                        strong->laterOnMainThread(
                            [changed, change](LVCaptureSession& s) { s.inputConnectionsDidChange(changed, change); });
            }));
        // Goes through the outputs already in the session; addOutput() does the reverse, so inputs
        // and outputs can be added in either order.
        for (auto& connection : input->connections()) {
            observeConnection(connection);
            addOutputConnectionsForInputConnection(connection);
        }
        _inputs.push_back(input);
        endUpdates();
    });
    return true;
}

void LVCaptureSession::removeInput(const std::shared_ptr<LVCaptureInput>& input)
{
    if (!input)
        return;
    onMainThread([&] {
        ChangingKey change(*this, "inputs");
        std::lock_guard lock(_mutex);
        if (!contains(_inputs, input))
            return;
        beginUpdates();
        // Goes first, so that changes to the input during its removal don't call back into the
        // session.
        _observations.erase(input.get());
        for (auto& connection : input->connections()) {
            _observations.erase(connection.get());
            removeOutputConnectionsForInputConnection(connection);
        }
        input->_setSession(nullptr);
        std::erase(_inputs, input);
        endUpdates();
    });
}

bool LVCaptureSession::addOutput(const std::shared_ptr<LVCaptureOutput>& output, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    if (!output)
        return true;
    onMainThread([&] {
        ChangingKey change(*this, "outputs");
        std::lock_guard lock(_mutex);
        if (contains(_outputs, output))
            return;
        // As in addInput(), thrown before the output or the graph is touched.
        if (auto owner = output->session(); owner && owner.get() != this)
            throw ZKException(ZKInvalidArgumentException,
                formatString("*** Cannot add output %@ to capture session %@ because it is already added to another "
                             "capture session.",
                    output->description(), description()));
        output->_setSession(shared(this));
        beginUpdates();
        _observations[output.get()].push_back(output->observe("notReadyError", {.newValue = true, .oldValue = true},
            [session = weak(this), object = std::weak_ptr<ZKObject>(output)](const KeyChange& change) {
                if (change.newValue == change.oldValue)
                    return;
                if (auto strong = session.lock())
                    if (auto changed = object.lock())
                        strong->laterOnMainThread([changed](LVCaptureSession& s) { s.readinessDidChange(changed); });
            }));
        // Offers the new output each connection the inputs already have. acceptsMediaType() is
        // asked anew each time, since a connection just added may leave no room for another.
        for (auto& input : _inputs)
            for (auto& connection : input->connections())
                if (!connection->mediaType().empty() && acceptsMediaType(*output, connection->mediaType()))
                    addOutputConnection(output, connection);
        _outputs.push_back(output);
        endUpdates();
    });
    return true;
}

void LVCaptureSession::removeOutput(const std::shared_ptr<LVCaptureOutput>& output)
{
    if (!output)
        return;
    onMainThread([&] {
        ChangingKey change(*this, "outputs");
        std::lock_guard lock(_mutex);
        if (!contains(_outputs, output))
            return;
        beginUpdates();
        _observations.erase(output.get());
        for (auto& connection : output->connections())
            removeOutputConnection(connection);
        output->_setSession(nullptr);
        std::erase(_outputs, output);
        endUpdates();
    });
}

// Used for input and output connections alike. Turning one on or off leaves the pairing as it is
// and only asks for a rebuild.
void LVCaptureSession::observeConnection(const Connection& connection)
{
    _observations[connection.get()].push_back(connection->observe(
        "enabled", {.newValue = true, .oldValue = true}, [session = weak(this)](const KeyChange& change) {
            if (change.newValue == change.oldValue)
                return;
            if (auto strong = session.lock())
                strong->laterOnMainThread([](LVCaptureSession& s) { s._rebuildGraph(); });
        }));
}

// A connection without a media type can't be matched with an output, so it gets no partner.
void LVCaptureSession::addOutputConnectionsForInputConnection(const Connection& inputConnection)
{
    auto& mediaType = inputConnection->mediaType();
    if (mediaType.empty())
        return;
    for (auto& output : _outputs)
        if (acceptsMediaType(*output, mediaType))
            addOutputConnection(output, inputConnection);
}

void LVCaptureSession::addOutputConnection(
    const std::shared_ptr<LVCaptureOutput>& output, const Connection& inputConnection)
{
    auto& mediaType = inputConnection->mediaType();
    bool isSound = mediaType == LVMediaTypeSound;
    // Every microphone feeds the one sound connection of an output, through the session's mixer.
    if (isSound && _outputToMixerConnections.contains(output))
        return;
    // Tells the output's own observers that its connection list is changing, and stays open until
    // this method returns.
    ChangingKey change(*output, "connections");
    auto made = LVCaptureConnection::connectionWithOwner(output, mediaType);
    std::shared_ptr<ZKError> error;
    // The output may turn the connection down or hand back a different one, so from here on only
    // what it returned counts. A refusal is no error for the session: the output just goes without
    // this input.
    auto kept = output->addConnection(made, &error);
    if (!kept)
        return;
    if (isSound) {
        _outputToMixerConnections[output] = kept;
    } else {
        // Only a connection the output really lists is tied to the input.
        if (!contains(output->connections(), kept))
            return;
        _outputToInputConnections[kept] = inputConnection;
    }
    observeConnection(kept);
}

// For sound, the output's mixer connection stays while another sound connection remains among the
// inputs: with two microphones of one connection each, removing the first keeps it. For other
// media, the pairing table tells which connection of each output was fed by this one.
void LVCaptureSession::removeOutputConnectionsForInputConnection(const Connection& inputConnection)
{
    bool isSound = inputConnection->mediaType() == LVMediaTypeSound;
    for (auto& output : _outputs) {
        if (isSound) {
            auto mixerConnection = _outputToMixerConnections.find(output);
            if (mixerConnection == _outputToMixerConnections.end())
                continue;
            bool otherSoundRemains = false;
            for (auto& input : _inputs)
                for (auto& connection : input->connections())
                    otherSoundRemains |= connection != inputConnection && connection->mediaType() == LVMediaTypeSound;
            if (!otherSoundRemains)
                removeOutputConnection(mixerConnection->second);
        } else {
            for (auto& [outputConnection, fedBy] : _outputToInputConnections)
                if (fedBy == inputConnection && outputConnection->owner() == output) {
                    // Passes a copy, because the removal erases the map entry that holds this key.
                    // The erasure also invalidates the loop's position, so the loop has to end
                    // here.
                    removeOutputConnection(Connection(outputConnection));
                    break;
                }
        }
    }
}

void LVCaptureSession::removeOutputConnection(const Connection& connection)
{
    // Read before the owner is cleared below, since the owner is the way from the connection to
    // its output.
    auto output = std::dynamic_pointer_cast<LVCaptureOutput>(connection->owner());
    if (output) {
        ChangingKey change(*output, "connections");
        output->removeConnection(connection);
    }
    connection->setOwner(nullptr);
    _observations.erase(connection.get());
    if (connection->mediaType() == LVMediaTypeSound) {
        if (output)
            _outputToMixerConnections.erase(output);
        std::erase_if(_outputToMixerConnections, [&](auto& entry) { return entry.second == connection; });
    } else {
        _outputToInputConnections.erase(connection);
    }
}

void LVCaptureSession::inputConnectionsDidChange(const std::shared_ptr<LVCaptureInput>& input, const KeyChange& change)
{
    auto before = connectionsIn(change.oldValue);
    auto after = connectionsIn(change.newValue);
    std::lock_guard lock(_mutex);
    // The work may have waited for the main thread, and the input may have been removed in the
    // meantime.
    if (!contains(_inputs, input))
        return;
    beginUpdates();
    // Connections in both lists are left alone and keep their observers and partners; with A, B
    // before and B, C after, only A is removed and only C added.
    for (auto& connection : before)
        if (!contains(after, connection)) {
            _observations.erase(connection.get());
            removeOutputConnectionsForInputConnection(connection);
        }
    for (auto& connection : after)
        if (!contains(before, connection)) {
            observeConnection(connection);
            addOutputConnectionsForInputConnection(connection);
        }
    endUpdates();
}

void LVCaptureSession::readinessDidChange(const std::shared_ptr<ZKObject>& object)
{
    std::shared_ptr<ZKError> error;
    if (auto input = std::dynamic_pointer_cast<LVCaptureInput>(object))
        error = input->notReadyError();
    else if (auto output = std::dynamic_pointer_cast<LVCaptureOutput>(object))
        error = output->notReadyError();
    {
        std::lock_guard lock(_mutex);
        // Recorded before the rebuild, so that _stopError() already gives this reason when the
        // graph stops. An object that has become ready brings null, which clears the earlier
        // reason.
        _recordedStopError = error;
    }
    _rebuildGraph();
}

void LVCaptureSession::beginUpdates() { stopAndTearDownGraph(); }

// Only queues the build, so the caller can finish its changes first. The sender belongs to this
// session alone, which keeps the notification from setting off builds in other sessions.
void LVCaptureSession::endUpdates()
{
    ZKNotificationQueue::defaultQueue().enqueueNotification(
        {std::string(readyToBuildNotification), _readyToBuildSender, {}},
        ZKNotificationQueue::PostingStyle::AsSoonAsPossible);
}

// Tears down now and builds later, so there is no graph when this returns.
void LVCaptureSession::_rebuildGraph()
{
    onMainThread([&] {
        std::lock_guard lock(_mutex);
        beginUpdates();
        endUpdates();
    });
}

std::shared_ptr<ZKError> LVCaptureSession::_stopError() const
{
    std::lock_guard lock(_mutex);
    return _recordedStopError ? _recordedStopError
                              : lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorSessionConfigurationChanged);
}

// A first look without going to the main thread; setRunning() checks again under the lock, since
// another thread may get there in between.
void LVCaptureSession::startRunning()
{
    if (!isRunning())
        setRunning(true);
}

void LVCaptureSession::stopRunning()
{
    if (isRunning())
        setRunning(false);
}

void LVCaptureSession::setRunning(bool running)
{
    onMainThread([&] {
        std::lock_guard lock(_mutex);
        if (running == _running)
            return;
        // Set before the graph is touched, as this is the wish isRunning() reports; it holds even
        // while there is no graph to start.
        _running = running;
        // Without a graph, starting asks for a build, and stopping has nothing more to do than
        // clear the flag.
        if (!_state) {
            if (running)
                endUpdates();
            return;
        }
        auto& graph = *_state->graph;
        if (running) {
            if (!graph.isInitialized())
                logIfFailed(graph.initialize(), "initializing the graph");
            if (!graph.isRunning()) {
                // Outputs and then inputs are told before the graph starts, so they can get ready
                // before media flows. A graph that already runs skips this and isn't announced
                // twice.
                for (auto& output : _outputs)
                    output->graphWillStartForSession(*this);
                for (auto& input : _inputs)
                    input->graphWillStartForSession(*this);
                logIfFailed(graph.start(), "starting the graph");
            }
        } else {
            if (graph.isRunning()) {
                // Fetched once, so that the outputs and inputs all hear the same reason, and
                // before the graph stops.
                auto error = _stopError();
                for (auto& output : _outputs)
                    output->graphWillStopForSession(*this, error);
                for (auto& input : _inputs)
                    input->graphWillStopForSession(*this, error);
                // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
                std::ignore = graph.stop();
            }
            // The graph is uninitialized but stays in _state, so the next start can initialize and
            // run it again without a rebuild.
            if (graph.isInitialized())
                // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
                std::ignore = graph.uninitialize();
        }
    });
}

std::shared_ptr<LVCaptureConnection> LVCaptureSession::inputConnectionForOutputConnection(
    const std::shared_ptr<LVCaptureConnection>& connection) const
{
    // Sound is answered before taking the lock, as its connections aren't in this table.
    if (!connection || connection->mediaType() == LVMediaTypeSound)
        return nullptr;
    std::lock_guard lock(_mutex);
    auto found = _outputToInputConnections.find(connection);
    return found == _outputToInputConnections.end() ? nullptr : found->second;
}

void LVCaptureSession::decompressionRequirementsDidChangeForConnection(const std::shared_ptr<LVCaptureConnection>&)
{
    _rebuildGraph();
}

std::string LVCaptureSession::description() const
{
    auto describe = [](const auto& objects) {
        Array described;
        for (auto& object : objects)
            described.emplace_back(object->description());
        return Value(described).description();
    };
    // Also taken when addInput() or addOutput() builds its exception message with the lock held,
    // which only a recursive mutex allows.
    std::lock_guard lock(_mutex);
    return formatString(
        "<%@: %p, inputs = %@, outputs = %@>", className(), this, describe(_inputs), describe(_outputs));
}

const KeyTable& LVCaptureSession::keyTable() const
{
    // The three keys have getters only: they can be read and observed by name, but are changed
    // through the session's methods.
    static const KeyTable table(nullptr,
        {
            key("inputs", &LVCaptureSession::inputs),
            key("outputs", &LVCaptureSession::outputs),
            key("running", &LVCaptureSession::isRunning),
        });
    return table;
}

} // namespace lumavex
