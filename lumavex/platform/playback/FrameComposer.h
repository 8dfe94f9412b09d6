#pragma once

#include <lumavex/platform/container/Composition.h>
#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/platform/playback/ProfileConversion.h>
#include <lumavex/platform/playback/VideoSettings.h>

#include <deque>

namespace lumavex {

/// Makes a movie's picture from those of its video tracks. One thread at a time may use it.
class FrameComposer {
public:
    /// Where a video track's pictures go.
    struct Layer {
        Track track;
        /// From the unit square to the movie's picture, whose top left corner is the origin.
        DWAffineTransform placement;
        /// How its pictures go over those below.
        GraphicsMode mode;
    };

    /// Pictures that are drawn, because they are turned, layered or changed, are converted at `quality`,
    /// or at their best where a track prefers it.
    FrameComposer(const Composition& movie, VideoSettings settings,
        PixelTransfer::Quality quality = PixelTransfer::Quality::Fast);

    /// Empty when there is nothing to see.
    [[nodiscard]] DWSize size() const { return _size; }
    /// Why a still of this size isn't made: a matrix may ask for one far too large to hold. Frames that
    /// play are drawn smaller instead.
    [[nodiscard]] static std::shared_ptr<ZKError> refusalOfSize(DWSize size);
    /// From back to front.
    [[nodiscard]] const std::vector<Layer>& layers() const { return _layers; }

    /// Whether the layer's picture hides everything below it, so that those needn't be decoded.
    [[nodiscard]] bool hidesAllBelow(std::size_t layer, const PXPixelBuffer& picture) const;

    /// Takes a picture, or null, for each layer. A lone upright picture that needs no change is
    /// shared, not copied. Null when memory runs out.
    [[nodiscard]] PXPixelBufferRef compose(const std::vector<PXPixelBufferRef>& pictures);

private:
    [[nodiscard]] DWRect shownPart(std::size_t layer, const PXPixelBuffer& picture) const;
    [[nodiscard]] PXPixelBufferRef passedThrough(const PXPixelBuffer& picture);
    [[nodiscard]] PXPixelBufferRef blankCanvas();
    [[nodiscard]] bool draw(std::size_t layer, const PXPixelBuffer& picture, PXPixelBuffer& canvas);

    [[nodiscard]] bool needsDrawing(std::size_t layer) const;
    /// The picture itself, or a copy of it with its fields joined and its colours taken from its
    /// profile, as the layer's track asks.
    [[nodiscard]] PXPixelBufferRef prepared(std::size_t layer, const PXPixelBuffer& picture);

    /// What a layer keeps from frame to frame.
    struct Scaler {
        explicit Scaler(PixelTransfer::Quality quality)
            : transfer(quality)
        {
        }

        PixelTransfer transfer;
        PXPixelBufferPool pool;
        /// For pictures whose fields are joined before they are scaled.
        PixelTransfer unscaled {PixelTransfer::Quality::Fast};
        PXPixelBufferPool unscaledPool;
    };

    /// Each holds buffers as large as its pictures, so only the layers that were drawn last keep theirs.
    [[nodiscard]] Scaler& scalerOf(std::size_t layer);

    const VideoSettings _settings;
    const PixelTransfer::Quality _quality;
    std::vector<Layer> _layers;
    std::deque<std::optional<Scaler>> _scalers;
    /// The layers that have scalers, the latest to be drawn first.
    std::deque<std::size_t> _recentScalers;
    /// For each layer, from the colours of its track's own profile, if it has one.
    std::vector<ProfileConversion> _fromProfiles;
    DWSize _size;
    PXPixelBufferPool _canvases;
};

} // namespace lumavex
