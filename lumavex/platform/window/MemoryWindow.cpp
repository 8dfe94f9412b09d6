/*
 * Keeps a window's pixels in memory, where they can be read back as an image. What is presented to
 * a pane is copied into a buffer of the pane's own; a screenshot draws the window's own pane into
 * a bitmap and then its child panes over that. A pane guards its state with its own mutex, and the
 * window guards its list of child panes with another, since surfaces may be added and presented
 * off the main thread.
 */
#include <lumavex/platform/window/MemoryWindow.h>

#include <lumavex/platform/base/Numbers.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/window/Pane.h>
#include <lumavex/platform/window/WindowServer.h>

#include <cstring>

namespace lumavex {

class MemoryWindow::MemoryPane final : public Pane {
public:
    void place(const DWRect& frame, bool isVisible) override
    {
        const std::scoped_lock lock(_mutex);
        // An empty frame stands for a hidden pane: surfaceFrames() leaves it out, and draw() clips
        // it to nothing.
        _visibleFrame = isVisible ? frame : DWRect();
    }

    PXPixelBufferRef makePixels(int width, int height) override
    {
        return PXPixelBuffer::create(width, height, kPXPixelFormatType_32BGRA);
    }

    // The damage must be whole pixels inside the buffer, as nothing clips it here. One offset
    // serves both buffers, which relies on their having the same stride: both are to come from
    // makePixels() at the same size. With 400 bytes to the row, a rect at x 10, y 2 that is 5 wide
    // starts at byte 2 × 400 + 10 × 4 = 840 and copies 20 bytes per row.
    void present(const PXPixelBufferRef& pixels, std::span<const DWRect> damage, bool isOpaque) override
    {
        const std::scoped_lock lock(_mutex);
        _isOpaque = isOpaque;
        // Nothing is carried over from a buffer of another size, so the damage that comes with a
        // new size has to cover all that is to be seen.
        if (!_shown || _shown->width() != pixels->width() || _shown->height() != pixels->height())
            _shown = makePixels(pixels->width(), pixels->height());
        constexpr std::size_t pixelSize = 4;
        for (const DWRect& rect : damage) {
            for (int row = int(rect.minY()); row < rect.maxY(); ++row) {
                const std::size_t offset = row * pixels->bytesPerRow() + std::size_t(rect.minX()) * pixelSize;
                std::memcpy(_shown->baseAddress() + offset, pixels->baseAddress() + offset,
                    std::size_t(rect.width()) * pixelSize);
            }
        }
    }

    [[nodiscard]] DWRect visibleFrame() const
    {
        const std::scoped_lock lock(_mutex);
        return _visibleFrame;
    }

    /// `frame` is measured from the top left of the context's pixels.
    void draw(DWContext& context, const DWRect& frame) const
    {
        const std::scoped_lock lock(_mutex);
        if (!_shown)
            return;
        // The clip and colour set below must not carry over to the next pane that screenshot()
        // draws into the same context.
        const DWContext::SavedState saved(context);
        // The context measures y upwards from its bottom, the frame downwards from the top. In a
        // context 100 high, a frame at y 20 has its top at 80; a buffer 30 high then fills 50 to
        // 80, and a frame 25 high clips that to 55 to 80. The buffer thus stays at the frame's top
        // left when their sizes differ.
        const double top = context.pixelBuffer()->height() - frame.minY();
        const DWRect rect(frame.minX(), top - _shown->height(), _shown->width(), _shown->height());
        context.clipToRect({frame.minX(), top - frame.height(), frame.width(), frame.height()});
        // Black beneath an opaque pane keeps what lies under it from showing through translucent
        // pixels.
        context.setFillColor(_isOpaque ? DWColor::black() : DWColor::clear());
        context.fillRect(rect);
        context.drawImage(rect, *DWImage::createWithPixelBuffer(_shown, DWBitmapLayout::nativeBitmapInfo));
    }

private:
    mutable std::mutex _mutex;
    PXPixelBufferRef _shown;
    DWRect _visibleFrame;
    bool _isOpaque = false;
};

MemoryWindow::MemoryWindow(std::shared_ptr<WindowServer> server, std::uint32_t number, const WindowTraits& traits)
    : MemoryWindow(std::move(server), number, traits, std::make_shared<MemoryPane>())
{
}

// The base class is initialised before `_pane`, so it gets a copy of the pointer and the member
// takes the original. The window's buffer therefore presents to the same pane that screenshot()
// reads.
MemoryWindow::MemoryWindow(std::shared_ptr<WindowServer> server, std::uint32_t number, const WindowTraits& traits,
    std::shared_ptr<MemoryPane> pane)
    : ServerWindow(std::move(server), number, traits, pane)
    , _pane(std::move(pane))
{
}

DWImageRef MemoryWindow::screenshot() const
{
    const DWRect whole
        = DWRect(0, 0, frame().width() * _server->scale(), frame().height() * _server->scale()).integral();
    auto context = DWContext::createBitmap(saturatingCast<int>(whole.width()), saturatingCast<int>(whole.height()));
    if (!context)
        return nullptr;
    _pane->draw(*context, whole);
    // Child panes are drawn in the order in which they were made, so a later one covers an earlier
    // one.
    for (const auto& pane : childPanes())
        pane->draw(*context, pane->visibleFrame());
    return DWContext::imageOf(std::move(context));
}

std::vector<DWRect> MemoryWindow::surfaceFrames() const
{
    std::vector<DWRect> frames;
    for (const auto& pane : childPanes()) {
        if (const DWRect frame = pane->visibleFrame(); !frame.isEmpty())
            frames.push_back(frame);
    }
    return frames;
}

void MemoryWindow::orderFront()
{
    // All memory windows share this count, which makes their orders comparable. If A and then B
    // come to the front they get 1 and 2; A again gets 3 and lies over B. The first is 1, as 0
    // means out of sight.
    static std::uint64_t lastOrder = 0;
    _appearance.stackingOrder = ++lastOrder;
}

std::shared_ptr<Pane> MemoryWindow::makeChildPane()
{
    auto pane = std::make_shared<MemoryPane>();
    const std::scoped_lock lock(_mutex);
    // The list doesn't own the panes. Those that are gone are dropped here, so that it doesn't
    // grow with each surface ever added.
    std::erase_if(_childPanes, [](const auto& child) { return child.expired(); });
    _childPanes.push_back(pane);
    return pane;
}

// Hands out owning pointers, so that callers can draw the panes after the window's mutex is
// released without their vanishing.
std::vector<std::shared_ptr<MemoryWindow::MemoryPane>> MemoryWindow::childPanes() const
{
    const std::scoped_lock lock(_mutex);
    std::vector<std::shared_ptr<MemoryPane>> panes;
    for (const auto& child : _childPanes) {
        if (auto pane = child.lock())
            panes.push_back(std::move(pane));
    }
    return panes;
}

} // namespace lumavex
