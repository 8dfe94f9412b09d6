#include <lumavex/view/StandardControllerBar.h>

namespace lumavex {

std::shared_ptr<LVMovieControllerView> StandardControllerBar::make(const DWRect& frame)
{
    return std::make_shared<StandardControllerBar>(frame);
}

StandardControllerBar::StandardControllerBar(const DWRect& frame)
    : LVMovieControllerView(frame)
    , _bar(std::make_shared<LumavexMovieControllerView>(DWRect({}, frame.size)))
{
    addSubview(_bar);
    // The bar draws itself often while the movie plays, and as a layer of its own it does so without the window's
    // other drawing.
    setWantsLayer(true);
}

void StandardControllerBar::resizeSubviewsWithOldSize(DWSize)
{
    // Set, not autoresized: the bar is never narrower than its fixed controls, so a change in size added to its
    // width would carry that floor from a tiny size into every size after it.
    _bar->setFrame(bounds());
}

ZKView* StandardControllerBar::hitTest(DWPoint point)
{
    ZKView* hit = LVMovieControllerView::hitTest(point);
    return hit == _bar.get() ? this : hit;
}

} // namespace lumavex
