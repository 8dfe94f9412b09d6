/*
 * Applies an affine transform to an image, after clamping its edges if the name asks for it.
 * Inputs arrive through the key table, and the output is worked out afresh on each request.
 */
#include <lumavex/platform/graphics/SBFilter.h>

#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/graphics/ZKAffineTransform.h>

namespace lumavex {

std::shared_ptr<SBFilter> SBFilter::filterWithName(std::string_view name)
{
    std::shared_ptr<SBFilter> filter(new SBFilter);
    filter->_clamps = name == "SBAffineClamp";
    return filter->_clamps || name == "SBAffineTransform" ? filter : nullptr;
}

SBImageRef SBFilter::outputImage() const
{
    SBImageRef image = _inputImage.object<SBImage>();
    // Clamping comes before the transform, so the repeated edges are those of the input and are
    // transformed with it.
    if (image && _clamps)
        image = image->imageByClampingToExtent();
    const auto transform = _inputTransform.object<ZKAffineTransform>();
    return image && transform ? image->imageByApplyingTransform(transform->transform()) : image;
}

const KeyTable& SBFilter::keyTable() const
{
    static const KeyTable table(&ZKObject::keyTable(),
        {key(kSBInputImageKey, &SBFilter::_inputImage, &SBFilter::setInputImage),
            key(kSBInputTransformKey, &SBFilter::_inputTransform, &SBFilter::setInputTransform),
            key(kSBOutputImageKey, &SBFilter::outputImage)});
    return table;
}

} // namespace lumavex
