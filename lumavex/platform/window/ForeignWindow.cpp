#include <lumavex/platform/window/ForeignWindow.h>

#include <lumavex/platform/window/x11/X11Connection.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace lumavex {
namespace {

constexpr std::size_t pixelSize = 4;
/// Requests no larger than any server accepts.
constexpr std::size_t stripSize = 200'000;

/// The one connection of the process, made on first need; null when there is no display.
std::shared_ptr<X11Connection> connection()
{
    static const auto shared = std::getenv("DISPLAY") ? X11Connection::open(nullptr) : nullptr;
    return shared;
}

/// The windows of this process that would hear of their exposure. On the main thread.
std::vector<ForeignWindow*>& liveWindows()
{
    static std::vector<ForeignWindow*> windows;
    return windows;
}

} // namespace

std::unique_ptr<ForeignWindow> ForeignWindow::withNumber(std::uint32_t number)
{
    auto x = connection();
    if (!x || number == XCB_NONE)
        return nullptr;
    auto geometry = x->reply(xcb_get_geometry_reply, xcb_get_geometry(*x, number));
    // Only windows of the screen's own pixels take ours as they are.
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return nullptr;
    // Each program chooses its own events of a window, so this leaves its owner's as they were.
    [[maybe_unused]] static const bool isListening = [&] {
        x->startEvents([](const xcb_generic_event_t& event) {
            // The last of a run of exposures, so that the window is drawn into once for all of them.
            if (const auto& exposure = eventAs<xcb_expose_event_t>(event);
                kindOf(event) == XCB_EXPOSE && exposure.count == 0)
                tellExposed(exposure.window);
        });
        return true;
    }();
    const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(*x, number, XCB_CW_EVENT_MASK, &events);
    return std::unique_ptr<ForeignWindow>(new ForeignWindow(std::move(x), number, geometry->depth));
}

void ForeignWindow::tellExposed(std::uint32_t number)
{
    // A copy: a window may go while it is told.
    for (ForeignWindow* window : std::vector(liveWindows())) {
        if (std::ranges::count(liveWindows(), window) && window->_number == number && window->_exposed)
            window->_exposed();
    }
}

bool ForeignWindow::isAvailable() { return connection() != nullptr; }

ForeignWindow::ForeignWindow(std::shared_ptr<X11Connection> connection, std::uint32_t number, std::uint8_t depth)
    : _connection(std::move(connection))
    , _number(number)
    , _depth(depth)
{
    liveWindows().push_back(this);
}

ForeignWindow::~ForeignWindow() { std::erase(liveWindows(), this); }

double ForeignWindow::scale() const { return _connection->scale(); }

void ForeignWindow::draw(const PXPixelBuffer& pixels, DWPoint origin, const DWSRegion& clip)
{
    if (pixels.pixelFormat() != kPXPixelFormatType_32BGRA)
        return;
    const X11Connection& x = *_connection;
    const xcb_gcontext_t graphics = xcb_generate_id(x);
    xcb_create_gc(x, graphics, _number, 0, nullptr);
    const DWRect placed(std::round(origin.x), std::round(origin.y), pixels.width(), pixels.height());
    std::vector<std::uint8_t> strip;
    for (const DWRect& part : clip.rects()) {
        const DWRect shown = part.intersection(placed);
        if (shown.isEmpty())
            continue;
        // The rows of the part, side by side, as the request carries them.
        const auto left = std::size_t(shown.minX() - placed.minX());
        const auto width = std::size_t(shown.width());
        const int top = int(shown.minY() - placed.minY());
        const int height = int(shown.height());
        const int stripRows = std::max(1, int(stripSize / (width * pixelSize)));
        for (int row = 0; row < height; row += stripRows) {
            const int rows = std::min(stripRows, height - row);
            strip.resize(rows * width * pixelSize);
            for (int each = 0; each < rows; ++each) {
                const std::uint8_t* source
                    = pixels.baseAddress() + (top + row + each) * pixels.bytesPerRow() + left * pixelSize;
                std::copy_n(source, width * pixelSize, strip.data() + each * width * pixelSize);
            }
            xcb_put_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, _number, graphics, width, rows, std::int16_t(shown.minX()),
                std::int16_t(shown.minY() + row), 0, _depth, strip.size(), strip.data());
        }
    }
    xcb_free_gc(x, graphics);
    x.synchronize();
}

} // namespace lumavex
