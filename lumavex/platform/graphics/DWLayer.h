#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

/// An off-screen drawing that is made once and drawn many times. Once it is finished, any thread may draw it.
class DWLayer final : public ZKObject {
public:
    /// With a reference context it is a bitmap of `size` pixels. Without one it records what is drawn, and
    /// stays sharp at any size. Null for an empty or absurd size.
    [[nodiscard]] static std::shared_ptr<DWLayer> create(const DWContext* reference, DWSize size);

    [[nodiscard]] DWSize size() const { return _size; }
    [[nodiscard]] DWContext& context() { return *_context; }

private:
    friend class DWContext;
    DWLayer(DWSize size, std::unique_ptr<DWContext> context);

    const DWSize _size;
    const std::unique_ptr<DWContext> _context;
    mutable std::mutex _mutex;
};

} // namespace lumavex
