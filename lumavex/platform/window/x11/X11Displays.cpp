/*
 * Reads the displays of an X server and describes them in global points, counted from the top left
 * corner of the first one. readDisplays takes them from RandR, or takes the whole root window when
 * that gives none, and sets the connection's global origin on the way. watchDisplays asks for the
 * events that tell of changes, and shapesDisplays picks out the root properties that bear on the
 * work area.
 */
#include <lumavex/platform/window/x11/X11Displays.h>

#include <algorithm>
#include <xcb/randr.h>

namespace lumavex {
namespace {

DWRect boundsOf(const X11Connection& x, int left, int top, int width, int height)
{
    // Stays in the root's coordinates and only changes pixels to points: 3840 pixels at scale 2
    // are 1920 points.
    return DWAffineTransform::scaling(1 / x.scale(), 1 / x.scale()).apply(DWRect(left, top, width, height));
}

double refreshRateOf(const xcb_randr_get_screen_resources_current_reply_t& resources, xcb_randr_mode_t id)
{
    for (const auto& mode : std::span(xcb_randr_get_screen_resources_current_modes(&resources), resources.num_modes)) {
        if (mode.id == id && mode.htotal && mode.vtotal)
            return mode.dot_clock / (double(mode.htotal) * mode.vtotal);
    }
    return 0;
}

std::vector<DWDisplay> readControllers(X11Connection& x)
{
    const auto resources
        = x.reply(xcb_randr_get_screen_resources_current_reply, xcb_randr_get_screen_resources_current(x, x.root()));
    const auto primary = x.reply(xcb_randr_get_output_primary_reply, xcb_randr_get_output_primary(x, x.root()));
    // An empty list makes readDisplays fall back to the root window.
    if (!resources || !primary)
        return {};
    std::vector<DWDisplay> displays;
    for (auto id : std::span(xcb_randr_get_screen_resources_current_crtcs(resources.get()), resources->num_crtcs)) {
        const auto info
            = x.reply(xcb_randr_get_crtc_info_reply, xcb_randr_get_crtc_info(x, id, resources->config_timestamp));
        // A controller without a mode is switched off and shows nothing.
        if (!info || !info->mode)
            continue;
        const bool isPrimary = std::ranges::count(
            std::span(xcb_randr_get_crtc_info_outputs(info.get()), info->num_outputs), primary->output);
        // The primary display goes to the front, because readDisplays takes the global origin from
        // there. If none is primary, the server's order stays.
        displays.insert(isPrimary ? displays.begin() : displays.end(),
            {id, boundsOf(x, info->x, info->y, info->width, info->height), refreshRateOf(*resources, info->mode)});
    }
    return displays;
}

/// The current desktop's work area, which a window manager keeps on the root for all displays together,
/// in the root's coordinates.
std::optional<DWRect> readWorkArea(X11Connection& x)
{
    const auto areas = x.property(x.root(), x.atom("_NET_WORKAREA")).words();
    const auto current = x.property(x.root(), x.atom("_NET_CURRENT_DESKTOP")).words();
    const std::size_t desktop = current.empty() ? 0 : current.front();
    // Each desktop has four words, so desktop 1 needs at least 8 and uses the words 4 to 7.
    if (areas.size() < 4 * (desktop + 1))
        return std::nullopt;
    const std::uint32_t* area = &areas[4 * desktop];
    return boundsOf(x, int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

} // namespace

std::optional<int> watchDisplays(X11Connection& x)
{
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // This sets the client's whole event mask on the root, so a later call with another mask would
    // replace it.
    xcb_change_window_attributes(x, x.root(), XCB_CW_EVENT_MASK, &rootEvents);
    // Version 1.3 brought the requests for current resources and the primary output that
    // readControllers makes.
    if (!x.hasExtension(xcb_randr_id) || !x.reply(xcb_randr_query_version_reply, xcb_randr_query_version(x, 1, 3)))
        return std::nullopt;
    xcb_randr_select_input(x, x.root(), XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    // The server assigns extension events their numbers at run time, so the kind is counted from
    // the extension's first.
    return xcb_get_extension_data(x, &xcb_randr_id)->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY;
}

bool shapesDisplays(X11Connection& x, xcb_atom_t property)
{
    return property == x.atom("_NET_WORKAREA") || property == x.atom("_NET_CURRENT_DESKTOP");
}

std::vector<DWDisplay> readDisplays(X11Connection& x, bool hasRandR)
{
    auto displays = hasRandR ? readControllers(x) : std::vector<DWDisplay>();
    if (displays.empty())
        displays.push_back({x.root(), boundsOf(x, 0, 0, x.screen().width_in_pixels, x.screen().height_in_pixels)});
    // A copy, not a reference, because the loop below moves the first display to (0, 0) while the
    // others still need the old origin.
    const DWPoint origin = displays.front().bounds.origin;
    x.setGlobalOrigin(origin);
    const auto workArea = readWorkArea(x);
    for (DWDisplay& display : displays) {
        // A display that the work area misses, as a stale one might, keeps all of itself.
        if (workArea && workArea->intersects(display.bounds))
            display.workArea = workArea->intersection(display.bounds);
        // Moved only after the work area has been cut, since until then both are in the root's
        // coordinates. With the first display at x 1920, one at x 0 ends up at -1920.
        display.bounds.origin = display.bounds.origin - origin;
        if (display.workArea)
            display.workArea->origin = display.workArea->origin - origin;
    }
    for (DWDisplay& display : displays) {
        // The search always succeeds, at the latest with the display itself. The first of several
        // with equal bounds finds itself and gets 0; the later ones get its id. All bounds must
        // have been moved by now, hence the second loop.
        const DWDisplay& first = *std::ranges::find(displays, display.bounds, &DWDisplay::bounds);
        display.mirroredDisplay = &first == &display ? 0 : first.id;
    }
    return displays;
}

} // namespace lumavex
