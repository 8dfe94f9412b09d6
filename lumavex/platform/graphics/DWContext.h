#pragma once

#include <lumavex/platform/graphics/DWGradient.h>
#include <lumavex/platform/graphics/DWImage.h>
#include <lumavex/platform/graphics/DWPath.h>

namespace lumavex {

class Canvas;
class DWLayer;
struct Mark;

/// How what is drawn combines with what is there. No mode touches anything outside the shape drawn.
enum class DWBlendMode {
    Normal,
    Copy,
    Clear,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut
};

/// The offset and the blur are in base space, so the current transform doesn't change them.
struct DWShadow {
    DWSize offset;
    double blur = 0;
    DWColor color = DWColor::gray(0, 1.0 / 3);
};

struct DWGradientExtension {
    bool beforeStart = false;
    bool afterEnd = false;
};

/// Draws in two dimensions into a bitmap, a layer or a PDF document. One thread at a time may use it.
///
/// Device space has one unit for each pixel, its origin at the bottom left and y growing upwards. User space
/// starts out as base space, which is device space times the context's scale. Drawing with numbers
/// that aren't finite, or through a transform that flattens the plane, draws nothing and does no harm.
class DWContext {
public:
    /// Saves the graphics state for a scope.
    class [[nodiscard]] SavedState {
    public:
        explicit SavedState(DWContext& context)
            : _context(context)
        {
            _context.saveGState();
        }
        SavedState(const SavedState&) = delete;
        ~SavedState() { _context.restoreGState(); }

    private:
        DWContext& _context;
    };

    /// Transparent at first, and measured in pixels. Null for an empty or absurd size.
    [[nodiscard]] static std::unique_ptr<DWContext> createBitmap(int width, int height, double scale = 1);
    /// Draws straight into the buffer, which is premultiplied BGRA. Null for any other format.
    [[nodiscard]] static std::unique_ptr<DWContext> createWithPixelBuffer(PXPixelBufferRef buffer, double scale = 1);
    /// A document of one page, of `size` points, that `draw` fills. Empty for an empty size.
    [[nodiscard]] static Data PDFDataByDrawing(DWSize size, const std::function<void(DWContext&)>& draw);
    ~DWContext();

    /// The pixels of a bitmap context; null for others.
    [[nodiscard]] const PXPixelBufferRef& pixelBuffer() const { return _pixels; }
    /// A copy of them.
    [[nodiscard]] DWImageRef createImage() const;
    /// The same without the copy, from a context that has done its drawing.
    [[nodiscard]] static DWImageRef imageOf(std::unique_ptr<DWContext> context);

    // The graphics state: everything that has a setter, the transform and the clip.

    void saveGState();
    /// Does nothing when no state is saved.
    void restoreGState();

    /// From user space to device space.
    [[nodiscard]] const DWAffineTransform& CTM() const;
    /// From base space to device space.
    [[nodiscard]] DWAffineTransform baseCTM() const { return DWAffineTransform::scaling(_scale, _scale); }
    void concatCTM(const DWAffineTransform& transform);
    void translateCTM(double x, double y) { concatCTM(DWAffineTransform::translation(x, y)); }
    void scaleCTM(double x, double y) { concatCTM(DWAffineTransform::scaling(x, y)); }
    void rotateCTM(double radians) { concatCTM(DWAffineTransform::rotation(radians)); }
    /// Mirrors user space about the rectangle's horizontal centre line.
    void flipCTM(const DWRect& rect) { concatCTM({1, 0, 0, -1, 0, rect.minY() + rect.maxY()}); }
    /// For a point, a size or a rectangle.
    template <class Geometry>
    [[nodiscard]] Geometry convertToDeviceSpace(const Geometry& geometry) const
    {
        return CTM().apply(geometry);
    }
    template <class Geometry>
    [[nodiscard]] Geometry convertToUserSpace(const Geometry& geometry) const
    {
        return CTM().inverted().value_or(DWAffineTransform {}).apply(geometry);
    }
    /// The rectangle grown to whole device pixels.
    [[nodiscard]] DWRect alignedToPixels(const DWRect& rect) const
    {
        return convertToUserSpace(convertToDeviceSpace(rect).integral());
    }

    void setFillColor(const DWColor& color);
    void setStrokeColor(const DWColor& color);
    void setStrokeStyle(const DWStrokeStyle& style);
    void setLineWidth(double width);
    void setAlpha(double alpha);
    void setBlendMode(DWBlendMode mode);
    void setShouldAntialias(bool shouldAntialias);
    /// Shapes outside the clip cast their shadows into it.
    void setShadow(const std::optional<DWShadow>& shadow);
    /// While this is set, drawing gives a focus ring around each shape's opaque part instead of the shape.
    void setDrawsFocusRings(bool drawsFocusRings);

    void clip(const DWPath& path, DWFillRule rule = DWFillRule::NonZero);
    void clipToRect(const DWRect& rect) { clip(DWPath::withRect(rect)); }
    /// Scales what is drawn by the image's alpha, and hides everything outside the rectangle.
    void clipToMask(const DWRect& rect, const DWImage& mask);
    [[nodiscard]] DWRect clipBoundingBox() const;

    // Drawing.

    void fill(const DWPath& path, DWFillRule rule = DWFillRule::NonZero);
    void stroke(const DWPath& path);
    void fillRect(const DWRect& rect) { fill(DWPath::withRect(rect)); }
    /// Fills a band of that width along the inside of the rectangle's edges.
    void frameRect(const DWRect& rect, double width = 1);
    void clearRect(const DWRect& rect);
    /// Over all of the clip that lies between the lines through the two points, or beyond them if it is extended.
    void drawLinearGradient(const DWGradient& gradient, DWPoint start, DWPoint end, DWGradientExtension extension = {});
    /// The image's top row goes along the rectangle's maximum y.
    void drawImage(const DWRect& rect, const DWImage& image) { drawImage(rect, image, rect); }
    /// The same, covering `area`: less of the image, or more by repeating the pixels at its edges.
    void drawImage(const DWRect& rect, const DWImage& image, const DWRect& area);
    void drawLayer(const DWRect& rect, const DWLayer& layer);

    /// What is drawn until the layer ends is composited as one shape, with the alpha, blend mode, shadow and
    /// clip of now. Inside the layer those start afresh. Each end restores the state that its beginning found.
    void beginTransparencyLayer(const std::optional<DWRect>& bounds = {});
    void endTransparencyLayer();

    // The current path, which isn't part of the graphics state. Using it empties it.

    void beginPath() { _path = {}; }
    void addPath(const DWPath& path) { _path.addPath(path.transformed(CTM())); }
    void replacePathWithStrokedPath();
    void fillPath(DWFillRule rule = DWFillRule::NonZero) { fill(takePath(), rule); }
    void strokePath() { stroke(takePath()); }
    void clipToPath(DWFillRule rule = DWFillRule::NonZero) { clip(takePath(), rule); }

private:
    friend class DWLayer;
    friend class DWPDFPage;
    friend class TextLayout;
    struct State;

    DWContext(std::shared_ptr<Canvas> canvas, double height, double scale);

    [[nodiscard]] State& state();
    /// Canvases have their origin at the top left, and y growing downwards.
    [[nodiscard]] DWAffineTransform userToCanvas() const;
    [[nodiscard]] DWPath outlineOf(const DWPath& path) const;
    [[nodiscard]] DWPath takePath();
    void draw(const Mark& mark);

    const double _height;
    const double _scale;
    PXPixelBufferRef _pixels;
    std::vector<State> _states;
    DWPath _path;
};

} // namespace lumavex
