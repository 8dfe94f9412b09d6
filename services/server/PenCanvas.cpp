#include <services/server/PenCanvas.h>

#include <lumavex/platform/base/RunLoopSource.h>
#include <lumavex/platform/base/ZKRunLoop.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <services/server/ServerMovie.h>

#include <cmath>

namespace lumavex {

PenCanvas::PenCanvas()
    : _timer(std::make_shared<ZKTimer>(noHostTime, ZKTimer::AfterFiring::Disarm, 0, [this] { showDueFrames(); }))
{
    ZKRunLoop::mainRunLoop()->add(_timer);
}

PenCanvas::~PenCanvas() { _timer->invalidate(); }

bool PenCanvas::setWindow(std::uint32_t number)
{
    _window = ForeignWindow::withNumber(number);
    if (!_window)
        return false;
    _window->setExposed([this] {
        if (_shown)
            show(_shown);
    });
    return true;
}

void PenCanvas::setPlace(const Corners& corners, std::optional<DWSRegion> clip)
{
    _corners = corners;
    _clip = std::move(clip);
}

void PenCanvas::draw(ServerMovie& movie)
{
    if (!_window)
        return;
    if (auto frame = movie.stillReader().imageAt(movie.player().time(), kPXPixelFormatType_32BGRA))
        show(movie.flatView().applied(frame->pixels));
}

void PenCanvas::schedule(PXPixelBufferRef pixels, HostTime dueTime)
{
    _scheduled.emplace_back(dueTime, std::move(pixels));
    if (_scheduled.size() == 1)
        _timer->setFireTime(dueTime);
}

void PenCanvas::flush()
{
    _scheduled.clear();
    _timer->setFireTime(noHostTime);
}

void PenCanvas::showDueFrames()
{
    // Only the last of the frames that are due is worth showing.
    PXPixelBufferRef due;
    const HostTime now = currentHostTime();
    while (!_scheduled.empty() && _scheduled.front().first <= now) {
        due = std::move(_scheduled.front().second);
        _scheduled.pop_front();
    }
    if (due && _window)
        show(std::move(due));
    _timer->setFireTime(_scheduled.empty() ? noHostTime : _scheduled.front().first);
}

void PenCanvas::show(PXPixelBufferRef shown)
{
    _shown = std::move(shown);
    const PXPixelBuffer& pixels = *_shown;
    const double scale = _window->scale();
    auto [left, right] = std::ranges::minmax(_corners, {}, &DWPoint::x);
    auto [top, bottom] = std::ranges::minmax(_corners, {}, &DWPoint::y);
    // Whole pixels, within the reach of the window's coordinates.
    constexpr double reach = 32767;
    const DWRect place = DWRect(std::round(left.x * scale), std::round(top.y * scale),
        std::round((right.x - left.x) * scale), std::round((bottom.y - top.y) * scale))
                             .intersection({0, 0, reach, reach});
    if (place.isEmpty())
        return;
    auto scaled = PXPixelBuffer::create(int(place.width()), int(place.height()), kPXPixelFormatType_32BGRA);
    const DWRect whole(0, 0, pixels.width(), pixels.height());
    if (!scaled
        || PixelTransfer(PixelTransfer::Quality::Fast).transfer(pixels, whole, *scaled, DWRect({}, place.size))
            != noErr)
        return;
    DWSRegion seen = DWSRegion::withRect(place);
    if (_clip) {
        DWSRegion clip;
        for (const DWRect& rect : _clip->rects())
            clip.append({rect.minX() * scale, rect.minY() * scale, rect.width() * scale, rect.height() * scale});
        seen = seen.intersection(clip);
    }
    _window->draw(*scaled, place.origin, seen);
}

} // namespace lumavex
