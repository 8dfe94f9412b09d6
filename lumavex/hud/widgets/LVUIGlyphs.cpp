/*
 * Turns glyph names into layers drawn from PDF resources. A lookup walks a fixed table, loads the
 * matching glyph on its first request and hands out the same shared layer from then on, so glyphs
 * nobody asks for cost no file access.
 */
#include <lumavex/hud/widgets/LVUIGlyphs.h>

#include <lumavex/hud/LVUIKeys.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/graphics/DWPDFPage.h>

namespace lumavex {
namespace {

// The once flag can't be copied or moved, so entries are built in place and stay in their array.
struct Glyph {
    std::string_view name;
    std::string_view resourceName;
    std::once_flag isLoaded;
    std::shared_ptr<const DWLayer> layer;
};

// Each stage passes a null on to the next, so a missing resource ends as a null layer. The drawing
// is done before the layer is returned as const and shared.
std::shared_ptr<const DWLayer> CreateLayerFromResourceName(std::string_view name)
{
    const auto path = ZKBundle::libraryBundle().pathForResource(name, "pdf");
    const auto page = path ? DWPDFPage::createWithData(contentsOfFile(*path).value_or(Data())) : nullptr;
    const auto layer = page ? DWLayer::create(nullptr, page->size()) : nullptr;
    if (layer)
        page->draw(layer->context(), {{}, page->size()});
    return layer;
}

} // namespace

std::shared_ptr<const DWLayer> LVUICopyImageWithName(std::string_view name)
{
    static Glyph glyphs[] = {
        {LVUIWidgetImageValuePlayGlyph, "Play"},
        {LVUIWidgetImageValuePauseGlyph, "Pause"},
        {LVUIWidgetImageValueStopGlyph, "Stop"},
        {LVUIWidgetImageValueForwardGlyph, "Forward"},
        {LVUIWidgetImageValueBackwardGlyph, "Backward"},
        {LVUIWidgetImageValueBeginningGlyph, "Beginning"},
        {LVUIWidgetImageValueEndGlyph, "End"},
        {LVUIWidgetImageValueAudioVolumeMutedGlyph, "AudioVolumeMuted"},
        {LVUIWidgetImageValueAudioVolumeOffGlyph, "AudioVolumeOff"},
        {LVUIWidgetImageValueAudioVolumeLowGlyph, "AudioVolumeLow"},
        {LVUIWidgetImageValueAudioVolumeMediumGlyph, "AudioVolumeMedium"},
        {LVUIWidgetImageValueAudioVolumeHighGlyph, "AudioVolumeHigh"},
        {LVUIWidgetImageValueEnterFullscreenGlyph, "EnterFullscreen"},
        {LVUIWidgetImageValueExitFullscreenGlyph, "ExitFullscreen"},
        {LVUIWidgetImageValueRetreat30Glyph, "Retreat30"},
        {LVUIWidgetImageValuePreviousGlyph, "Previous"},
        {LVUIWidgetImageValueNextGlyph, "Next"},
    };
    for (Glyph& glyph : glyphs) {
        if (glyph.name != name)
            continue;
        // Every caller passes through `call_once` before reading `layer`, so no thread sees it
        // half loaded. A load that returns null counts as done and isn't tried again.
        std::call_once(glyph.isLoaded, [&] { glyph.layer = CreateLayerFromResourceName(glyph.resourceName); });
        return glyph.layer;
    }
    return nullptr;
}

} // namespace lumavex
