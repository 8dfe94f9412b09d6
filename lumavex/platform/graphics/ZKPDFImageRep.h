/*
 * Lets a PDF page act as an image representation: the page gives its size once, at construction,
 * and draws itself on every request, while `bitmap()` stays null.
 */
#pragma once

#include <lumavex/platform/graphics/DWPDFPage.h>
#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

/// Wraps a PDF page, which isn't null.
class ZKPDFImageRep final : public ZKImageRep {
public:
    explicit ZKPDFImageRep(std::shared_ptr<const DWPDFPage> page)
        : ZKImageRep(page->size())
        , _page(std::move(page))
    {
    }

    [[nodiscard]] const Data& PDFRepresentation() const { return _page->documentData(); }
    void drawInRect(DWContext& context, const DWRect& rect) const override { _page->draw(context, rect); }

private:
    const std::shared_ptr<const DWPDFPage> _page;
};

} // namespace lumavex
