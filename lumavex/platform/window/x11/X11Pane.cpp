/*
 * Owns one X window and copies pictures into it. makePixels hands out a buffer, in memory shared
 * with the server if it can be attached, and present copies the damaged parts to the window from
 * the segment or through the socket. _segment belongs to the buffer made last, so present must be
 * given that one. Where the window has no alpha, a picture that isn't opaque cuts the window to a
 * shape instead.
 */
#include <lumavex/platform/window/x11/X11Pane.h>

#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/base/SharedMemory.h>

#include <algorithm>
#include <xcb/shape.h>
#include <xcb/shm.h>

namespace lumavex {
namespace {

constexpr std::size_t pixelSize = 4;
constexpr std::uint8_t depthWithAlpha = 32;

xcb_rectangle_t rectangleOf(const DWRect& rect)
{
    // X refuses a window without width or height, so zero and negative lengths become 1. The
    // result lies between 1 and 32767.
    auto length
        = [](double value) { return std::uint16_t(std::max<std::int16_t>(saturatingCast<std::int16_t>(value), 1)); };
    return {saturatingCast<std::int16_t>(rect.minX()), saturatingCast<std::int16_t>(rect.minY()), length(rect.width()),
        length(rect.height())};
}

DWSRegion shapeOf(const PXPixelBuffer& pixels)
{
    // Alpha is the top byte of the pixel read as a little-endian word, so an alpha of 128 shows
    // and 127 doesn't.
    constexpr std::uint32_t halfOpaque = 0x8000'0000;
    auto shows = [](std::uint32_t pixel) { return pixel >= halfOpaque; };
    DWSRegion shape;
    for (int y = 0; y < pixels.height(); ++y) {
        const std::span row(
            reinterpret_cast<const std::uint32_t*>(pixels.baseAddress() + y * pixels.bytesPerRow()), pixels.width());
        // Rows of video are solid, which this loop finds out many pixels at a time.
        std::uint32_t common = UINT32_MAX;
        for (std::uint32_t pixel : row)
            common &= pixel;
        for (auto start = row.begin(); (start = std::find_if(start, row.end(), shows)) != row.end();) {
            // The common bits keep the top one only if every pixel has it, and then the run
            // reaches the end of the row. Otherwise the end is searched for: alphas of 255, 200,
            // 10 and 130 give a run of two at 0 and a run of one at 3.
            const auto end = shows(common) ? row.end() : std::find_if_not(start, row.end(), shows);
            shape.append(DWRect(double(start - row.begin()), y, double(end - start), 1));
            start = end;
        }
    }
    return shape;
}

} // namespace

X11Pane::X11Pane(
    std::shared_ptr<X11Connection> connection, xcb_window_t parent, std::optional<xcb_visualid_t> translucentVisual)
    : _x(std::move(connection))
    , _window(xcb_generate_id(*_x))
    , _graphics(xcb_generate_id(*_x))
    , _isTopLevel(parent == _x->root())
    , _depth(translucentVisual ? depthWithAlpha : _x->screen().root_depth)
{
    if (translucentVisual) {
        _colormap = xcb_generate_id(*_x);
        xcb_create_colormap(*_x, XCB_COLORMAP_ALLOC_NONE, _colormap, _x->root(), *translucentVisual);
    }
    // The old picture stays in place during a resize, until the new one is drawn.
    const std::uint32_t values[]
        = {0, XCB_GRAVITY_NORTH_WEST, XCB_EVENT_MASK_EXPOSURE, _colormap ? _colormap : _x->screen().default_colormap};
    // The values follow the order of the mask's bits, as X requires. Border pixel and colormap are
    // always given, since creating a window whose depth differs from its parent's fails without
    // them.
    xcb_create_window(*_x, _depth, _window, parent, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
        translucentVisual.value_or(_x->screen().root_visual),
        XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    xcb_create_gc(*_x, _graphics, _window, 0, nullptr);
}

X11Pane::~X11Pane()
{
    detachMemory();
    xcb_free_gc(*_x, _graphics);
    xcb_destroy_window(*_x, _window);
    if (_colormap)
        xcb_free_colormap(*_x, _colormap);
    _x->flush();
}

void X11Pane::configure(const DWRect& frame)
{
    const xcb_rectangle_t rect = rectangleOf(frame);
    const std::int32_t values[] = {rect.x, rect.y, rect.width, rect.height};
    xcb_configure_window(*_x, _window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

void X11Pane::place(const DWRect& frame, bool isVisible)
{
    // For a top-level pane this does nothing; configure is what moves it.
    if (_isTopLevel)
        return;
    configure(frame);
    (isVisible ? xcb_map_window : xcb_unmap_window)(*_x, _window);
    _x->flush();
}

PXPixelBufferRef X11Pane::makePixels(int width, int height)
{
    // Done even if the new buffer turns out not to be shared, so that _segment never names an
    // older one.
    detachMemory();
    const auto layout = PXPixelBuffer::Layout::of(width, height, kPXPixelFormatType_32BGRA);
    if (auto memory = layout && _x->sharesMemory() ? SharedMemory::create(layout->size) : nullptr) {
        const std::uint32_t segment = xcb_generate_id(*_x);
        // The call takes over the duplicate descriptor, and the memory keeps its own. The server
        // gets read-only access. The check waits for its verdict, and a refusal leads to the
        // ordinary buffer below.
        const auto attached = xcb_shm_attach_fd_checked(*_x, segment, memory->descriptor().duplicate().release(), true);
        if (!XcbPtr<xcb_generic_error_t>(xcb_request_check(*_x, attached))) {
            _segment = segment;
            return PXPixelBuffer::createWithSharedMemory(
                width, height, kPXPixelFormatType_32BGRA, std::move(memory), *layout);
        }
    }
    return PXPixelBuffer::create(width, height, kPXPixelFormatType_32BGRA);
}

void X11Pane::detachMemory()
{
    if (_segment)
        xcb_shm_detach(*_x, std::exchange(_segment, XCB_NONE));
}

void X11Pane::present(const PXPixelBufferRef& pixels, std::span<const DWRect> damage, bool isOpaque)
{
    // No shape means the whole window. The shape is worked out only when needed, because that
    // reads every pixel.
    setShape(isOpaque || _depth == depthWithAlpha ? std::nullopt : std::optional(shapeOf(*pixels)));
    for (const DWRect& part : damage) {
        const xcb_rectangle_t rect = rectangleOf(part);
        if (_segment) {
            // The width is that of a whole row in memory, padding included: rows of 448 bytes
            // count as 112 pixels, even if the picture is only 100 wide.
            xcb_shm_put_image(*_x, _window, _graphics, pixels->bytesPerRow() / pixelSize, pixels->height(), rect.x,
                rect.y, rect.width, rect.height, rect.x, rect.y, _depth, XCB_IMAGE_FORMAT_Z_PIXMAP, false, _segment, 0);
        } else {
            putThroughSocket(*pixels, rect);
        }
    }
    // The server copies from the segment only when it reaches the request, so the pixels mustn't
    // change before then.
    _x->synchronize();
}

void X11Pane::putThroughSocket(const PXPixelBuffer& pixels, const xcb_rectangle_t& rect)
{
    // Whole rows lie together in memory. They go in strips that any server accepts.
    constexpr std::size_t stripSize = 200'000;
    const std::size_t rowSize = pixels.bytesPerRow();
    // Rows of 4000 bytes go 50 at a time, so 120 rows take strips of 50, 50 and 20. A row longer
    // than a strip still goes alone.
    const int stripRows = std::max(1, int(stripSize / rowSize));
    for (int y = rect.y, end = rect.y + rect.height; y < end; y += stripRows) {
        const int rows = std::min(stripRows, end - y);
        // The strip starts at the left edge whatever the damage's x is, and the server clips what
        // reaches past the window.
        xcb_put_image(*_x, XCB_IMAGE_FORMAT_Z_PIXMAP, _window, _graphics, rowSize / pixelSize, rows, 0, std::int16_t(y),
            0, _depth, rows * rowSize, pixels.baseAddress() + y * rowSize);
    }
}

void X11Pane::setShape(std::optional<DWSRegion> shape)
{
    // _shape starts out empty, as a new window has no shape, so a pane that is always opaque sends
    // no request here.
    if (shape == _shape || !_x->hasExtension(xcb_shape_id))
        return;
    _shape = std::move(shape);
    if (!_shape) {
        // An empty mask takes the shape away. An empty region is different: it sends no rectangles
        // and leaves nothing of the window to see.
        xcb_shape_mask(*_x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, _window, 0, 0, XCB_NONE);
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    std::ranges::transform(_shape->rects(), std::back_inserter(rects), rectangleOf);
    xcb_shape_rectangles(*_x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, _window, 0, 0,
        rects.size(), rects.data());
}

} // namespace lumavex
