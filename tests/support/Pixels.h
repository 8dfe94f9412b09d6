#pragma once

#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/DWSurface.h>

#include <cmath>
#include <gmock/gmock.h>
#include <ostream>

namespace lumavex::test {

inline constexpr DWColor red {1, 0, 0}, green {0, 1, 0}, blue {0, 0, 1};

/// Matches a colour whose components are all within `tolerance`. Clear colours match whatever their hue.
inline auto isColor(DWColor wanted, double tolerance = 0.02)
{
    auto near = [=](double DWColor::* component) {
        return testing::Field(component, testing::DoubleNear(wanted.*component, tolerance));
    };
    return wanted.alpha == 0 ? testing::Matcher<DWColor>(near(&DWColor::alpha))
                             : testing::Matcher<DWColor>(AllOf(near(&DWColor::red), near(&DWColor::green),
                                   near(&DWColor::blue), near(&DWColor::alpha)));
}

/// The colour of a premultiplied BGRA pixel, counted from the bottom left as device space is.
inline DWColor pixelAt(const PXPixelBufferRef& pixels, int x, int y)
{
    return DWImage::createWithPixelBuffer(pixels, DWBitmapLayout::nativeBitmapInfo)
        ->colorAt(x, pixels->height() - 1 - y);
}

inline DWColor pixelAt(const DWContext& context, int x, int y) { return pixelAt(context.pixelBuffer(), x, y); }

/// The box, in device space, around the pixels that match. Empty when none does.
inline DWRect boundsOfPixels(const DWContext& context, bool (*matches)(DWColor))
{
    const DWImageRef image = context.createImage();
    const int width = image->width(), height = image->height();
    std::vector<std::uint8_t> rgba(std::size_t(4) * width * height);
    image->copyPixels({width, height, 32, std::size_t(4) * width, std::uint32_t(AlphaInfo::Last)}, rgba.data());
    DWRect bounds;
    for (int i = 0; i < width * height; ++i) {
        const std::uint8_t* pixel = &rgba[4 * i];
        const int row = i / width;
        if (matches({pixel[0] / 255.0, pixel[1] / 255.0, pixel[2] / 255.0, pixel[3] / 255.0}))
            bounds = bounds.unionWith(DWRect(i % width, height - 1 - row, 1, 1));
    }
    return bounds;
}

/// A picture that shows which way up it is: red at the top left, green at the top right, and blue below.
inline std::unique_ptr<DWContext> drawFlag(int width, int height)
{
    auto context = DWContext::createBitmap(width, height);
    context->scaleCTM(width / 2.0, height / 2.0);
    for (const auto& [color, rect] :
        {std::pair(red, DWRect(0, 1, 1, 1)), {green, {1, 1, 1, 1}}, {blue, {0, 0, 2, 1}}}) {
        context->setFillColor(color);
        context->fillRect(rect);
    }
    return context;
}

inline DWImageRef flagImage(int width = 32, int height = 32) { return DWContext::imageOf(drawFlag(width, height)); }

/// Whether the flag stands upright in that rectangle of device space.
inline testing::AssertionResult showsFlag(const PXPixelBufferRef& pixels, const DWRect& rect)
{
    for (const auto& [color, x, y] :
        {std::tuple(red, 0.2, 0.8), {green, 0.8, 0.8}, {blue, 0.2, 0.2}, {blue, 0.8, 0.2}}) {
        const DWColor found
            = pixelAt(pixels, int(rect.minX() + x * rect.width()), int(rect.minY() + y * rect.height()));
        if (!testing::Value(found, isColor(color, 0.05)))
            return testing::AssertionFailure() << testing::PrintToString(found) << " at " << x << ", " << y;
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult isFlag(const DWImageRef& image)
{
    if (!image)
        return testing::AssertionFailure() << "no image";
    const auto context = DWContext::createBitmap(image->width(), image->height());
    context->drawImage({{}, image->size()}, *image);
    return showsFlag(context->pixelBuffer(), {{}, image->size()});
}

/// A surface that keeps a copy of what it was last told to show. Any thread may use it.
class MemorySurface final : public DWSurface {
public:
    MemorySurface(int width, int height)
        : _pixels(PXPixelBuffer::create(width, height, kPXPixelFormatType_32BGRA))
        , _screen(DWContext::createBitmap(width, height))
    {
    }

    PXPixelBufferRef beginFrame() override { return _pixels; }
    void endFrame(std::span<const DWRect> damage) override
    {
        const std::scoped_lock lock(_mutex);
        ++_frameCount;
        const DWImageRef image = DWImage::createWithPixelBuffer(_pixels, DWBitmapLayout::nativeBitmapInfo);
        _screen->setBlendMode(DWBlendMode::Copy);
        for (const DWRect& rect : damage)
            _screen->drawImage({{}, image->size()}, *image, {{rect.minX(), image->height() - rect.maxY()}, rect.size});
    }

    [[nodiscard]] DWImageRef shown() const
    {
        const std::scoped_lock lock(_mutex);
        return _screen->createImage();
    }
    [[nodiscard]] int frameCount() const
    {
        const std::scoped_lock lock(_mutex);
        return _frameCount;
    }

private:
    const PXPixelBufferRef _pixels;
    mutable std::mutex _mutex;
    const std::unique_ptr<DWContext> _screen;
    int _frameCount = 0;
};

} // namespace lumavex::test

namespace lumavex {

inline void PrintTo(const DWColor& color, std::ostream* stream)
{
    *stream << "rgba(" << color.red << ", " << color.green << ", " << color.blue << ", " << color.alpha << ")";
}

} // namespace lumavex
