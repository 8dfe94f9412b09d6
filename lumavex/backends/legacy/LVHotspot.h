#pragma once

#include <lumavex/backends/legacy/ProxyChild.h>

namespace lumavex {

/// A place in a node of a panorama or object movie that does something when it is clicked, in
/// LumavexServer. Get it from its node, which it keeps alive. Any thread may use it.
class LVHotspot final : public ProxyChild<LVHotspot, LVNode> {
public:
    /// One object stands for each hotspot. Takes over the reference; null for 0.
    [[nodiscard]] static std::shared_ptr<LVHotspot> hotspotWithProxy(LVProxy proxy) { return withProxy(proxy); }

    /// The node that it was found in. Setting it doesn't register the hotspot with the node.
    [[nodiscard]] std::shared_ptr<LVNode> node() const { return parent(); }
    void setNode(const std::shared_ptr<LVNode>& node) { setParent(node); }
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    void invalidate() { std::ignore = _remote.call(routine::invalidate); }
    [[nodiscard]] std::string description() const override;

    // No movie here has hotspots, so the server answers none of their own properties: they give what an
    // unanswered call gives, and are never sent. Being enabled a hotspot shares with a track, and that is asked.
    [[nodiscard]] int index() const { return 0; }
    [[nodiscard]] int uniqueID() const { return 0; }
    [[nodiscard]] bool enabled() const { return _remote.get(selector::enabled); }
    void setEnabled(bool flag) { _remote.set(selector::enabled, flag, "setEnabled"); }
    [[nodiscard]] std::optional<std::string> comments() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> link() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> name() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> type() const { return std::nullopt; }
    /// `type` as a four-character code.
    [[nodiscard]] std::int64_t hotspotType() const;
    /// Does what a click on it would.
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    void triggerHotspot() { std::ignore = _remote.call(routine::triggerHotspot); }

private:
    friend ProxyChild;
    using ProxyChild::ProxyChild;
};

/// The hotspots of a node, from index 0 until the server has none.
class LVHotspotEnumerator final : public ProxyEnumerator<LVHotspot> {
public:
    /// Null for a null node.
    [[nodiscard]] static std::shared_ptr<LVHotspotEnumerator> hotspotEnumeratorWithNode(std::shared_ptr<LVNode> node);
    explicit LVHotspotEnumerator(std::shared_ptr<LVNode> node);
};

} // namespace lumavex
