#pragma once

#include <lumavex/Utilities/LVInvalidationSet.h>
#include <lumavex/backends/legacy/ProxyChild.h>

namespace lumavex {

class LVHotspot;

/// One viewpoint of a panorama or object movie in LumavexServer, with the hotspots that it shows.
/// Get it from its movie (`nodeAtIndex`, `currentNode`), which it keeps alive; any thread may use it,
/// and each call blocks until the server answers. Without a server, getters answer 0, NO or nothing.
class LVNode final : public ProxyChild<LVNode, LVMovie> {
public:
    /// One object stands for each node, so asking twice answers the same one. Takes over the
    /// reference that came with the proxy; null for 0.
    [[nodiscard]] static std::shared_ptr<LVNode> nodeWithProxy(LVProxy proxy) { return withProxy(proxy); }

    /// The movie that the node was found in. Setting it doesn't put the node in the movie's
    /// invalidation set; the movie's own look-ups do.
    [[nodiscard]] std::shared_ptr<LVMovie> movie() const { return parent(); }
    void setMovie(const std::shared_ptr<LVMovie>& movie) { setParent(movie); }
    /// Invalidates the hotspots found in it, then the node on the server. It goes on answering.
    void invalidate();
    /// With its name, when it has one.
    [[nodiscard]] std::string description() const override;

    // No movie here has nodes, so the server answers none of their properties: they give what an unanswered call
    // gives, and are never sent.
    [[nodiscard]] int index() const { return 0; }
    [[nodiscard]] int uniqueID() const { return 0; }
    [[nodiscard]] int hotspotCount() const { return 0; }
    [[nodiscard]] std::optional<std::string> comments() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> name() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> type() const { return std::nullopt; }

    /// Counts from 0. Null when the server has none there.
    [[nodiscard]] std::shared_ptr<LVHotspot> hotspotAtIndex(int index);
    [[nodiscard]] std::vector<std::shared_ptr<LVHotspot>> hotspots();

    /// A hotspot is invalidated with the node that it was found in; it isn't kept alive by it.
    void _learnAboutHotspot(const std::shared_ptr<LVHotspot>& hotspot);
    void _forgetAboutHotspot(const ZKObject* hotspot);

private:
    friend ProxyChild;
    using ProxyChild::ProxyChild;

    std::mutex _childrenMutex;
    std::unique_ptr<LVInvalidationSet> _children;
};

/// The nodes of a movie, asked for one after another from index 0 until the server has none.
class LVNodeEnumerator final : public ProxyEnumerator<LVNode> {
public:
    /// Null for a null movie.
    [[nodiscard]] static std::shared_ptr<LVNodeEnumerator> nodeEnumeratorWithMovie(std::shared_ptr<LVMovie> movie);
    explicit LVNodeEnumerator(std::shared_ptr<LVMovie> movie);
};

} // namespace lumavex
