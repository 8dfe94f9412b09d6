#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/devices/GraphTypes.h>

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace lumavex {

class MediaGraph;

/// A unit that can make its next buffer a sync sample when asked, such as a compressor.
class KeyFrameSource {
public:
    virtual ~KeyFrameSource() = default;
    virtual void requestKeyFrame() = 0;
};

/// One processing unit of a media graph: it takes buffers on its inputs and gives buffers on its
/// outputs. Buffers are pushed: a source unit's thread carries each buffer through every unit
/// downstream of it, except where a unit hands work to a thread of its own (the compressor, the
/// file writer and the consumers do, so that a slow stage never holds up capture).
///
/// Properties hold Values. Any thread may read and write them while the graph runs, and a change
/// takes effect with the next buffer. The graph calls the rest from the thread that builds it.
class MediaUnit : public ZKObject {
public:
    explicit MediaUnit(GraphUnitCode code);
    ~MediaUnit() override;

    [[nodiscard]] GraphUnitCode code() const { return _code; }

    // Properties. kGraphUnknownPropertyError for one that the unit doesn't have.

    [[nodiscard]] Errstat hasProperty(GraphProperty property) const;
    Errstat getProperty(GraphProperty property, Value& value) const;
    Errstat setProperty(GraphProperty property, const Value& value);
    /// `listener` runs after each change, on the thread that made it, until the subscription ends.
    Subscription addPropertyListener(GraphProperty property, std::function<void()> listener);

    // The life of the unit in a running graph.

    virtual Errstat initialize() { return noErr; }
    virtual Errstat start() { return noErr; }
    /// Returns once no buffer is being carried through the unit and none of its callbacks runs.
    virtual void stop() { }
    virtual void uninitialize() { }

    /// Takes a buffer on an input. Called on the thread of the unit upstream.
    virtual void receive(std::uint32_t input, const TLSampleBuffer& buffer) = 0;
    /// Called when an input is connected or disconnected.
    virtual void inputsChanged() { }

protected:
    /// What a unit answers for its own properties. The base keeps the values; a unit checks or acts
    /// on a value in `propertyWillChange` (a non-zero status refuses it) and `propertyDidChange`.
    struct PropertyRule {
        std::uint32_t number;
        /// Bit n: scope n.
        std::uint32_t scopes = 1;
        bool isReadOnly = false;
    };
    void declareProperties(std::initializer_list<PropertyRule> rules);
    virtual Errstat propertyWillChange(GraphProperty, const Value&) { return noErr; }
    virtual void propertyDidChange(GraphProperty, const Value&) { }
    /// For the unit's own changes to read-only properties; listeners hear of them.
    void storeProperty(GraphProperty property, Value value);
    [[nodiscard]] Value property(GraphProperty property) const;

    /// Gives a buffer to whatever is connected to an output, and to the render notification. Updates
    /// the output's StreamFormat when the format changes.
    void emit(std::uint32_t output, const TLSampleBuffer& buffer);
    /// What feeds an input, if anything.
    [[nodiscard]] std::shared_ptr<MediaUnit> upstream(std::uint32_t input) const;
    [[nodiscard]] bool isRunning() const { return _running.load(); }
    [[nodiscard]] std::shared_ptr<MediaUnit> self() { return std::static_pointer_cast<MediaUnit>(shared_from_this()); }

private:
    friend class MediaGraph;
    /// Keeps the input's StreamFormat, then hands the buffer to `receive` while the unit runs.
    void accept(std::uint32_t input, const TLSampleBuffer& buffer);
    struct Downstream {
        std::uint32_t output;
        std::weak_ptr<MediaUnit> unit;
        std::uint32_t input;
    };
    struct Listener {
        GraphProperty property;
        std::shared_ptr<std::function<void()>> listener;
    };
    [[nodiscard]] const PropertyRule* ruleFor(GraphProperty property) const;
    void notifyListeners(GraphProperty property);

    const GraphUnitCode _code;
    std::vector<PropertyRule> _rules;
    mutable std::mutex _propertiesLock;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, Value> _properties;
    std::vector<Listener> _listeners;
    mutable std::mutex _downstreamLock;
    std::vector<Downstream> _downstream;
    std::map<std::uint32_t, std::weak_ptr<MediaUnit>> _upstream;
    std::map<std::pair<std::uint32_t, std::uint32_t>, TLFormatDescriptionRef> _formats;
    std::shared_ptr<const GraphRenderNotification> _renderNotification;
    std::atomic<bool> _running = false;
};

/// Makes the unit for a code, or null for a code that has no unit. The device input units ("tinp"
/// with "dal " or "hal ") find their device through property DeviceObject.
[[nodiscard]] std::shared_ptr<MediaUnit> makeMediaUnit(GraphUnitCode code);

} // namespace lumavex
