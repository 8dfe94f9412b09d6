#pragma once

#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/graphics/ZKGraphicsContext.h>
#include <lumavex/platform/graphics/ZKImageRep.h>

namespace lumavex {

class ZKBundle;

inline constexpr std::string_view ZKImageNameDropDownIndicatorTemplate = "DropDownIndicatorTemplate";

/// A picture with a size in points, in one or more representations. It draws the one that suits the
/// context's resolution. While nobody changes it, any thread may use it.
class ZKImage final : public ZKObject {
public:
    explicit ZKImage(DWSize size = {});
    /// Of the representation's size.
    explicit ZKImage(std::shared_ptr<ZKImageRep> representation);

    /// From an image file, a PDF document or a legacy picture; null for anything else.
    [[nodiscard]] static std::shared_ptr<ZKImage> initWithData(const Data& data);
    [[nodiscard]] static std::shared_ptr<ZKImage> initWithContentsOfFile(const std::string& path);
    /// From the bundle's `name.png` and `name@2x.png`, or its PDF, TIFF or JPEG of that name; null without one.
    /// A name that ends in "Template" gives a template.
    [[nodiscard]] static std::shared_ptr<ZKImage> imageForResource(const ZKBundle& bundle, std::string_view name);
    /// The same from the application's bundle or else the library's, loaded once and shared.
    [[nodiscard]] static std::shared_ptr<ZKImage> imageNamed(std::string_view name);
    /// A bitmap of `scale` pixels to the point, which is current while `draw` fills it. Null for an empty or absurd
    /// size.
    [[nodiscard]] static std::shared_ptr<ZKImage> imageByDrawing(
        DWSize size, const std::function<void(const ZKGraphicsContext&)>& draw, double scale = 1);
    [[nodiscard]] static std::shared_ptr<ZKImage> initWithCoder(ZKDecoder& coder);

    /// An image that was given no size has that of its first representation.
    [[nodiscard]] DWSize size() const;
    void setSize(DWSize size) { _size = size; }
    /// Only the alpha of a template counts: controls give it their own colour.
    [[nodiscard]] bool isTemplate() const { return _isTemplate; }
    void setTemplate(bool isTemplate) { _isTemplate = isTemplate; }

    [[nodiscard]] const std::vector<std::shared_ptr<ZKImageRep>>& representations() const { return _representations; }
    /// Ignores null.
    void addRepresentation(std::shared_ptr<ZKImageRep> representation);
    /// The first of that class, or null.
    template <class Rep>
    [[nodiscard]] std::shared_ptr<Rep> representationOfClass() const
    {
        for (const auto& representation : _representations) {
            if (auto match = std::dynamic_pointer_cast<Rep>(representation))
                return match;
        }
        return nullptr;
    }

    /// Upright, also in a flipped context. `from` is a part in points from the bottom left; empty means all.
    void drawInRect(const ZKGraphicsContext& context, const DWRect& rect, const DWRect& from = {},
        DWBlendMode operation = DWBlendMode::Normal, double fraction = 1) const;
    /// The bitmap that is best for that many pixels: a representation's own, of whatever size, or a new rendering.
    [[nodiscard]] DWImageRef DWImageForPixelSize(DWSize pixelSize) const;
    /// The same for a rectangle of a context. The defaults are the image's size, and a pixel to the point.
    [[nodiscard]] DWImageRef DWImageForProposedRect(
        const std::optional<DWRect>& rect = {}, const ZKGraphicsContext* context = nullptr) const;
    /// Empty for an image without a picture.
    [[nodiscard]] Data TIFFRepresentation() const;

    void encodeWithCoder(ZKCoder& coder) const override;

private:
    [[nodiscard]] const ZKImageRep* bestRepresentation(DWSize pixelSize) const;

    DWSize _size;
    bool _isTemplate = false;
    std::vector<std::shared_ptr<ZKImageRep>> _representations;
};

} // namespace lumavex
