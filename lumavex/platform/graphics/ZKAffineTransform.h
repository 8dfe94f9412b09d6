#pragma once

#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {

/// The terms of a DWAffineTransform, in the same order.
struct ZKAffineTransformStruct {
    static constexpr std::string_view recordName = "ZKAffineTransformStruct";
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, tX = 0, tY = 0;

    bool operator==(const ZKAffineTransformStruct&) const = default;
};

/// An affine transform as an object, for attributes and archives. Immutable.
class ZKAffineTransform final : public ZKObject {
public:
    explicit ZKAffineTransform(const DWAffineTransform& transform = {})
        : _transform(transform)
    {
    }

    [[nodiscard]] static std::shared_ptr<ZKAffineTransform> initWithCoder(ZKDecoder& coder);

    [[nodiscard]] const DWAffineTransform& transform() const { return _transform; }
    [[nodiscard]] ZKAffineTransformStruct transformStruct() const;

    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    void encodeWithCoder(ZKCoder& coder) const override;

private:
    const DWAffineTransform _transform;
};

} // namespace lumavex
