/*
 * Prepares Pango layouts and font descriptions for the text code, and drops the font caches when
 * the process ends. The layouts of a thread share one context, which fixes the rendering options
 * once. The teardown at exit depends on that context having let go of the font map first.
 */
#include <lumavex/platform/graphics/Pango.h>
#include <lumavex/platform/graphics/TextLayout.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace lumavex {

PangoLayoutHandle createPangoLayout()
{
    using Context = std::unique_ptr<PangoContext, Releaser<g_object_unref>>;
    thread_local const Context context = [] {
        Context made(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        const std::unique_ptr<cairo_font_options_t, Releaser<cairo_font_options_destroy>> options(
            cairo_font_options_create());
        cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(made.get(), options.get());
        pango_context_set_round_glyph_positions(made.get(), false);
        return made;
    }();
    return PangoLayoutHandle(pango_layout_new(context.get()));
}

PangoFontHandle pangoFontOf(const ZKFont& font)
{
    PangoFontHandle description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.familyName().c_str());
    // Absolute sizes are in Pango units and ignore the resolution: 12 points become 12 * 1024 =
    // 12288.
    pango_font_description_set_absolute_size(description.get(), font.pointSize() * PANGO_SCALE);
    pango_font_description_set_weight(
        description.get(), font.traits().isBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(
        description.get(), font.traits().isItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

void releaseFontCachesAtExit()
{
    // Exit destroys the thread's own objects, its context among them, before it calls this. Fonts that
    // something still holds keep the caches under them, which must then stay.
    static const int registered = std::atexit([] {
        gpointer map = pango_cairo_font_map_get_default();
        // The weak pointer turns `map` null if dropping the default reference below destroys the
        // font map.
        g_object_add_weak_pointer(G_OBJECT(map), &map);
        pango_cairo_font_map_set_default(nullptr);
        if (map) {
            // `map` is a local variable, so GObject must forget its address before this returns.
            g_object_remove_weak_pointer(G_OBJECT(map), &map);
            return;
        }
        // Cairo's fonts hold Fontconfig patterns, so Cairo lets go before Fontconfig shuts down.
        cairo_debug_reset_static_data();
        FcFini();
    });
    std::ignore = registered;
}

} // namespace lumavex
