#include <lumavex/platform/graphics/ZKImage.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/graphics/ZKBitmapImageRep.h>
#include <lumavex/platform/graphics/ZKPDFImageRep.h>
#include <lumavex/platform/graphics/ZKPICTImageRep.h>

#include <cmath>

namespace lumavex {
namespace {

std::shared_ptr<ZKImageRep> representationWithData(const Data& data)
{
    if (auto bitmap = ZKBitmapImageRep::imageRepWithData(data.bytes()))
        return bitmap;
    if (auto page = DWPDFPage::createWithData(data))
        return std::make_shared<ZKPDFImageRep>(std::move(page));
    return ZKPICTImageRep::imageRepWithData(data.bytes());
}

std::shared_ptr<ZKImageRep> representationInBundle(const ZKBundle& bundle, std::string_view name)
{
    for (std::string_view type : {"png", "pdf", "tiff", "jpg"}) {
        if (const auto path = bundle.pathForResource(name, type))
            return representationWithData(contentsOfFile(*path).value_or(Data()));
    }
    return nullptr;
}

std::unique_ptr<DWContext> bitmapOfSize(DWSize size, double scale)
{
    return DWContext::createBitmap(
        saturatingCast<int>(std::ceil(size.width * scale)), saturatingCast<int>(std::ceil(size.height * scale)), scale);
}

DWImageRef bitmapOf(const ZKImageRep& representation, DWSize pixelSize)
{
    if (DWImageRef own = representation.bitmap())
        return own;
    auto context = bitmapOfSize(pixelSize, 1);
    if (context)
        representation.drawInRect(*context, context->clipBoundingBox());
    return DWContext::imageOf(std::move(context));
}

Data fileOf(const ZKImageRep& representation)
{
    if (const auto* document = dynamic_cast<const ZKPDFImageRep*>(&representation))
        return document->PDFRepresentation();
    const DWImageRef bitmap = bitmapOf(representation, representation.size());
    return bitmap ? encodeImageFile(*bitmap, ImageFileType::PNG) : Data();
}

} // namespace

ZKImage::ZKImage(DWSize size)
    : _size(size)
{
}

ZKImage::ZKImage(std::shared_ptr<ZKImageRep> representation) { addRepresentation(std::move(representation)); }

std::shared_ptr<ZKImage> ZKImage::initWithData(const Data& data)
{
    auto representation = representationWithData(data);
    return representation ? std::make_shared<ZKImage>(std::move(representation)) : nullptr;
}

std::shared_ptr<ZKImage> ZKImage::initWithContentsOfFile(const std::string& path)
{
    return initWithData(contentsOfFile(path).value_or(Data()));
}

std::shared_ptr<ZKImage> ZKImage::imageForResource(const ZKBundle& bundle, std::string_view name)
{
    auto image = std::make_shared<ZKImage>(representationInBundle(bundle, name));
    if (auto doubled = representationInBundle(bundle, std::string(name) + "@2x")) {
        doubled->setSize({doubled->size().width / 2, doubled->size().height / 2});
        image->addRepresentation(std::move(doubled));
    }
    image->setTemplate(name.ends_with("Template"));
    return image->_representations.empty() ? nullptr : image;
}

std::shared_ptr<ZKImage> ZKImage::imageNamed(std::string_view name)
{
    static std::mutex mutex;
    static auto& images = *new Dictionary;
    const std::scoped_lock lock(mutex);
    for (const ZKBundle* bundle : {&ZKBundle::mainBundle(), &ZKBundle::libraryBundle()}) {
        if (!images.contains(name))
            images.set(name, imageForResource(*bundle, name));
    }
    return images[name].object<ZKImage>();
}

std::shared_ptr<ZKImage> ZKImage::imageByDrawing(
    DWSize size, const std::function<void(const ZKGraphicsContext&)>& draw, double scale)
{
    auto context = bitmapOfSize(size, scale);
    if (!context)
        return nullptr;
    draw(ZKGraphicsContext(*context));
    auto representation = std::make_shared<ZKBitmapImageRep>(DWContext::imageOf(std::move(context)));
    representation->setSize(size);
    return std::make_shared<ZKImage>(std::move(representation));
}

DWSize ZKImage::size() const
{
    return _size.isEmpty() && !_representations.empty() ? _representations.front()->size() : _size;
}

void ZKImage::addRepresentation(std::shared_ptr<ZKImageRep> representation)
{
    if (representation)
        _representations.push_back(std::move(representation));
}

/// The smallest with enough pixels, or else the largest. One that isn't made of pixels always has enough.
const ZKImageRep* ZKImage::bestRepresentation(DWSize pixelSize) const
{
    const ZKImageRep* best = nullptr;
    double bestWidth = 0;
    for (const auto& candidate : _representations) {
        const DWImageRef bitmap = candidate->bitmap();
        const double width = bitmap ? bitmap->width() : std::numeric_limits<double>::infinity();
        if (!best
            || (bestWidth < pixelSize.width ? width > bestWidth : width >= pixelSize.width && width < bestWidth)) {
            best = candidate.get();
            bestWidth = width;
        }
    }
    return best;
}

void ZKImage::drawInRect(const ZKGraphicsContext& context, const DWRect& rect, const DWRect& from,
    DWBlendMode operation, double fraction) const
{
    DWContext& port = context.graphicsPort();
    const DWContext::SavedState saved(port);
    if (context.isFlipped())
        port.flipCTM(rect);
    DWRect whole = rect;
    if (!from.isEmpty()) {
        const double x = rect.width() / from.width(), y = rect.height() / from.height();
        whole = {rect.minX() - from.minX() * x, rect.minY() - from.minY() * y, size().width * x, size().height * y};
        port.clipToRect(rect);
    }
    port.setBlendMode(operation);
    if (fraction != 1)
        port.setAlpha(fraction);
    if (const ZKImageRep* best = bestRepresentation(port.convertToDeviceSpace(whole).size))
        best->drawInRect(port, whole);
}

DWImageRef ZKImage::DWImageForPixelSize(DWSize pixelSize) const
{
    const ZKImageRep* best = bestRepresentation(pixelSize);
    return best ? bitmapOf(*best, pixelSize) : nullptr;
}

DWImageRef ZKImage::DWImageForProposedRect(const std::optional<DWRect>& rect, const ZKGraphicsContext* context) const
{
    const DWRect proposed = rect.value_or(DWRect({}, size()));
    return DWImageForPixelSize(context ? context->graphicsPort().convertToDeviceSpace(proposed).size : proposed.size);
}

Data ZKImage::TIFFRepresentation() const
{
    const DWImageRef bitmap = DWImageForProposedRect();
    return bitmap ? encodeImageFile(*bitmap, ImageFileType::TIFF) : Data();
}

void ZKImage::encodeWithCoder(ZKCoder& coder) const
{
    Array files;
    for (const auto& representation : _representations)
        files.emplace_back(fileOf(*representation));
    coder.encode(size(), "size");
    coder.encode(_isTemplate, "template");
    coder.encode(std::move(files), "representations");
}

std::shared_ptr<ZKImage> ZKImage::initWithCoder(ZKDecoder& coder)
{
    auto image = std::make_shared<ZKImage>(coder.decode("size").to<DWSize>());
    image->setTemplate(coder.decode("template").boolValue());
    for (const Data& file : coder.decode("representations").to<std::vector<Data>>())
        image->addRepresentation(representationWithData(file));
    return image;
}

} // namespace lumavex
