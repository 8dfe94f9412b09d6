#pragma once

#include <lumavex/backends/legacy/ProxyChild.h>

namespace lumavex {

/// One stream of a track that LumavexServer receives over a network, with what it has received so
/// far. Get it from its track (`streamAtIndex`), which it keeps alive. Any thread may use it.
class LVStream final : public ProxyChild<LVStream, LVTrack> {
public:
    static constexpr int classVersion = 1;

    /// One object stands for each stream. Takes over the reference; null for 0.
    [[nodiscard]] static std::shared_ptr<LVStream> streamWithProxy(LVProxy proxy) { return withProxy(proxy); }

    /// The track that it was found in. Setting it doesn't register the stream with the track.
    [[nodiscard]] std::shared_ptr<LVTrack> track() const { return parent(); }
    void setTrack(const std::shared_ptr<LVTrack>& track) { setParent(track); }
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    void invalidate() { std::ignore = _remote.call(routine::invalidate); }

    // The server streams nothing, so it makes no streams and answers none of the properties that only a stream
    // has: those give what an unanswered call gives, and are never sent. What a stream shares with its track is asked.

    // Rates and shares in 16.16 fixed point, 1.0 as unanswered.
    [[nodiscard]] std::int32_t averageFrameRate() const { return wire::fixedOne(); }
    [[nodiscard]] std::int32_t expectedFrameRate() const { return wire::fixedOne(); }
    [[nodiscard]] std::int32_t chunksSkippedPercent() const { return wire::fixedOne(); }
    [[nodiscard]] std::int32_t packetsLostPercent() const { return wire::fixedOne(); }

    [[nodiscard]] std::uint32_t pixelDepth() const { return std::uint32_t(_remote.get(selector::depth)); }
    /// Deeper than 32 bits is the engine's way of saying grey.
    [[nodiscard]] bool isGrayScale() const { return pixelDepth() > 32; }
    [[nodiscard]] std::uint32_t audioChannelCount() const
    {
        return std::uint32_t(_remote.get(selector::audioChannelCount));
    }
    [[nodiscard]] std::uint32_t audioSampleSize() const
    {
        return std::uint32_t(_remote.get(selector::audioSampleSize));
    }
    [[nodiscard]] double audioSampleRate() const { return _remote.get(selector::audioSampleRate); }
    [[nodiscard]] std::uint32_t chunksPlayed() const { return 0; }
    [[nodiscard]] std::uint32_t chunksReceived() const { return 0; }
    [[nodiscard]] std::uint32_t chunksSkipped() const { return 0; }
    [[nodiscard]] std::uint32_t packetsLost() const { return 0; }
    [[nodiscard]] std::uint32_t queueSize() const { return 0; }
    [[nodiscard]] std::uint32_t queueDuration() const { return 0; }
    [[nodiscard]] int index() const { return 0; }

    [[nodiscard]] std::optional<std::string> videoFormatString() const
    {
        return _remote.get(selector::videoFormatString);
    }
    [[nodiscard]] std::optional<std::string> audioFormatString() const
    {
        return _remote.get(selector::audioFormatString);
    }
    [[nodiscard]] std::optional<std::string> name() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> type() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> mediaTypeString() const { return std::nullopt; }
    [[nodiscard]] std::optional<std::string> kind() const { return std::nullopt; }
    /// Streams don't say.
    [[nodiscard]] std::optional<std::string> dataFormat() const { return std::nullopt; }

private:
    friend ProxyChild;
    using ProxyChild::ProxyChild;
};

/// The streams of a track. Streams count from 1, so the first asked for is at index 1.
class LVStreamEnumerator final : public ProxyEnumerator<LVStream> {
public:
    /// Null for a null track.
    [[nodiscard]] static std::shared_ptr<LVStreamEnumerator> streamEnumeratorWithTrack(std::shared_ptr<LVTrack> track);
    explicit LVStreamEnumerator(std::shared_ptr<LVTrack> track);
};

} // namespace lumavex
