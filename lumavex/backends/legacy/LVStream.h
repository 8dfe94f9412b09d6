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

    // Rates and shares in 16.16 fixed point.
    [[nodiscard]] std::int32_t averageFrameRate() const { return fixed(selector::averageFrameRate); }
    [[nodiscard]] std::int32_t expectedFrameRate() const { return fixed(selector::expectedFrameRate); }
    [[nodiscard]] std::int32_t chunksSkippedPercent() const { return fixed(selector::chunksSkippedPercent); }
    [[nodiscard]] std::int32_t packetsLostPercent() const { return fixed(selector::packetsLostPercent); }

    [[nodiscard]] std::uint32_t pixelDepth() const { return count(selector::depth); }
    /// Deeper than 32 bits is the engine's way of saying grey.
    [[nodiscard]] bool isGrayScale() const { return pixelDepth() > 32; }
    [[nodiscard]] std::uint32_t audioChannelCount() const { return count(selector::audioChannelCount); }
    [[nodiscard]] std::uint32_t audioSampleSize() const { return count(selector::audioSampleSize); }
    [[nodiscard]] double audioSampleRate() const { return _remote.get(selector::audioSampleRate); }
    [[nodiscard]] std::uint32_t chunksPlayed() const { return count(selector::chunksPlayed); }
    [[nodiscard]] std::uint32_t chunksReceived() const { return count(selector::chunksReceived); }
    [[nodiscard]] std::uint32_t chunksSkipped() const { return count(selector::chunksSkipped); }
    [[nodiscard]] std::uint32_t packetsLost() const { return count(selector::packetsLost); }
    [[nodiscard]] std::uint32_t queueSize() const { return count(selector::queueSize); }
    [[nodiscard]] std::uint32_t queueDuration() const { return count(selector::queueDuration); }
    [[nodiscard]] int index() const { return int(_remote.get(selector::streamIndex)); }

    [[nodiscard]] std::optional<std::string> videoFormatString() const
    {
        return _remote.get(selector::videoFormatString);
    }
    [[nodiscard]] std::optional<std::string> audioFormatString() const
    {
        return _remote.get(selector::audioFormatString);
    }
    [[nodiscard]] std::optional<std::string> name() const { return _remote.get(selector::streamName); }
    [[nodiscard]] std::optional<std::string> type() const { return _remote.get(selector::streamType); }
    [[nodiscard]] std::optional<std::string> mediaTypeString() const { return _remote.get(selector::mediaTypeString); }
    [[nodiscard]] std::optional<std::string> kind() const { return _remote.get(selector::streamKind); }
    /// Streams don't say.
    [[nodiscard]] std::optional<std::string> dataFormat() const { return std::nullopt; }

private:
    friend ProxyChild;
    using ProxyChild::ProxyChild;

    [[nodiscard]] std::int32_t fixed(wire::FixedSelector selector) const { return std::int32_t(_remote.get(selector)); }
    /// A stream's counts are unsigned, though a track may read the same codes as signed.
    template <class Answer>
    [[nodiscard]] std::uint32_t count(wire::Selector<5, Answer> selector) const
    {
        return std::uint32_t(_remote.get(carried(selector)));
    }
};

/// The streams of a track. Streams count from 1, so the first asked for is at index 1.
class LVStreamEnumerator final : public ProxyEnumerator<LVStream> {
public:
    /// Null for a null track.
    [[nodiscard]] static std::shared_ptr<LVStreamEnumerator> streamEnumeratorWithTrack(std::shared_ptr<LVTrack> track);
    explicit LVStreamEnumerator(std::shared_ptr<LVTrack> track);
};

} // namespace lumavex
