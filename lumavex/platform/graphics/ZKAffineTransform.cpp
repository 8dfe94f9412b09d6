#include <lumavex/platform/graphics/ZKAffineTransform.h>

namespace lumavex {

constexpr std::string_view transformKey = "transform";

std::shared_ptr<ZKAffineTransform> ZKAffineTransform::initWithCoder(ZKDecoder& coder)
{
    const auto transform = coder.decode(transformKey).as<DWAffineTransform>();
    return transform ? std::make_shared<ZKAffineTransform>(*transform) : nullptr;
}

void ZKAffineTransform::encodeWithCoder(ZKCoder& coder) const { coder.encode(_transform, transformKey); }

ZKAffineTransformStruct ZKAffineTransform::transformStruct() const
{
    return {_transform.a, _transform.b, _transform.c, _transform.d, _transform.tx, _transform.ty};
}

bool ZKAffineTransform::isEqual(const ZKObject& other) const
{
    const auto* that = dynamic_cast<const ZKAffineTransform*>(&other);
    return that && that->_transform == _transform;
}

std::size_t ZKAffineTransform::hash() const { return std::hash<double>()(_transform.a + _transform.tx); }

} // namespace lumavex
