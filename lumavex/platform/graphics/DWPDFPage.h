#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

/// The first page of a PDF document. Any thread may draw it.
class DWPDFPage {
public:
    /// Null when the data isn't a readable document with a page.
    [[nodiscard]] static std::shared_ptr<const DWPDFPage> createWithData(Data document);
    ~DWPDFPage();

    [[nodiscard]] const Data& documentData() const { return _data; }
    /// In points, as the page is seen: cropped, and turned by its rotation.
    [[nodiscard]] DWSize size() const { return _size; }
    void draw(DWContext& context, const DWRect& rect) const;

private:
    DWPDFPage() = default;

    struct Handles;
    Data _data;
    DWSize _size;
    std::unique_ptr<Handles> _handles;
    mutable std::mutex _mutex;
};

} // namespace lumavex
