#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/media/PXPixelBuffer.h>
#include <lumavex/platform/playback/VideoSettings.h>

namespace lumavex {

/// A movie's picture, for as long as it doesn't change.
struct MovieFrame {
    /// Its clean rectangle is what is to be seen, and its display size has the movie's proportions,
    /// though not always its size. The pixels may be a decoder's own, and must not be written to.
    PXPixelBufferRef pixels;
    /// In movie time.
    TLTimeRange range;
};

/// Gives a composition's picture at any time: its enabled video tracks through their edits, laid
/// over one another by layer and matrix. Reading on from a frame's end, or back from its start, is
/// the quickest. One thread at a time may use it; a ByteSource::Cancellation interrupts it.
class VideoReader {
public:
    /// What the pictures are for, which decides how much of the machine each one may take.
    enum class Purpose {
        /// One after another, beside other work, as an export reads them.
        Sequence,
        /// One after another at the pace of a clock, as a player reads them.
        Playing,
        /// One now and then, which the caller waits for, so several threads work on it.
        Stills,
    };

    explicit VideoReader(
        const Composition& movie, const VideoSettings& settings = {}, Purpose purpose = Purpose::Sequence);
    ~VideoReader();

    /// The size that a reader of this movie would have; empty without video.
    [[nodiscard]] static DWSize sizeOf(const Composition& movie, ApertureMode mode = ApertureMode::Clean);

    /// The decoders of media that the tracks still present are kept.
    void setComposition(const Composition& movie, const VideoSettings& settings = {});
    [[nodiscard]] DWSize size() const;

    /// Times outside the movie give its first or last frame, and empty edits the background. A movie
    /// without video fails with `errUnsupported`.
    [[nodiscard]] std::optional<MovieFrame> frameAt(TLTime time, std::shared_ptr<ZKError>* error = nullptr);
    /// The frame that holds the moment just before `time`.
    [[nodiscard]] std::optional<MovieFrame> frameBefore(TLTime time, std::shared_ptr<ZKError>* error = nullptr);
    /// The frame at `time` in pixels of its own, square and all to be seen. No size is the movie's size.
    /// A size too large to hold is refused, and so is a movie that shows too many pictures at once,
    /// where the frames that play show the front ones.
    [[nodiscard]] std::optional<MovieFrame> imageAt(
        TLTime time, PixelFormat format, DWSize size = {}, std::shared_ptr<ZKError>* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> _state;
};

} // namespace lumavex
