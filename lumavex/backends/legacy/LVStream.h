#pragma once

#include <lumavex/backends/legacy/RemoteObject.h>

#include <mutex>

namespace lumavex {

/// One stream of a track that LumavexServer receives over a network, with what it has received so
/// far. Get it from its track (`streamAtIndex`), which it keeps alive. Any thread may use it.
class LVStream final : public ZKObject {
public:
    static constexpr int classVersion = 1;

    ~LVStream() override;
    /// One object stands for each stream. Takes over the reference; null for 0.
    [[nodiscard]] static std::shared_ptr<LVStream> streamWithProxy(LVProxy proxy);

    [[nodiscard]] LVProxy proxy() const { return _remote.proxy(); }
    /// The track that it was found in. Setting it doesn't register the stream with the track.
    [[nodiscard]] std::shared_ptr<LVTrack> track() const;
    void setTrack(const std::shared_ptr<LVTrack>& track);
    void invalidate() { _remote.call(routine::invalidate); }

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
    explicit LVStream(LVProxy proxy);
    [[nodiscard]] std::int32_t fixed(wire::FixedSelector selector) const { return std::int32_t(_remote.get(selector)); }
    [[nodiscard]] std::uint32_t count(wire::LongSelector selector) const
    {
        return std::uint32_t(_remote.get(selector));
    }

    RemoteObject _remote;
    mutable std::mutex _mutex;
    std::shared_ptr<LVTrack> _track;
};

/// The streams of a track. Streams count from 1, so the first asked for is at index 1.
class LVStreamEnumerator {
public:
    /// Null for a null track.
    [[nodiscard]] static std::shared_ptr<LVStreamEnumerator> streamEnumeratorWithTrack(std::shared_ptr<LVTrack> track);
    explicit LVStreamEnumerator(std::shared_ptr<LVTrack> track);

    /// Null at the end; a later call asks at the next index all the same.
    [[nodiscard]] std::shared_ptr<LVStream> nextObject();
    [[nodiscard]] std::vector<std::shared_ptr<LVStream>> allObjects();

private:
    std::shared_ptr<LVTrack> _track;
    std::uint32_t _index = 0;
};

} // namespace lumavex
