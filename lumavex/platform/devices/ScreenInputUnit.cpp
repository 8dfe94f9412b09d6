#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/devices/MediaBuffers.h>
#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/PXPixelBufferPool.h>
#include <lumavex/platform/media/PixelTransfer.h>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <xcb/randr.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace lumavex {
namespace {

template <class T>
struct FreeReply {
    void operator()(T* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// One connection to the X server, with what grabbing needs of it.
class ScreenConnection {
public:
    static std::unique_ptr<ScreenConnection> open()
    {
        auto connection = std::unique_ptr<ScreenConnection>(new ScreenConnection);
        int screenNumber = 0;
        connection->_x = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection->_x))
            return nullptr;
        auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection->_x));
        for (int skip = 0; skip < screenNumber && iterator.rem; ++skip)
            xcb_screen_next(&iterator);
        if (!iterator.rem)
            return nullptr;
        connection->_screen = iterator.data;
        auto fixes = Reply<xcb_xfixes_query_version_reply_t>(
            xcb_xfixes_query_version_reply(connection->_x, xcb_xfixes_query_version(connection->_x, 4, 0), nullptr));
        connection->_hasFixes = bool(fixes);
        return connection;
    }
    ~ScreenConnection()
    {
        if (_segment)
            xcb_shm_detach(_x, _segment);
        xcb_disconnect(_x);
    }

    /// The display's rectangle in pixels: a RandR controller's, else the whole screen.
    PixelRect displayRect(std::uint32_t display) const
    {
        PixelRect whole {0, 0, _screen->width_in_pixels, _screen->height_in_pixels};
        auto resources
            = Reply<xcb_randr_get_screen_resources_current_reply_t>(xcb_randr_get_screen_resources_current_reply(
                _x, xcb_randr_get_screen_resources_current(_x, _screen->root), nullptr));
        if (!resources)
            return whole;
        auto primary = Reply<xcb_randr_get_output_primary_reply_t>(
            xcb_randr_get_output_primary_reply(_x, xcb_randr_get_output_primary(_x, _screen->root), nullptr));
        std::optional<PixelRect> first, chosen;
        for (auto id : std::span(xcb_randr_get_screen_resources_current_crtcs(resources.get()), resources->num_crtcs)) {
            auto info = Reply<xcb_randr_get_crtc_info_reply_t>(xcb_randr_get_crtc_info_reply(
                _x, xcb_randr_get_crtc_info(_x, id, resources->config_timestamp), nullptr));
            if (!info || !info->mode)
                continue;
            PixelRect rect {info->x, info->y, info->width, info->height};
            bool isPrimary = primary
                && std::ranges::count(
                    std::span(xcb_randr_get_crtc_info_outputs(info.get()), info->num_outputs), primary->output);
            if (id == display)
                chosen = rect;
            if (!first || isPrimary)
                first = rect;
        }
        return chosen ? *chosen : first ? *first : whole;
    }

    /// The pixels of a rectangle of the screen, as 32-bit BGRA rows of `width` pixels.
    std::span<const std::uint8_t> grab(const PixelRect& rect)
    {
        std::size_t size = std::size_t(rect.width) * rect.height * 4;
        if (prepareSegment(size)) {
            auto reply = Reply<xcb_shm_get_image_reply_t>(xcb_shm_get_image_reply(_x,
                xcb_shm_get_image(_x, _screen->root, std::int16_t(rect.x), std::int16_t(rect.y),
                    std::uint16_t(rect.width), std::uint16_t(rect.height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, _segment, 0),
                nullptr));
            if (reply)
                return _memory->bytes().first(size);
        }
        _image.reset(xcb_get_image_reply(_x,
            xcb_get_image(_x, XCB_IMAGE_FORMAT_Z_PIXMAP, _screen->root, std::int16_t(rect.x), std::int16_t(rect.y),
                std::uint16_t(rect.width), std::uint16_t(rect.height), ~0u),
            nullptr));
        if (!_image || std::size_t(xcb_get_image_data_length(_image.get())) < size)
            return {};
        return {xcb_get_image_data(_image.get()), size};
    }

    struct Pointer {
        int x = 0, y = 0;
        bool isPressed = false;
        int hotX = 0, hotY = 0, width = 0, height = 0;
        std::vector<std::uint32_t> image;
    };
    std::optional<Pointer> pointer(bool wantsImage)
    {
        auto query = xcb_query_pointer(_x, _screen->root);
        std::optional<xcb_xfixes_get_cursor_image_cookie_t> imageCookie;
        if (wantsImage && _hasFixes)
            imageCookie = xcb_xfixes_get_cursor_image(_x);
        auto position = Reply<xcb_query_pointer_reply_t>(xcb_query_pointer_reply(_x, query, nullptr));
        Pointer pointer;
        if (imageCookie)
            if (auto cursor = Reply<xcb_xfixes_get_cursor_image_reply_t>(
                    xcb_xfixes_get_cursor_image_reply(_x, *imageCookie, nullptr))) {
                pointer.hotX = cursor->xhot;
                pointer.hotY = cursor->yhot;
                pointer.width = cursor->width;
                pointer.height = cursor->height;
                auto* pixels = xcb_xfixes_get_cursor_image_cursor_image(cursor.get());
                pointer.image.assign(pixels, pixels + std::size_t(cursor->width) * cursor->height);
            }
        if (!position)
            return std::nullopt;
        pointer.x = position->root_x;
        pointer.y = position->root_y;
        pointer.isPressed = position->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
        return pointer;
    }

private:
    ScreenConnection() = default;

    bool prepareSegment(std::size_t size)
    {
        if (_segment && _memory && _memory->bytes().size() >= size)
            return true;
        if (_segment) {
            xcb_shm_detach(_x, _segment);
            _segment = 0;
        }
        if (_noSharing)
            return false;
        _memory = SharedMemory::create(size);
        if (!_memory)
            return false;
        std::uint32_t segment = xcb_generate_id(_x);
        auto cookie = xcb_shm_attach_fd_checked(_x, segment, _memory->descriptor().duplicate().release(), false);
        if (auto* error = xcb_request_check(_x, cookie)) {
            std::free(error);
            _noSharing = true;
            return false;
        }
        _segment = segment;
        return true;
    }

    xcb_connection_t* _x = nullptr;
    xcb_screen_t* _screen = nullptr;
    bool _hasFixes = false;
    bool _noSharing = false;
    std::uint32_t _segment = 0;
    std::shared_ptr<SharedMemory> _memory;
    Reply<xcb_get_image_reply_t> _image;
};

/// Lays the pointer's premultiplied ARGB image over BGRA pixels.
void drawPointer(PXPixelBuffer& pixels, const ScreenConnection::Pointer& pointer, int left, int top)
{
    for (int row = 0; row < pointer.height; ++row) {
        int y = pointer.y - pointer.hotY - top + row;
        if (y < 0 || y >= pixels.height())
            continue;
        auto* line = pixels.baseAddress() + std::size_t(y) * pixels.bytesPerRow();
        for (int column = 0; column < pointer.width; ++column) {
            int x = pointer.x - pointer.hotX - left + column;
            if (x < 0 || x >= pixels.width())
                continue;
            std::uint32_t argb = pointer.image[std::size_t(row) * pointer.width + column];
            std::uint32_t alpha = argb >> 24;
            if (!alpha)
                continue;
            auto* pixel = line + std::size_t(x) * 4;
            for (int component = 0; component < 3; ++component) {
                std::uint32_t over = argb >> (8 * component) & 0xFF;
                pixel[component] = std::uint8_t(over + pixel[component] * (255 - alpha) / 255);
            }
        }
    }
}

/// A ring around the pointer while a button is down.
void drawClick(PXPixelBuffer& pixels, int centerX, int centerY)
{
    constexpr int outer = 18, inner = 13;
    for (int dy = -outer; dy <= outer; ++dy)
        for (int dx = -outer; dx <= outer; ++dx) {
            int distance = dx * dx + dy * dy;
            int x = centerX + dx, y = centerY + dy;
            if (distance > outer * outer || distance < inner * inner || x < 0 || y < 0 || x >= pixels.width()
                || y >= pixels.height())
                continue;
            auto* pixel = pixels.baseAddress() + std::size_t(y) * pixels.bytesPerRow() + std::size_t(x) * 4;
            pixel[0] = std::uint8_t(pixel[0] / 2);
            pixel[1] = std::uint8_t(pixel[1] / 2 + 100);
            pixel[2] = std::uint8_t(pixel[2] / 2 + 127);
        }
}

/// Grabs a display of the X server at a steady rate, on a thread of its own: a crop of it (the zero
/// rectangle is all of it), scaled down by a factor, with the pointer drawn in and, if asked, a ring
/// where it clicks. Frames carry the host time at which they were grabbed, in the unit's time scale.
class ScreenInputUnit final : public MediaUnit {
public:
    ScreenInputUnit()
        : MediaUnit(graph::ScreenInputUnit)
    {
        declareProperties(
            {{graph::ScreenFrameRate}, {graph::ScreenDisplay}, {graph::ScreenCropRect}, {graph::ScreenScaleFactor},
                {graph::ScreenMode}, {graph::ScreenClickEffect}, {graph::ScreenTimeScale}, {graph::ScreenShowsCursor}});
        storeProperty({graph::ScreenFrameRate}, 30.0);
        storeProperty({graph::ScreenScaleFactor}, 1.0);
        storeProperty({graph::ScreenClickEffect}, 1);
        storeProperty({graph::ScreenTimeScale}, 50000);
        storeProperty({graph::ScreenShowsCursor}, true);
    }

    ~ScreenInputUnit() override { stop(); }

    Errstat initialize() override
    {
        // Without a display there is nothing to grab.
        return ScreenConnection::open() ? noErr : kGraphDeviceUnavailable;
    }

    Errstat start() override
    {
        auto connection = ScreenConnection::open();
        if (!connection)
            return kGraphDeviceUnavailable;
        std::lock_guard lock(_lock);
        _stopping = false;
        _thread = std::thread([this, connection = std::move(connection)]() mutable { run(*connection); });
        return noErr;
    }

    void stop() override
    {
        {
            std::lock_guard lock(_lock);
            _stopping = true;
        }
        _wake.notify_all();
        if (_thread.joinable())
            _thread.join();
    }

    void receive(std::uint32_t, const TLSampleBuffer&) override { }

protected:
    Errstat propertyWillChange(GraphProperty property, const Value& value) override
    {
        if (property.number == graph::ScreenFrameRate && !(value.doubleValue() > 0))
            return kGraphInvalidPropertyValue;
        if (property.number == graph::ScreenScaleFactor && !(value.doubleValue() > 0 && value.doubleValue() <= 1))
            return kGraphInvalidPropertyValue;
        if (property.number == graph::ScreenTimeScale && value.integerValue() <= 0)
            return kGraphInvalidPropertyValue;
        return noErr;
    }

    void propertyDidChange(GraphProperty, const Value&) override { _wake.notify_all(); }

private:
    void run(ScreenConnection& connection)
    {
        ZKThread::setCurrentName("screen input");
        HostTime next = currentHostTime();
        for (;;) {
            double rate = std::min(property({graph::ScreenFrameRate}).doubleValue(), 240.0);
            HostTime interval = hostTicksFromSeconds(1 / (rate > 0 ? rate : 30));
            {
                std::unique_lock lock(_lock);
                _wake.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)),
                    [this] { return _stopping; });
                if (_stopping)
                    return;
            }
            HostTime now = currentHostTime();
            if (now < next)
                continue; // A change of property woke us early.
            // Pictures keep to a grid of whole intervals, however late the thread wakes: a wake nearer
            // a later point of the grid takes that point, and the points passed over count as dropped.
            // Two pictures are then never closer than an interval, which players that round times to
            // the frame rate would otherwise take for one.
            auto missed = (now - next + interval / 2) / interval;
            HostTime time = next + missed * interval;
            next = time + interval;
            grabFrame(connection, time, interval, std::int64_t(missed));
        }
    }

    void grabFrame(ScreenConnection& connection, HostTime now, HostTime interval, std::int64_t dropped)
    {
        auto display = connection.displayRect(std::uint32_t(property({graph::ScreenDisplay}).unsignedValue()));
        auto crop = property({graph::ScreenCropRect}).to<DWRect>();
        PixelRect rect = display;
        if (crop.size.width > 0 && crop.size.height > 0) {
            int left = std::clamp(int(std::lround(crop.origin.x)), 0, display.width);
            int top = std::clamp(int(std::lround(crop.origin.y)), 0, display.height);
            int right = std::clamp(int(std::lround(crop.origin.x + crop.size.width)), left, display.width);
            int bottom = std::clamp(int(std::lround(crop.origin.y + crop.size.height)), top, display.height);
            rect = {display.x + left, display.y + top, right - left, bottom - top};
        }
        if (rect.width <= 0 || rect.height <= 0)
            return;
        bool showsCursor = property({graph::ScreenShowsCursor}).boolValue();
        bool showsClicks = property({graph::ScreenClickEffect}).integerValue() == 2;
        auto pointer = showsCursor || showsClicks ? connection.pointer(showsCursor) : std::nullopt;
        auto bytes = connection.grab(rect);
        if (bytes.empty()) {
            storeProperty({graph::LastRenderError}, Value(kGraphDeviceUnavailable));
            return;
        }
        auto pixels = _pool.createPixelBuffer(rect.width, rect.height, kPXPixelFormatType_32BGRA);
        if (!pixels)
            return;
        std::size_t rowSize = std::size_t(rect.width) * 4;
        for (int row = 0; row < rect.height; ++row) {
            auto* line = pixels->baseAddress() + std::size_t(row) * pixels->bytesPerRow();
            std::memcpy(line, bytes.data() + std::size_t(row) * rowSize, rowSize);
            // The server leaves the padding byte as it likes; the picture is opaque.
            for (std::size_t alpha = 3; alpha < rowSize; alpha += 4)
                line[alpha] = 0xFF;
        }
        if (pointer && showsCursor && !pointer->image.empty())
            drawPointer(*pixels, *pointer, rect.x, rect.y);
        if (pointer && showsClicks && pointer->isPressed)
            drawClick(*pixels, pointer->x - rect.x, pointer->y - rect.y);

        double scale = property({graph::ScreenScaleFactor}).doubleValue();
        if (scale > 0 && scale < 1) {
            DWSize size {std::max(2.0, std::floor(rect.width * scale / 2) * 2),
                std::max(2.0, std::floor(rect.height * scale / 2) * 2)};
            if (auto scaled = _transfer.converted(*pixels, kPXPixelFormatType_32BGRA, size))
                pixels = scaled;
        }
        auto timescale
            = std::int32_t(std::clamp<std::int64_t>(property({graph::ScreenTimeScale}).integerValue(), 1, INT32_MAX));
        auto time = TLTimeConvertScale(hostTimeAsMediaTime(now), timescale);
        auto sample
            = pictureBuffer(std::move(pixels), time, TLTimeConvertScale(hostTimeAsMediaTime(interval), timescale));
        sample.attachments.set(kTLIOSampleBufferAttachmentKey_HostTime, now);
        if (dropped)
            sample.attachments.set(kTLIOSampleBufferAttachmentKey_DroppedFrameCount, dropped);
        emit(0, sample);
    }

    std::mutex _lock;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
    PXPixelBufferPool _pool;
    PixelTransfer _transfer {PixelTransfer::Quality::Best};
};

} // namespace

std::shared_ptr<MediaUnit> makeScreenInputUnit() { return std::make_shared<ScreenInputUnit>(); }

} // namespace lumavex
