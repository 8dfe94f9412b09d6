/*
 * Turns a movie's text notifications into sublayers of its video layer. The first subtitle or
 * caption creates the matching layer, later ones reuse it, and a suspend notification removes it
 * until text comes again. A new layer has no frame of its own yet, so it asks the video layer for
 * a layout, which has to come back to layout().
 */
#include <lumavex/RenderingViews/TimedTextOverlay.h>

#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/compositor/RZTransaction.h>
#include <lumavex/render/LVSubtitleLayer.h>
#include <lumavex/render/OxilCaptionLayer.h>

namespace lumavex {
namespace {

void removeLayer(const RZLayerRef& layer)
{
    if (layer)
        layer->removeFromSuperlayer();
}

} // namespace

TimedTextOverlay::TimedTextOverlay(RZLayer& videoLayer, const LVMovie& movie)
    : _videoLayer(videoLayer)
{
    auto observe = [&](std::string_view name, auto handle) {
        _observations.push_back(ZKNotificationCenter::defaultCenter().addObserver(
            name, &movie, [handle](const ZKNotification& notification) {
                // Covers the whole handler, so that inserting, changing or removing a layer
                // happens without animation.
                const RZTransaction transaction(RZTransaction::withoutActions);
                handle(notification.userInfo);
            }));
    };
    observe(LVMovieSubtitleDidChangeNotification, std::bind_front(&TimedTextOverlay::subtitleDidChange, this));
    observe(
        LVMovieClosedCaptionDidChangeNotification, std::bind_front(&TimedTextOverlay::closedCaptionDidChange, this));
    // The exchange empties the member as the layer goes, so the next subtitle makes a new layer.
    observe(LVMovieDidSuspendSubtitleChangeNotification,
        [this](const Dictionary&) { removeLayer(std::exchange(_subtitleLayer, nullptr)); });
    observe(LVMovieDidSuspendClosedCaptionChangeNotification,
        [this](const Dictionary&) { removeLayer(std::exchange(_closedCaptionLayer, nullptr)); });
}

TimedTextOverlay::~TimedTextOverlay()
{
    // The video layer holds its sublayers as well, so dropping the members alone would leave the
    // text on it.
    removeLayer(_subtitleLayer);
    removeLayer(_closedCaptionLayer);
}

template <class Layer>
Layer& TimedTextOverlay::inserted(std::shared_ptr<Layer>& layer)
{
    // Only a new layer needs placing; text for an existing one leaves the layout alone.
    if (!layer) {
        layer = std::make_shared<Layer>();
        _videoLayer.insertSublayer(layer, 0);
        _videoLayer.setNeedsLayout();
    }
    return *layer;
}

void TimedTextOverlay::subtitleDidChange(const Dictionary& userInfo)
{
    inserted(_subtitleLayer)
        .setString(userInfo[LVMovieSubtitleNotificationAttributedStringParameter].object<ZKAttributedString>());
}

void TimedTextOverlay::closedCaptionDidChange(const Dictionary& userInfo)
{
    inserted(_closedCaptionLayer)
        .processCaptionCommand(userInfo[LVMovieClosedCaptionNotificationCommandParameter].to<std::uint32_t>(),
            userInfo[LVMovieClosedCaptionNotificationCommandDataParameter].dataValue());
}

void TimedTextOverlay::layout()
{
    constexpr double subtitleShareOfHeight = 0.15;
    const RZTransaction transaction(RZTransaction::withoutActions);
    const DWRect bounds = _videoLayer.bounds();
    if (_subtitleLayer) {
        // Subtitles take a strip along the bottom edge. With bounds from y 0 to 400 it is 60 high,
        // and starts at y 340 if the contents are flipped, otherwise at 0.
        const double height = subtitleShareOfHeight * bounds.height();
        _subtitleLayer->setFrame({bounds.minX(),
            _videoLayer.contentsAreFlipped() ? bounds.maxY() - height : bounds.minY(), bounds.width(), height});
    }
    if (_closedCaptionLayer)
        _closedCaptionLayer->setFrame(bounds);
}

} // namespace lumavex
