/*
 * Builds a preview unit fed by a synchronizer for each connection, and keeps one volume and one
 * device in step with them. A setter tries the new value on the units and stores it only when they
 * take it; changes that the units report come back through listeners to the main thread, where the
 * update methods read the first connection's unit. _mutex guards the unit map and both values. It
 * is released before a change is announced, because observers may call the getters, which take the
 * same lock.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureAudioPreviewOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/DeviceObjects.h>

#include <algorithm>

namespace lumavex {

namespace {

/// The sound layer's number for a device, 0 for the system's choice; nothing when there is no such device.
std::optional<std::uint32_t> deviceNumber(const std::optional<std::string>& uniqueID)
{
    // 0 is a valid answer here and differs from nullopt: it leaves the choice to the system, while
    // nullopt tells the caller that the device can't be used.
    if (!uniqueID)
        return 0;
    Value device;
    // An answer of 0 for a given ID has to fail. Passed on, it would quietly select the system's
    // choice.
    if (DeviceLayer::sound().getProperty(kDeviceSystemObject, {fourCC("duid")}, device, Value(*uniqueID))
        || !device.isNumber() || device.unsignedValue() == 0)
        return std::nullopt;
    return std::uint32_t(device.unsignedValue());
}

} // namespace

LVCaptureAudioPreviewOutput::LVCaptureAudioPreviewOutput() = default;

LVCaptureAudioPreviewOutput::~LVCaptureAudioPreviewOutput() = default;

float LVCaptureAudioPreviewOutput::volume() const
{
    std::lock_guard lock(_mutex);
    return _volume;
}

void LVCaptureAudioPreviewOutput::setVolume(float volume)
{
    {
        std::lock_guard lock(_mutex);
        if (volume == _volume)
            return;
        // Connections whose units aren't built are passed over. With no units at all the volume is
        // just stored, and addUnits applies it later.
        for (auto& [connection, units] : _units)
            if (units.graph && units.preview
                && units.graph->setProperty(*units.preview, {graph::PreviewVolume}, Value(double(volume))))
                return;
    }
    // Declared before the lock and so destroyed after it: when the change ends, the new value is
    // stored and the mutex is free for observers.
    ChangingKey change(*this, "volume");
    std::lock_guard lock(_mutex);
    _volume = volume;
}

std::optional<std::string> LVCaptureAudioPreviewOutput::outputDeviceUniqueID() const
{
    std::lock_guard lock(_mutex);
    return _outputDeviceUniqueID;
}

void LVCaptureAudioPreviewOutput::setOutputDeviceUniqueID(const std::optional<std::string>& uniqueID)
{
    {
        std::lock_guard lock(_mutex);
        if (uniqueID == _outputDeviceUniqueID)
            return;
        for (auto& [connection, units] : _units) {
            if (!units.graph || !units.preview)
                continue;
            // The ID is looked up only when a unit is there to use it. Without units, even the ID
            // of an absent device is stored, and addUnits looks it up when it builds.
            auto device = deviceNumber(uniqueID);
            if (!device || units.graph->setProperty(*units.preview, {graph::DeviceObject}, Value(*device)))
                return;
        }
    }
    ChangingKey change(*this, "outputDeviceUniqueID");
    std::lock_guard lock(_mutex);
    _outputDeviceUniqueID = uniqueID;
}

void LVCaptureAudioPreviewOutput::updateVolume()
{
    Value value;
    {
        std::lock_guard lock(_mutex);
        // The list takes its own mutex inside _mutex. That order can't deadlock, since
        // OutputConnections calls nothing that would come back here.
        auto connections = _connections.list();
        if (connections.empty())
            return;
        // The setters give each preview unit the same value, so the first connection's unit speaks
        // for them all.
        auto units = _units.find(connections.front());
        if (units == _units.end() || !units->second.graph || !units->second.preview
            || units->second.graph->getProperty(*units->second.preview, {graph::PreviewVolume}, value))
            return;
        // A report that only echoes the stored volume ends here, without a notification.
        if (value.floatValue() == _volume)
            return;
    }
    ChangingKey change(*this, "volume");
    std::lock_guard lock(_mutex);
    _volume = value.floatValue();
}

void LVCaptureAudioPreviewOutput::updateOutputDeviceUniqueID()
{
    std::optional<std::string> uniqueID;
    {
        std::lock_guard lock(_mutex);
        auto connections = _connections.list();
        if (connections.empty())
            return;
        auto units = _units.find(connections.front());
        Value device;
        if (units == _units.end() || !units->second.graph || !units->second.preview
            || units->second.graph->getProperty(*units->second.preview, {graph::DeviceObject}, device))
            return;
        // Number 0 is the system's choice and leaves uniqueID empty, the same form in which the
        // setter takes it.
        if (auto number = device.unsignedValue()) {
            Value text;
            // A device whose ID can't be read leaves the stored ID as it was.
            if (DeviceLayer::sound().getProperty(DeviceObjectID(number), {fourCC("uid ")}, text) || !text.isString())
                return;
            uniqueID = text.stringValue();
        }
        if (uniqueID == _outputDeviceUniqueID)
            return;
    }
    ChangingKey change(*this, "outputDeviceUniqueID");
    std::lock_guard lock(_mutex);
    _outputDeviceUniqueID = uniqueID;
}

std::vector<std::string> LVCaptureAudioPreviewOutput::connectionMediaTypes() const
{
    return {std::string(LVMediaTypeSound)};
}

bool LVCaptureAudioPreviewOutput::addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection,
    CaptureGraph& graph, LVCaptureSession& session, std::shared_ptr<ZKError>* error)
{
    // The undo takes _mutex itself. That works because addUnits has released its own lock by the
    // time it returns a failure.
    return addUnitsOrUndo([&] { return addUnits(connection, graph); },
        [&] { removeOutputUnitsForConnection(connection, graph, session); }, error);
}

Errstat LVCaptureAudioPreviewOutput::addUnits(const Connection& connection, CaptureGraph& graph)
{
    bool volumeFailed = false;
    bool deviceFailed = false;
    {
        std::lock_guard lock(_mutex);
        // The entry is made before any node, and each node is noted as soon as it exists, so that
        // removeOutputUnitsForConnection finds whatever a failed build leaves.
        auto& units = _units[connection];
        units.graph = &graph;
        GraphNode preview = 0;
        if (auto status = graph.addNode(graph::AudioPreview, graph::AudioPreviewUnit, preview))
            return status;
        units.preview = preview;
        if (auto status = graph.setProperty(preview, {graph::WantsRenderNotifications}, Value(true)))
            return status;
        // The listeners are kept in _units, which this output owns, so they hold it weakly: a
        // strong reference would keep the output alive through its own listeners.
        auto onMain = [output = weak(this)](void (LVCaptureAudioPreviewOutput::*update)()) {
            return [output, update] {
                ZKThread::mainThread()->perform([output, update] {
                    if (auto strong = output.lock())
                        ((*strong).*update)();
                });
            };
        };
        for (auto [property, update] :
            {std::pair {graph::DeviceObject, &LVCaptureAudioPreviewOutput::updateOutputDeviceUniqueID},
                {graph::PreviewVolume, &LVCaptureAudioPreviewOutput::updateVolume}}) {
            Subscription listener;
            // A property that can't be listened to doesn't stop the build; its changes are just
            // not followed.
            if (graph.addPropertyListener(preview, {property}, onMain(update), listener) == 0)
                units.listeners.push_back(std::move(listener));
        }
        // An ID that names no device at the moment stays stored and isn't given to the unit. Only
        // a device that the unit refuses sets deviceFailed.
        if (_outputDeviceUniqueID)
            if (auto device = deviceNumber(_outputDeviceUniqueID))
                deviceFailed = graph.setProperty(preview, {graph::DeviceObject}, Value(*device)) != 0;
        // Written even when it is 0, so that the unit stays silent until a volume is set.
        volumeFailed = graph.setProperty(preview, {graph::PreviewVolume}, Value(double(_volume))) != 0;
        GraphNode synchronizer = 0;
        if (auto status = graph.addNode(graph::PreviewAudioSynchronizer, graph::AudioSynchronizerUnit, synchronizer))
            return status;
        units.synchronizer = synchronizer;
        CaptureGraph::NodeInfo info;
        if (auto status = graph.getNodeInfo(preview, info))
            return status;
        // The preview node's unit is the synchronizer's clock provider, which is why the preview
        // node has to exist first.
        if (auto status = graph.setProperty(synchronizer, {graph::ClockProvider}, Value(info.unit)))
            return status;
        if (auto status = graph.setProperty(synchronizer, {graph::SynchronizerGroup}, Value(1)))
            return status;
        // Sound runs from the synchronizer into the preview unit.
        if (auto status = graph.connectNodeInput(synchronizer, 0, preview, 0))
            return status;
    }
    // A refused device or volume doesn't fail the connection; the stored value falls back to no
    // device or to 0 instead. This waits until the lock above is gone, because it notifies
    // observers.
    if (deviceFailed) {
        ChangingKey change(*this, "outputDeviceUniqueID");
        std::lock_guard lock(_mutex);
        _outputDeviceUniqueID.reset();
    }
    if (volumeFailed) {
        ChangingKey change(*this, "volume");
        std::lock_guard lock(_mutex);
        _volume = 0;
    }
    return 0;
}

void LVCaptureAudioPreviewOutput::removeOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession&)
{
    // Whatever was made goes, even when the build stopped half way.
    std::lock_guard lock(_mutex);
    auto units = _units.find(connection);
    // Nothing was built, or it is already gone, so a second call does no harm.
    if (units == _units.end())
        return;
    units->second.listeners.clear();
    // A node number means something only in the graph that made it. With another graph the nodes
    // are left alone, but the entry is still erased.
    if (units->second.preview && units->second.graph == &graph) {
        // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
        std::ignore = graph.disconnectNodeInput(*units->second.preview, 0);
        std::ignore = graph.removeNode(*units->second.preview);
    }
    if (units->second.synchronizer && units->second.graph == &graph)
        // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
        std::ignore = graph.removeNode(*units->second.synchronizer);
    _units.erase(units);
}

// Answers the synchronizer, not the preview unit, because the connection's sound enters there.
// Without units the answer is 0.
GraphNode LVCaptureAudioPreviewOutput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    std::lock_guard lock(_mutex);
    auto* units = unitsOfConnection(_units, connection);
    return units && units->synchronizer ? *units->synchronizer : 0;
}

// Either pointer may be null when the caller doesn't want that part. On false neither is written.
bool LVCaptureAudioPreviewOutput::getAudioMixerNode(
    GraphNode* node, std::uint32_t* element, const LVCaptureConnection& connection)
{
    std::lock_guard lock(_mutex);
    auto* units = unitsOfConnection(_units, connection);
    if (!units || !units->preview)
        return false;
    if (node)
        *node = *units->preview;
    if (element)
        *element = 0;
    return true;
}

const KeyTable& LVCaptureAudioPreviewOutput::keyTable() const
{
    // Built once, at the first call, on top of the base class's table. The device ID is registered
    // with a getter only.
    static const KeyTable table(&LVCaptureOutput::keyTable(),
        {
            key("volume", &LVCaptureAudioPreviewOutput::volume, &LVCaptureAudioPreviewOutput::setVolume),
            key("outputDeviceUniqueID", &LVCaptureAudioPreviewOutput::outputDeviceUniqueID),
        });
    return table;
}

} // namespace lumavex
