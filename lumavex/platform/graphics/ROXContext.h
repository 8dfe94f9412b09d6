#pragma once

#include <lumavex/platform/graphics/DWColor.h>
#include <lumavex/platform/graphics/DWSurface.h>
#include <lumavex/platform/graphics/PXOpenGLTexture.h>

namespace lumavex {

class NativeGLContext;

/// What a context is asked for. Drawables have 8 bits for each of four components, and are only shown when flushed.
struct ROXPixelFormat final : ZKObject {
    unsigned colorSize = 24;
    unsigned alphaSize = 8;
    bool isFloatingPoint = false;
    bool isDoubleBuffered = false;
};

/// An OpenGL context on the shared ROXDevice, with the little drawing that video needs. It draws into an
/// OpenGL buffer or a surface, in pixels from the bottom left. One thread at a time may use it.
class ROXContext final : public ZKObject {
public:
    /// Null without OpenGL, or for a format that asks for more than drawables have.
    [[nodiscard]] static std::shared_ptr<ROXContext> create(const ROXPixelFormat& format = {});
    ~ROXContext() override;

    /// Runs OpenGL calls with the context current and its drawable, whose top row is row 0, bound.
    void perform(const std::function<void()>& calls);

    /// These give false, and leave the context without a drawable, when they fail.
    bool attach(std::shared_ptr<PXOpenGLBuffer> buffer);
    /// Call it again when the surface has changed its size.
    bool setSurface(std::shared_ptr<DWSurface> surface);
    void clearDrawable();

    void clear(const DWColor& color);
    /// Replaces the pixels of `rect` with a part of the texture.
    void drawTexture(const PXOpenGLTexture& texture, const DWRect& rect, const PXOpenGLTexture::TexCoords& part);
    /// Completes the drawing, and shows it if the drawable is a surface.
    void flushDrawable();

private:
    explicit ROXContext(std::unique_ptr<NativeGLContext> native);

    const std::unique_ptr<NativeGLContext> _native;
    std::uint32_t _framebuffer = 0;
    std::shared_ptr<PXOpenGLBuffer> _drawable;
    std::shared_ptr<DWSurface> _surface;
};

using ROXContextObj = std::shared_ptr<ROXContext>;
using ROXPixelFormatObj = std::shared_ptr<const ROXPixelFormat>;

} // namespace lumavex
