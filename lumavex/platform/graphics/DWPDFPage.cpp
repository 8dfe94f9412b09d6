#include <lumavex/platform/graphics/DWPDFPage.h>

#include <lumavex/platform/graphics/Canvas.h>

#include <poppler.h>

namespace lumavex {

struct DWPDFPage::Handles {
    std::unique_ptr<PopplerDocument, Releaser<g_object_unref>> document;
    std::unique_ptr<PopplerPage, Releaser<g_object_unref>> page;
};

DWPDFPage::~DWPDFPage() = default;

std::shared_ptr<const DWPDFPage> DWPDFPage::createWithData(Data document)
{
    if (!document.text().starts_with("%PDF-"))
        return nullptr;
    const std::unique_ptr<GBytes, Releaser<g_bytes_unref>> bytes(g_bytes_new(document.data(), document.size()));
    auto handles = std::make_unique<Handles>();
    handles->document.reset(poppler_document_new_from_bytes(bytes.get(), nullptr, nullptr));
    if (!handles->document || poppler_document_get_n_pages(handles->document.get()) < 1)
        return nullptr;
    handles->page.reset(poppler_document_get_page(handles->document.get(), 0));
    if (!handles->page)
        return nullptr;

    std::shared_ptr<DWPDFPage> page(new DWPDFPage);
    poppler_page_get_size(handles->page.get(), &page->_size.width, &page->_size.height);
    page->_data = std::move(document);
    page->_handles = std::move(handles);
    return page->_size.isEmpty() ? nullptr : page;
}

void DWPDFPage::draw(DWContext& context, const DWRect& rect) const
{
    const DWAffineTransform placement = uprightPlacement(_size, rect).then(context.userToCanvas());
    const DWPath shape = DWPath::withRect({{}, _size}).transformed(placement);
    auto paint = [&](cairo_t* cairo) {
        trace(cairo, shape, DWFillRule::NonZero);
        cairo_clip(cairo);
        concatenate(cairo, placement);
        if (cairo_status(cairo) == CAIRO_STATUS_SUCCESS)
            poppler_page_render_for_printing(_handles->page.get(), cairo);
    };
    const std::scoped_lock lock(_mutex);
    context.draw({.shape = shape, .paint = paint});
}

} // namespace lumavex
