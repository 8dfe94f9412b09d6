/*
 * Keeps the state of one capture connection and, for sound, mirrors its share of an audio mixer's
 * volumes and channel map. The mixer holds one flat list for all elements of a scope, and
 * channelRange finds this connection's slice of it. Settings go from setAttribute through
 * storeAttribute to writeVolumes or writeChannelMap; the mixer's own changes come back through
 * listeners, on the main thread, to _updateVolumes and _updateChannelMap. setGraph has to come
 * before attachToAudioMixerNode, which does nothing without a graph. _mutex covers only short
 * reads and writes of the fields and is free whenever the graph is called or a notification is
 * posted.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

namespace {

bool isSound(std::string_view mediaType) { return mediaType == LVMediaTypeSound; }

[[noreturn]] void raise(std::string_view name, const std::string& reason) { throw ZKException(name, reason); }

// Anything but an array, nil included, gives an empty list, which callers treat as having no
// values.
std::vector<float> floatsOf(const Value& value)
{
    std::vector<float> floats;
    if (value.kind() == Value::Kind::Array)
        for (auto& element : value.arrayValue())
            floats.push_back(element.floatValue());
    return floats;
}

Array arrayOf(const std::vector<float>& floats)
{
    Array array;
    for (auto f : floats)
        array.emplace_back(double(f));
    return array;
}

// The set is sorted and free of duplicates, so equal choices of channels are stored as equal
// arrays.
Array arrayOf(const std::set<std::uint32_t>& indexes)
{
    Array array;
    for (auto i : indexes)
        array.emplace_back(i);
    return array;
}

// 0 when there is no format, so that such an element takes no room in the mixer's list.
std::uint32_t channelsOfFormat(const Value& value)
{
    auto boxed = value.object<GraphFormat>();
    return boxed && boxed->format ? boxed->format->audio.stream.mChannelsPerFrame : 0;
}

} // namespace

LVCaptureConnection::LVCaptureConnection(const std::shared_ptr<ZKObject>& owner, std::string_view mediaType,
    std::shared_ptr<LVFormatDescription> formatDescription, Dictionary attributes)
    : _mediaType(mediaType)
    , _owner(owner)
    , _formatDescription(std::move(formatDescription))
    , _attributes(std::move(attributes))
{
    // setAttribute takes a nil attribute for an unsupported one, so these three need a value from
    // the start. Without the defaults they could never be set.
    if (isSound(_mediaType)) {
        if (!_attributes.contains(LVCaptureConnectionAudioMasterVolumeAttribute))
            _attributes.set(LVCaptureConnectionAudioMasterVolumeAttribute, 1.0);
        if (!_attributes.contains(LVCaptureConnectionAudioVolumesAttribute))
            _attributes.set(LVCaptureConnectionAudioVolumesAttribute, Array {});
        if (!_attributes.contains(LVCaptureConnectionEnabledAudioChannelsAttribute))
            _attributes.set(LVCaptureConnectionEnabledAudioChannelsAttribute, Array {});
    }
}

// Null without an owner or a media type.
std::shared_ptr<LVCaptureConnection> LVCaptureConnection::connectionWithOwner(const std::shared_ptr<ZKObject>& owner,
    std::string_view mediaType, std::shared_ptr<LVFormatDescription> formatDescription, Dictionary attributes)
{
    if (!owner || mediaType.empty())
        return nullptr;
    return std::make_shared<LVCaptureConnection>(owner, mediaType, std::move(formatDescription), std::move(attributes));
}

LVCaptureConnection::~LVCaptureConnection()
{
    // The destructor's body runs before the members go, so both kinds of listener are released
    // while _graph still holds the graph.
    _mixerListeners.clear();
    _formatListener.reset();
}

std::shared_ptr<ZKObject> LVCaptureConnection::owner() const
{
    std::lock_guard lock(_mutex);
    // The owner is held weakly, so this is null once it is gone.
    return _owner.lock();
}

void LVCaptureConnection::setOwner(const std::shared_ptr<ZKObject>& owner)
{
    std::lock_guard lock(_mutex);
    _owner = owner;
}

std::shared_ptr<LVFormatDescription> LVCaptureConnection::formatDescription() const
{
    std::lock_guard lock(_mutex);
    // An empty description stands in while the format is unknown, so that callers such as
    // description() have one to ask.
    return _formatDescription ? _formatDescription
                              : LVFormatDescription::initEmptyFormatDescriptionWithMediaType(_mediaType);
}

void LVCaptureConnection::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    ChangingKey change(*this, "enabled");
    _enabled = enabled;
}

std::shared_ptr<CaptureGraph> LVCaptureConnection::graph() const
{
    std::lock_guard lock(_mutex);
    return _graph;
}

std::optional<LVCaptureConnection::MixerAttachment> LVCaptureConnection::extendedNodeInfo() const
{
    std::lock_guard lock(_mutex);
    return _mixer;
}

// Takes graph and mixer under one lock, so that a method works on one matching view of both. The
// copy also keeps the graph alive while the method uses it.
LVCaptureConnection::Binding LVCaptureConnection::binding() const
{
    std::lock_guard lock(_mutex);
    return {_graph, _mixer};
}

Dictionary LVCaptureConnection::connectionAttributes() const
{
    std::lock_guard lock(_mutex);
    return _attributes;
}

// Each value goes through setAttribute's checks. The first one refused raises, and those set
// before it stay set.
void LVCaptureConnection::setConnectionAttributes(const Dictionary& attributes)
{
    for (auto& [key, value] : attributes)
        setAttribute(value, key);
}

bool LVCaptureConnection::attributeIsReadOnly(std::string_view key) const
{
    auto mixer = extendedNodeInfo();
    // Channels can be switched only on the mixer's input side; writeChannelMap raises for any
    // other scope.
    if (key == LVCaptureConnectionEnabledAudioChannelsAttribute)
        return !mixer || mixer->isReadOnly || mixer->scope != kGraphInputScope;
    if (key == LVCaptureConnectionAudioVolumesAttribute || key == LVCaptureConnectionAudioMasterVolumeAttribute)
        return !mixer || mixer->isReadOnly;
    // Keys not named above can't be written, the measured power levels among them.
    return true;
}

Value LVCaptureConnection::attributeForKey(std::string_view key) const
{
    // Levels are read from the mixer at each call and never stored. This has to happen before the
    // lock below, since levels() takes _mutex itself. Without a mixer the answer is an empty
    // array, not nil, so the key still counts as supported.
    if (isSound(_mediaType)) {
        if (key == LVCaptureConnectionAudioAveragePowerLevelsAttribute)
            return levels(graph::MixerAveragePowerLevels);
        if (key == LVCaptureConnectionAudioPeakHoldLevelsAttribute)
            return levels(graph::MixerPeakHoldLevels);
    }
    std::lock_guard lock(_mutex);
    return _attributes[key];
}

// All checks come before the change is announced, so a refused value is neither stored nor seen by
// observers.
void LVCaptureConnection::setAttribute(const Value& value, std::string_view key)
{
    if (attributeForKey(key).isNil())
        raise(ZKInvalidArgumentException,
            formatString("Cannot set connection attribute because %@ is not supported by this connection.", key));
    if (attributeIsReadOnly(key))
        raise(ZKInvalidArgumentException,
            formatString("Cannot set connection attribute because %@ is a read-only attribute.", key));
    auto refuse = [&](std::string_view why) {
        raise(ZKInvalidArgumentException,
            formatString(std::string("Cannot set connection attribute for key %@ because %@ ") + std::string(why), key,
                value.description()));
    };
    if (key == LVCaptureConnectionAudioVolumesAttribute) {
        if (value.kind() != Value::Kind::Array)
            refuse("is not an array.");
        // The length is set by the mixer through _updateVolumes, not by the caller: with two
        // volumes stored, only an array of two passes.
        if (value.arrayValue().size() != storedVolumes().size())
            refuse("does not have one element for each audio channel.");
        if (!std::ranges::all_of(value.arrayValue(), [](const Value& element) { return element.isNumber(); }))
            refuse("contains elements that are not numbers.");
        willChangeAttributeForKey(key);
        // Rounded to float, the precision in which _updateVolumes later compares the volumes with
        // the mixer's. The mixer is written before the change ends, so observers then find both in
        // agreement.
        storeAttribute(key, arrayOf(floatsOf(value)));
        writeVolumes();
        didChangeAttributeForKey(key);
    } else if (key == LVCaptureConnectionAudioMasterVolumeAttribute) {
        if (!value.isNumber())
            refuse("is not a number.");
        willChangeAttributeForKey(key);
        storeAttribute(key, double(value.floatValue()));
        // The channels' stored volumes stay as they are. The master enters only into the products
        // that writeVolumes sends.
        writeVolumes();
        didChangeAttributeForKey(key);
    } else if (key == LVCaptureConnectionEnabledAudioChannelsAttribute) {
        // An index set arrives as an array of numbers from 0 up. Order and repeats don't matter:
        // [1, 0, 1] is stored as [0, 1].
        bool isIndexSet = value.kind() == Value::Kind::Array
            && std::ranges::all_of(
                value.arrayValue(), [](const Value& i) { return i.isNumber() && i.doubleValue() >= 0; });
        if (!isIndexSet)
            refuse("is not an ZKIndexSet.");
        std::set<std::uint32_t> indexes;
        for (auto& i : value.arrayValue())
            indexes.insert(std::uint32_t(i.unsignedValue()));
        willChangeAttributeForKey(key);
        storeAttribute(key, arrayOf(indexes));
        writeChannelMap();
        didChangeAttributeForKey(key);
    }
}

void LVCaptureConnection::storeAttribute(std::string_view key, Value value)
{
    std::lock_guard lock(_mutex);
    _attributes.set(key, std::move(value));
}

// Changes of one key may nest, and only the outermost pair is announced. With two calls here and
// two to didChangeAttributeForKey the count runs 1, 2, 1, 0: observers hear the first will and the
// last did.
void LVCaptureConnection::willChangeAttributeForKey(std::string_view key)
{
    {
        std::lock_guard lock(_mutex);
        if (++_attributeChangeCounts[std::string(key)] != 1)
            return;
    }
    ZKNotificationCenter::defaultCenter().postNotificationName(LVCaptureConnectionAttributeWillChangeNotification,
        shared(this), {{LVCaptureConnectionChangedAttributeKey, key}});
    willChangeValueForKey(key);
}

void LVCaptureConnection::didChangeAttributeForKey(std::string_view key)
{
    {
        std::lock_guard lock(_mutex);
        auto count = _attributeChangeCounts.find(key);
        // An end without a beginning is ignored, and the count never falls below 0.
        if (count == _attributeChangeCounts.end() || --count->second != 0)
            return;
        _attributeChangeCounts.erase(count);
    }
    // The reverse order of willChangeAttributeForKey, so that the key's change lies inside the
    // pair of notifications.
    didChangeValueForKey(key);
    ZKNotificationCenter::defaultCenter().postNotificationName(LVCaptureConnectionAttributeDidChangeNotification,
        shared(this), {{LVCaptureConnectionChangedAttributeKey, key}});
}

// Makes a listener that carries the update over to the main thread. It holds the connection
// weakly, since the connection keeps the listener's subscription; an update that arrives after the
// connection has gone does nothing.
std::function<void()> LVCaptureConnection::onMainThread(void (LVCaptureConnection::*update)())
{
    return [connection = weak(this), update] {
        ZKThread::mainThread()->perform([connection, update] {
            if (auto strong = connection.lock())
                ((*strong).*update)();
        });
    };
}

void LVCaptureConnection::setGraph(
    std::shared_ptr<CaptureGraph> graph, GraphNode node, std::uint32_t element, std::uint32_t scope)
{
    // Dropped before the fields change, so that the old node's format no longer reports to a
    // connection bound elsewhere.
    _formatListener.reset();
    {
        std::lock_guard lock(_mutex);
        _graph = std::move(graph);
        _node = node;
        _element = element;
        _scope = scope;
    }
    // The parameter was moved from, so the graph is asked for through the method, which the
    // parameter's name hides without `this`. A null graph leaves the connection unbound and
    // without a listener.
    if (auto bound = this->graph()) {
        Subscription listener;
        if (bound->addPropertyListener(node, {graph::StreamFormat, scope, element},
                onMainThread(&LVCaptureConnection::_updateFormatDescription), listener)
            == 0)
            _formatListener = std::move(listener);
    }
}

void LVCaptureConnection::_updateFormatDescription()
{
    ZKNotificationCenter::defaultCenter().postNotificationName(
        LVCaptureConnectionFormatDescriptionWillChangeNotification, shared(this));
    {
        // The inner scope ends this change before the did-change notification goes out, so that
        // its receivers already see the new format.
        ChangingKey change(*this, "formatDescription");
        std::shared_ptr<LVFormatDescription> format;
        if (auto bound = graph()) {
            Value value;
            if (bound->getProperty(_node, {graph::StreamFormat, kGraphOutputScope, _element}, value) == 0)
                if (auto boxed = value.object<GraphFormat>(); boxed && boxed->format)
                    format = LVFormatDescription::formatDescriptionWithOxilFormatDescription(boxed->format);
        }
        std::lock_guard lock(_mutex);
        // Null when the graph has no readable format; formatDescription() then answers an empty
        // description.
        _formatDescription = format;
    }
    ZKNotificationCenter::defaultCenter().postNotificationName(
        LVCaptureConnectionFormatDescriptionDidChangeNotification, shared(this));
}

void LVCaptureConnection::attachToAudioMixerNode(
    GraphNode node, std::uint32_t element, std::uint32_t scope, bool isReadOnly)
{
    if (!isSound(_mediaType))
        raise(ZKInternalInconsistencyException, "Audio mixer can only be set on audio connections");
    auto bound = graph();
    if (!bound)
        return;
    // Listeners on an earlier mixer go first, or its reports would be read against the new
    // attachment.
    _mixerListeners.clear();
    {
        std::lock_guard lock(_mutex);
        // Stored before listening starts, because the updates find the mixer through binding().
        _mixer = MixerAttachment {node, element, scope, isReadOnly};
    }
    auto listen = [&](GraphProperty property, void (LVCaptureConnection::*update)()) {
        Subscription listener;
        if (bound->addPropertyListener(node, property, onMainThread(update), listener) == 0)
            _mixerListeners.push_back(std::move(listener));
    };
    // Graph calls answer 0 for yes, so this listens only where the mixer has a channel map.
    if (bound->hasProperty(node, {graph::ChannelMap}) == 0)
        listen({graph::ChannelMap}, &LVCaptureConnection::_updateChannelMap);
    // Element 0, since this one list holds the volumes of all the scope's elements.
    listen({graph::MixerVolumes, scope, 0}, &LVCaptureConnection::_updateVolumes);
    // A new format on the mixer's side can change the channels of every connection there.
    listen({graph::StreamFormat, scope, element}, &LVCaptureConnection::_updateChannelMap);
    listen({graph::StreamFormat, scope, element}, &LVCaptureConnection::_updateVolumes);
    // Comes last, so that changes the mixer makes on being attached already have their listeners.
    logIfFailed(bound->setProperty(node, {graph::MixerAttached, scope, 0}, Value(1)), "attaching the mixer");
}

void LVCaptureConnection::detachFromAudioMixerNode()
{
    // An update that is already on its way to the main thread may still run. It then finds no
    // mixer, and channelRange gives it nothing.
    _mixerListeners.clear();
    std::lock_guard lock(_mutex);
    _mixer.reset();
}

// Finds the connection's slice by adding up the channels of the elements before its own. With
// elements of 2, 1 and 2 channels and the connection at element 2, start is 3 and length 2. An
// element whose format can't be read counts as 0 channels.
std::optional<LVCaptureConnection::ChannelRange> LVCaptureConnection::channelRange(const Binding& binding) const
{
    if (!binding.graph || !binding.mixer)
        return std::nullopt;
    auto& mixer = *binding.mixer;
    ChannelRange range;
    for (std::uint32_t element = 0; element <= mixer.element; ++element) {
        Value format;
        logIfFailed(binding.graph->getProperty(mixer.node, {graph::StreamFormat, mixer.scope, element}, format),
            "reading the mixer's format");
        auto channels = channelsOfFormat(format);
        if (element < mixer.element)
            range.start += channels;
        else
            range.length = channels;
    }
    return range;
}

Array LVCaptureConnection::levels(std::uint32_t property) const
{
    auto bound = binding();
    auto range = channelRange(bound);
    if (!range)
        return {};
    Value value;
    if (bound.graph->getProperty(bound.mixer->node, {property, bound.mixer->scope, 0}, value) != 0)
        return {};
    auto all = floatsOf(value);
    Array levels;
    // The mixer's list may be shorter than the formats promise. For start 3 and length 2, a list
    // of 4 gives just one level.
    for (auto i = range->start; i < range->start + range->length && i < all.size(); ++i)
        levels.emplace_back(double(all[i]));
    return levels;
}

std::vector<float> LVCaptureConnection::storedVolumes() const
{
    std::lock_guard lock(_mutex);
    return floatsOf(_attributes[LVCaptureConnectionAudioVolumesAttribute]);
}

std::set<std::uint32_t> LVCaptureConnection::storedEnabledChannels() const
{
    std::lock_guard lock(_mutex);
    std::set<std::uint32_t> indexes;
    auto& value = _attributes[LVCaptureConnectionEnabledAudioChannelsAttribute];
    if (value.kind() == Value::Kind::Array)
        for (auto& i : value.arrayValue())
            indexes.insert(std::uint32_t(i.unsignedValue()));
    return indexes;
}

void LVCaptureConnection::_updateChannelMap()
{
    auto bound = binding();
    auto range = channelRange(bound);
    if (!range)
        return;
    std::set<std::uint32_t> enabled;
    // Outside the input scope channels can't be switched off, so all of them count as enabled.
    if (bound.mixer->scope != kGraphInputScope) {
        for (std::uint32_t i = 0; i < range->length; ++i)
            enabled.insert(i);
    } else {
        // Without a map, channels are switched off by volume 0, and _updateVolumes keeps the set
        // of enabled ones.
        if (bound.graph->hasProperty(bound.mixer->node, {graph::ChannelMap}) != 0)
            return;
        Value map;
        // The map exists but can't be read: taken as no restriction, so all channels are enabled.
        if (bound.graph->getProperty(bound.mixer->node, {graph::ChannelMap}, map) != 0) {
            for (std::uint32_t i = 0; i < range->length; ++i)
                enabled.insert(i);
        } else if (map.kind() == Value::Kind::Array) {
            for (auto& entry : map.arrayValue()) {
                // Map entries are channel numbers of the whole mixer. With start 2 and length 2,
                // the map [0, 3] enables just the connection's channel 1. Signed, so that a
                // negative entry falls outside the range.
                auto channel = entry.integerValue();
                if (channel >= range->start && channel < std::int64_t(range->start) + range->length)
                    enabled.insert(std::uint32_t(channel - range->start));
            }
        }
    }
    // The echo of a map that writeChannelMap set ends here, since the choice was stored before it
    // was written.
    if (enabled == storedEnabledChannels())
        return;
    willChangeAttributeForKey(LVCaptureConnectionEnabledAudioChannelsAttribute);
    storeAttribute(LVCaptureConnectionEnabledAudioChannelsAttribute, arrayOf(enabled));
    didChangeAttributeForKey(LVCaptureConnectionEnabledAudioChannelsAttribute);
}

// Rewrites this connection's entries in the mixer's shared map and keeps those of the other
// connections.
void LVCaptureConnection::writeChannelMap()
{
    auto bound = binding();
    auto range = channelRange(bound);
    if (!range)
        return;
    if (bound.mixer->scope != kGraphInputScope)
        raise(ZKInternalInconsistencyException,
            "Connection must be associated with input scope of mixer to enable and disable audio channels");
    // A mixer without a map can't leave channels out, so writeVolumes silences the disabled ones
    // instead.
    if (bound.graph->hasProperty(bound.mixer->node, {graph::ChannelMap}) != 0)
        return writeVolumes();
    Value current;
    std::vector<std::int64_t> map;
    auto status = bound.graph->getProperty(bound.mixer->node, {graph::ChannelMap}, current);
    if (status == 0 && current.kind() == Value::Kind::Array && !current.arrayValue().empty()) {
        for (auto& entry : current.arrayValue())
            map.push_back(entry.integerValue());
    } else if (status == 0 || status == kGraphPropertyHasNoValueError) {
        Value volumes;
        logIfFailed(bound.graph->getProperty(bound.mixer->node, {graph::MixerVolumes, bound.mixer->scope, 0}, volumes),
            "reading the mixer's volumes");
        for (std::size_t i = 0; i < floatsOf(volumes).size(); ++i)
            map.push_back(std::int64_t(i));
    } else {
        // After any other failure the mixer's map is unknown, and writing one could lose other
        // connections' entries.
        return;
    }
    // Indexes past the connection's own channels would reach another connection's, or none.
    std::vector<std::int64_t> ours;
    for (auto i : storedEnabledChannels())
        if (i < range->length)
            ours.push_back(std::int64_t(range->start) + i);
    auto end = std::int64_t(range->start) + range->length;
    Array result;
    bool inserted = false;
    // Replaces the old entries of this connection with `ours`, placed before the first entry past
    // its range. With start 2, length 2, channel 1 enabled and the map [0, 1, 2, 3, 4], `ours` is
    // [3] and the result [0, 1, 3, 4]. Negative entries are dropped.
    for (auto entry : map) {
        if (entry < 0 || (entry >= range->start && entry < end))
            continue;
        if (!inserted && entry >= end) {
            for (auto i : ours)
                result.emplace_back(i);
            inserted = true;
        }
        result.emplace_back(entry);
    }
    // No entry lay past the range, so this connection's channels go to the end.
    if (!inserted)
        for (auto i : ours)
            result.emplace_back(i);
    logIfFailed(bound.graph->setProperty(bound.mixer->node, {graph::ChannelMap}, Value(result)),
        "setting the mixer's channel map");
}

// Sends volume × master for each channel of this connection. What it sends comes from the stored
// attributes, so callers must store first.
void LVCaptureConnection::writeVolumes()
{
    auto bound = binding();
    auto range = channelRange(bound);
    if (!range)
        return;
    if (bound.mixer->isReadOnly)
        raise(ZKInternalInconsistencyException,
            "The connection should not have a read only relationship with its mixer when setting channel columes");
    Value current;
    if (bound.graph->getProperty(bound.mixer->node, {graph::MixerVolumes, bound.mixer->scope, 0}, current) != 0)
        return;
    // The mixer's present list is read only for its length, which the new list has to match.
    auto count = floatsOf(current).size();
    if (count == 0)
        return;
    // Only this connection's slice is filled in below; entries outside it go to the mixer as -1.
    std::vector<float> buffer(count, -1.0f);
    auto volumes = storedVolumes();
    auto master = attributeForKey(LVCaptureConnectionAudioMasterVolumeAttribute).floatValue();
    bool hasMap = bound.graph->hasProperty(bound.mixer->node, {graph::ChannelMap}) == 0;
    auto enabled = storedEnabledChannels();
    // The least of the three keeps the loop inside both lists. With start 3, length 2, two stored
    // volumes and a mixer list of 4, n is 1. The comparison before the subtraction keeps the
    // unsigned difference from wrapping when the list ends before the slice.
    auto n = std::min({std::size_t(range->length), count > range->start ? count - range->start : 0, volumes.size()});
    for (std::size_t i = 0; i < n; ++i)
        buffer[range->start + i] = !hasMap && !enabled.contains(std::uint32_t(i)) ? 0.0f : volumes[i] * master;
    logIfFailed(bound.graph->setProperty(
                    bound.mixer->node, {graph::MixerVolumes, bound.mixer->scope, 0}, Value(arrayOf(buffer))),
        "setting the mixer's volumes");
}

// Works out the stored volumes from what the mixer holds now. The mixer knows only products of
// volume and master, so each value is first compared with what writeVolumes would have sent; a
// value that differs was set by someone else and is taken over.
void LVCaptureConnection::_updateVolumes()
{
    auto bound = binding();
    auto range = channelRange(bound);
    Value current;
    auto mixerValues = range
            && bound.graph->getProperty(bound.mixer->node, {graph::MixerVolumes, bound.mixer->scope, 0}, current) == 0
        ? floatsOf(current)
        : std::vector<float> {};
    // Without a mixer, or with one that has no volumes, the connection has no channels to set, and
    // the stored list is emptied.
    if (mixerValues.empty()) {
        if (!storedVolumes().empty()) {
            willChangeAttributeForKey(LVCaptureConnectionAudioVolumesAttribute);
            storeAttribute(LVCaptureConnectionAudioVolumesAttribute, Array {});
            didChangeAttributeForKey(LVCaptureConnectionAudioVolumesAttribute);
        }
        return;
    }
    auto stored = storedVolumes();
    auto c = stored.size();
    auto length = std::size_t(range->length);
    auto master = attributeForKey(LVCaptureConnectionAudioMasterVolumeAttribute).floatValue();
    bool hasMap = bound.graph->hasProperty(bound.mixer->node, {graph::ChannelMap}) == 0;
    auto enabled = storedEnabledChannels();
    if (!hasMap) {
        // The format may have changed the number of channels. Going from two stored channels to
        // one drops index 1 from the enabled set; going from one to two adds it, so that new
        // channels start enabled.
        std::erase_if(enabled, [&](std::uint32_t i) { return i >= length && i < c; });
        for (auto i = c; i < length; ++i)
            enabled.insert(std::uint32_t(i));
    }
    auto mixerValue = [&](std::size_t i) {
        auto channel = range->start + i;
        // A channel that the mixer's list doesn't reach counts as silent.
        return channel < mixerValues.size() ? mixerValues[channel] : 0.0f;
    };
    std::vector<float> volumes;
    bool writeBack = false;
    // Under a master of 0 each product is 0, so the mixer tells nothing about the channels' own
    // volumes, and dividing by the master is impossible. The stored volumes stay; only channels
    // that are new take the mixer's value, which is then written back as a product.
    if (master == 0) {
        volumes = stored;
        for (auto i = c; i < length; ++i) {
            volumes.push_back(mixerValue(i));
            writeBack = true;
        }
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            auto raw = mixerValue(i);
            if (!hasMap && !enabled.contains(std::uint32_t(i))) {
                // A disabled channel was written as 0. If it now sounds, someone else raised it,
                // and it counts as enabled again; if not, its stored volume is kept.
                if (raw / master > 0) {
                    enabled.insert(std::uint32_t(i));
                } else {
                    volumes.push_back(i < c ? stored[i] : 1.0f);
                    continue;
                }
            }
            // Our own write stored volume × master; anything else came from outside.
            bool isOurs = i < c && std::fabs(raw - stored[i] * master) <= 1e-6f;
            if (master == 1.0f || isOurs) {
                // For our own value the stored volume is kept exactly, since dividing the product
                // again could make it drift with each round.
                volumes.push_back(isOurs ? stored[i] : raw / master);
            } else {
                // The outside value becomes the channel's own volume, and the master is applied by
                // writing back. With 0.8 stored and a master of 0.5 the mixer held 0.4; if someone
                // sets 0.6, then 0.6 is stored and 0.3 written. The report of that write matches
                // 0.6 × 0.5, so the exchange ends there.
                volumes.push_back(raw);
                writeBack = true;
            }
        }
    }
    if (volumes != stored) {
        willChangeAttributeForKey(LVCaptureConnectionAudioVolumesAttribute);
        storeAttribute(LVCaptureConnectionAudioVolumesAttribute, arrayOf(volumes));
        didChangeAttributeForKey(LVCaptureConnectionAudioVolumesAttribute);
    }
    // Only for mixers without a map; otherwise _updateChannelMap looks after the enabled set.
    if (!hasMap && enabled != storedEnabledChannels()) {
        willChangeAttributeForKey(LVCaptureConnectionEnabledAudioChannelsAttribute);
        storeAttribute(LVCaptureConnectionEnabledAudioChannelsAttribute, arrayOf(enabled));
        didChangeAttributeForKey(LVCaptureConnectionEnabledAudioChannelsAttribute);
    }
    // After both stores above, because writeVolumes reads the stored attributes. A read-only mixer
    // is left out, as writeVolumes would raise for it.
    if (writeBack && !bound.mixer->isReadOnly)
        writeVolumes();
}

std::string LVCaptureConnection::description() const
{
    return formatString(
        "<%@: %p %@ %@>", className(), this, _mediaType, LVStringForTetrakind(formatDescription()->formatType()));
}

const KeyTable& LVCaptureConnection::keyTable() const
{
    // Only the fixed properties are listed. Attributes are found by valueForKey and setValue,
    // since they differ with the media type.
    static const KeyTable table(nullptr,
        {
            key("enabled", &LVCaptureConnection::isEnabled, &LVCaptureConnection::setEnabled),
            key("mediaType", &LVCaptureConnection::mediaType),
            key("formatDescription", &LVCaptureConnection::formatDescription),
            key("connectionAttributes", &LVCaptureConnection::connectionAttributes),
        });
    return table;
}

Value LVCaptureConnection::valueForKey(std::string_view key)
{
    // The table comes first, so an attribute that bears the name of a property can't hide it.
    if (keyTable().findKey(key))
        return ZKObject::valueForKey(key);
    if (auto value = attributeForKey(key); !value.isNil())
        return value;
    // Neither a property nor an attribute, so the base class decides what an unknown key means.
    return ZKObject::valueForKey(key);
}

void LVCaptureConnection::setValue(const Value& value, std::string_view key)
{
    // An attribute goes through setAttribute, with its checks and notifications, and raises when
    // it is read-only. Properties and unknown keys go to the base class.
    if (!keyTable().findKey(key) && !attributeForKey(key).isNil())
        return setAttribute(value, key);
    ZKObject::setValue(value, key);
}

} // namespace lumavex
