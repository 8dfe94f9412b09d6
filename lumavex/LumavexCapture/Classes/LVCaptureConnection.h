#pragma once

#include <lumavex/core/LVFormatDescription.h>
#include <lumavex/platform/devices/CaptureGraph.h>

#include <mutex>
#include <set>

namespace lumavex {

// Attributes of sound connections.

/// Floats, one a channel; read-only.
inline constexpr std::string_view LVCaptureConnectionAudioAveragePowerLevelsAttribute = "audioAveragePowerLevels";
/// Floats, one a channel; read-only.
inline constexpr std::string_view LVCaptureConnectionAudioPeakHoldLevelsAttribute = "audioPeakHoldLevels";
/// A float, 1.0 at first.
inline constexpr std::string_view LVCaptureConnectionAudioMasterVolumeAttribute = "audioMasterVolume";
/// Floats, one a channel.
inline constexpr std::string_view LVCaptureConnectionAudioVolumesAttribute = "audioVolumes";
/// The channels that are heard, counted from 0: an array of ascending indexes.
inline constexpr std::string_view LVCaptureConnectionEnabledAudioChannelsAttribute = "enabledAudioChannels";

inline constexpr std::string_view LVCaptureConnectionFormatDescriptionWillChangeNotification
    = "LVCaptureConnectionFormatDescriptionWillChangeNotification";
inline constexpr std::string_view LVCaptureConnectionFormatDescriptionDidChangeNotification
    = "LVCaptureConnectionFormatDescriptionDidChangeNotification";
/// With the attribute's key under LVCaptureConnectionChangedAttributeKey.
inline constexpr std::string_view LVCaptureConnectionAttributeWillChangeNotification
    = "LVCaptureConnectionAttributeWillChangeNotification";
inline constexpr std::string_view LVCaptureConnectionAttributeDidChangeNotification
    = "LVCaptureConnectionAttributeDidChangeNotification";
inline constexpr std::string_view LVCaptureConnectionChangedAttributeKey = "LVCaptureConnectionChangedAttributeKey";

/// One stream of one media type between a capture session and an input or output.
///
/// While the session's graph is built, the connection is bound to the node and element that carry
/// its media, and a sound connection is attached to the mixer where its channels meet. It follows
/// the graph: format and mixer changes reach it on the graph's threads and become notifications on
/// the main thread. Its volumes and channels are written into the mixer at once, from any thread.
class LVCaptureConnection final : public ZKObject {
public:
    struct MixerAttachment {
        GraphNode node = 0;
        std::uint32_t element = 0;
        std::uint32_t scope = 0;
        bool isReadOnly = true;
    };

    /// Null without an owner or a media type.
    [[nodiscard]] static std::shared_ptr<LVCaptureConnection> connectionWithOwner(
        const std::shared_ptr<ZKObject>& owner, std::string_view mediaType,
        std::shared_ptr<LVFormatDescription> formatDescription = nullptr, Dictionary attributes = {});
    ~LVCaptureConnection() override;

    /// The input or output that it belongs to.
    [[nodiscard]] std::shared_ptr<ZKObject> owner() const;
    void setOwner(const std::shared_ptr<ZKObject>& owner);
    [[nodiscard]] const std::string& mediaType() const { return _mediaType; }
    /// An empty description of its media type until one is known.
    [[nodiscard]] std::shared_ptr<LVFormatDescription> formatDescription() const;
    [[nodiscard]] bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);

    /// Without the levels, which are read afresh each time.
    [[nodiscard]] Dictionary connectionAttributes() const;
    void setConnectionAttributes(const Dictionary& attributes);
    [[nodiscard]] bool attributeIsReadOnly(std::string_view key) const;
    [[nodiscard]] Value attributeForKey(std::string_view key) const;
    /// Raises ZKInvalidArgumentException for an unknown or read-only key, or a value of the wrong kind.
    void setAttribute(const Value& value, std::string_view key);
    void willChangeAttributeForKey(std::string_view key);
    void didChangeAttributeForKey(std::string_view key);

    // What the session uses, on the main thread.

    [[nodiscard]] std::shared_ptr<CaptureGraph> graph() const;
    [[nodiscard]] GraphNode node() const { return _node; }
    [[nodiscard]] std::uint32_t element() const { return _element; }
    [[nodiscard]] std::uint32_t scope() const { return _scope; }
    [[nodiscard]] std::optional<MixerAttachment> extendedNodeInfo() const;
    void setGraph(std::shared_ptr<CaptureGraph> graph, GraphNode node, std::uint32_t element, std::uint32_t scope);
    void attachToAudioMixerNode(GraphNode node, std::uint32_t element, std::uint32_t scope, bool isReadOnly);
    void detachFromAudioMixerNode();

    [[nodiscard]] std::string description() const override;
    [[nodiscard]] const KeyTable& keyTable() const override;
    /// Also answers the connection's attributes.
    [[nodiscard]] Value valueForKey(std::string_view key) override;
    /// Also sets the connection's attributes.
    void setValue(const Value& value, std::string_view key) override;

    // What the listeners do on the main thread; public for tests that drive a graph by hand.
    void _updateFormatDescription();
    void _updateChannelMap();
    void _updateVolumes();

    LVCaptureConnection(const std::shared_ptr<ZKObject>& owner, std::string_view mediaType,
        std::shared_ptr<LVFormatDescription> formatDescription, Dictionary attributes);

private:
    struct ChannelRange {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    struct Binding {
        std::shared_ptr<CaptureGraph> graph;
        std::optional<MixerAttachment> mixer;
    };

    [[nodiscard]] Binding binding() const;
    [[nodiscard]] std::optional<ChannelRange> channelRange(const Binding& binding) const;
    [[nodiscard]] Array levels(std::uint32_t property) const;
    [[nodiscard]] std::vector<float> storedVolumes() const;
    [[nodiscard]] std::set<std::uint32_t> storedEnabledChannels() const;
    void storeAttribute(std::string_view key, Value value);
    void writeChannelMap();
    void writeVolumes();
    [[nodiscard]] std::function<void()> onMainThread(void (LVCaptureConnection::*update)());

    const std::string _mediaType;
    mutable std::mutex _mutex;
    std::weak_ptr<ZKObject> _owner;
    std::shared_ptr<CaptureGraph> _graph;
    GraphNode _node = 0;
    std::uint32_t _element = 0;
    std::uint32_t _scope = 0;
    std::optional<MixerAttachment> _mixer;
    std::shared_ptr<LVFormatDescription> _formatDescription;
    Dictionary _attributes;
    std::map<std::string, int, std::less<>> _attributeChangeCounts;
    std::atomic<bool> _enabled = true;
    Subscription _formatListener;
    std::vector<Subscription> _mixerListeners;
};

} // namespace lumavex
