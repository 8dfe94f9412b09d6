/*
 * Reads the first page of a PDF through a library that is loaded at run time, and draws it into a
 * context. Creating a page loads the library, parses the data and measures the page; a failure at
 * any step gives null. A page that exists therefore proves that the function table is there, which
 * drawing relies on. Draws of one page are serialised, because they share its handles.
 */
#include <lumavex/platform/graphics/DWPDFPage.h>

#include <lumavex/platform/graphics/Canvas.h>

#include <dlfcn.h>
#include <poppler.h>

namespace lumavex {
namespace {

/// The PDF library and what it brings are loaded with the first document rather than with every
/// program, most of which never read one.
struct Poppler {
    // Each pointer takes its type from the library's header, so calls are type-checked although
    // nothing is linked.
    decltype(&poppler_document_new_from_bytes) documentNewFromBytes = nullptr;
    decltype(&poppler_document_get_n_pages) documentGetNPages = nullptr;
    decltype(&poppler_document_get_page) documentGetPage = nullptr;
    decltype(&poppler_page_get_size) pageGetSize = nullptr;
    decltype(&poppler_page_render_for_printing) pageRenderForPrinting = nullptr;

    /// Null if the library can't be loaded.
    static const Poppler* shared()
    {
        // Initialised once, even when threads race. A failed load is remembered as null and isn't
        // tried again.
        static const Poppler* const loaded
            = [] { return load(dlopen(LUMAVEX_POPPLER_LIBRARY, RTLD_NOW | RTLD_LOCAL)); }();
        return loaded;
    }

private:
    static const Poppler* load(void* library)
    {
        if (!library)
            return nullptr;
        auto* functions = new Poppler;
        // The pointer type is deduced from the field, so the cast can't disagree with it. One
        // missing symbol rejects the whole table, so callers needn't test single functions.
        auto find = [library]<typename Function>(Function& function, const char* name) {
            function = reinterpret_cast<Function>(dlsym(library, name));
            return function != nullptr;
        };
        if (find(functions->documentNewFromBytes, "poppler_document_new_from_bytes")
            && find(functions->documentGetNPages, "poppler_document_get_n_pages")
            && find(functions->documentGetPage, "poppler_document_get_page")
            && find(functions->pageGetSize, "poppler_page_get_size")
            && find(functions->pageRenderForPrinting, "poppler_page_render_for_printing"))
            return functions;
        delete functions;
        return nullptr;
    }
};

} // namespace

struct DWPDFPage::Handles {
    // Members are destroyed in reverse order, so the page is released before its document.
    std::unique_ptr<PopplerDocument, Releaser<g_object_unref>> document;
    std::unique_ptr<PopplerPage, Releaser<g_object_unref>> page;
};

// Defined here because destroying the handles needs their complete type, which the header doesn't
// have.
DWPDFPage::~DWPDFPage() = default;

std::shared_ptr<const DWPDFPage> DWPDFPage::createWithData(Data document)
{
    const Poppler* poppler = Poppler::shared();
    if (!poppler || !document.text().starts_with("%PDF-"))
        return nullptr;
    // g_bytes_new copies the data, so the parser doesn't depend on the buffer that is moved into
    // the page below.
    const std::unique_ptr<GBytes, Releaser<g_bytes_unref>> bytes(g_bytes_new(document.data(), document.size()));
    auto handles = std::make_unique<Handles>();
    handles->document.reset(poppler->documentNewFromBytes(bytes.get(), nullptr, nullptr));
    if (!handles->document || poppler->documentGetNPages(handles->document.get()) < 1)
        return nullptr;
    handles->page.reset(poppler->documentGetPage(handles->document.get(), 0));
    if (!handles->page)
        return nullptr;

    std::shared_ptr<DWPDFPage> page(new DWPDFPage);
    poppler->pageGetSize(handles->page.get(), &page->_size.width, &page->_size.height);
    page->_data = std::move(document);
    page->_handles = std::move(handles);
    return page->_size.isEmpty() ? nullptr : page;
}

void DWPDFPage::draw(DWContext& context, const DWRect& rect) const
{
    const DWAffineTransform placement = uprightPlacement(_size, rect).then(context.userToCanvas());
    const DWPath shape = DWPath::withRect({{}, _size}).transformed(placement);
    // The shape is already in canvas coordinates, so it must be clipped to before the placement is
    // applied; afterwards it would be transformed twice. A cairo context in an error state isn't
    // rendered into.
    auto paint = [&](cairo_t* cairo) {
        trace(cairo, shape, DWFillRule::NonZero);
        cairo_clip(cairo);
        concatenate(cairo, placement);
        if (cairo_status(cairo) == CAIRO_STATUS_SUCCESS)
            Poppler::shared()->pageRenderForPrinting(_handles->page.get(), cairo);
    };
    const std::scoped_lock lock(_mutex);
    context.draw({.shape = shape, .paint = paint});
}

} // namespace lumavex
