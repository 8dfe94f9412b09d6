#include <lumavex/view/StandardControllerBar.h>

#include <lumavex/platform/compositor/Autoresizing.h>

namespace lumavex {

std::shared_ptr<LVMovieControllerView> StandardControllerBar::make(const DWRect& frame)
{
    return std::make_shared<StandardControllerBar>(frame);
}

StandardControllerBar::StandardControllerBar(const DWRect& frame)
    : LVMovieControllerView(frame)
    , _bar(std::make_shared<LumavexMovieControllerView>(DWRect({}, frame.size)))
{
    _bar->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(_bar);
    // The bar draws itself often while the movie plays, and as a layer of its own it does so without the window's
    // other drawing.
    setWantsLayer(true);
}

ZKView* StandardControllerBar::hitTest(DWPoint point)
{
    ZKView* hit = LVMovieControllerView::hitTest(point);
    return hit == _bar.get() ? this : hit;
}

} // namespace lumavex
