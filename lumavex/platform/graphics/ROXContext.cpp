/*
 * Draws textures into a framebuffer object whose colour attachment is an OpenGL buffer. attach()
 * binds the buffer and sets the viewport and projection, which stay in the context for the later
 * drawing calls. A surface is drawn through a buffer of its size, and flushDrawable() copies that
 * into the surface's frame. Without a drawable, clearing and drawing do nothing.
 */
#include <lumavex/platform/graphics/ROXContext.h>

#include <lumavex/platform/graphics/OpenGL.h>

namespace lumavex {

ROXContext::ROXContext(std::unique_ptr<NativeGLContext> native)
    : _native(std::move(native))
{
    perform([this] { glGenFramebuffers(1, &_framebuffer); });
}

ROXContext::~ROXContext()
{
    // The body runs before the members go, so the native context still exists here.
    perform([this] { glDeleteFramebuffers(1, &_framebuffer); });
}

std::shared_ptr<ROXContext> ROXContext::create(const ROXPixelFormat& format)
{
    if (format.colorSize > 32 || format.alphaSize > 8 || format.isFloatingPoint)
        return nullptr;
    auto native = NativeGLContext::create();
    return std::shared_ptr<ROXContext>(native ? new ROXContext(std::move(native)) : nullptr);
}

void ROXContext::perform(const std::function<void()>& calls)
{
    const NativeGLContext::Current current(*_native);
    calls();
}

bool ROXContext::attach(std::shared_ptr<PXOpenGLBuffer> buffer)
{
    // Both go first, so that a failure below leaves neither.
    _surface = nullptr;
    _drawable = nullptr;
    perform([&] {
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferTexture2D(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer ? buffer->storage()->name() : 0, 0);
        if (!buffer || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return;
        glViewport(0, 0, buffer->width(), buffer->height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Upside down, so that row 0 is the top, as it is in every other kind of frame.
        glOrtho(0, buffer->width(), buffer->height(), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        _drawable = std::move(buffer);
    });
    return _drawable != nullptr;
}

bool ROXContext::setSurface(std::shared_ptr<DWSurface> surface)
{
    // This frame is begun only to learn the size, and ends with no damage.
    const PXPixelBufferRef pixels = surface ? surface->beginFrame() : nullptr;
    if (pixels)
        surface->endFrame({});
    if (!attach(pixels ? PXOpenGLBufferPool().createOpenGLBuffer(pixels->width(), pixels->height()) : nullptr))
        return false;
    _surface = std::move(surface);
    // The pool's buffer may hold old pixels. Clearing needs the drawable that attach() has just
    // set.
    clear(DWColor::clear());
    return true;
}

void ROXContext::clearDrawable() { attach(nullptr); }

void ROXContext::clear(const DWColor& color)
{
    if (!_drawable)
        return;
    perform([&] {
        // Components are premultiplied: red 1 with alpha 0.5 clears to (0.5, 0, 0, 0.5).
        glClearColor(float(color.red * color.alpha), float(color.green * color.alpha), float(color.blue * color.alpha),
            float(color.alpha));
        glClear(GL_COLOR_BUFFER_BIT);
    });
}

void ROXContext::drawTexture(const PXOpenGLTexture& texture, const DWRect& rect, const PXOpenGLTexture::TexCoords& part)
{
    if (!_drawable)
        return;
    perform([&] {
        glEnable(texture.target());
        glBindTexture(texture.target(), texture.name());
        glBegin(GL_QUADS);
        // The corners go round the edge: bottom left, top left, top right, bottom right. Swapping
        // two neighbours would cross the quad over itself.
        for (auto [isRight, isTop] : {std::pair(false, false), {false, true}, {true, true}, {true, false}}) {
            glTexCoord2d((isRight ? part.upperRight : part.lowerLeft).x, (isTop ? part.upperRight : part.lowerLeft).y);
            glVertex2d(isRight ? rect.maxX() : rect.minX(), isTop ? rect.maxY() : rect.minY());
        }
        glEnd();
        glBindTexture(texture.target(), 0);
        glDisable(texture.target());
        // The texture's memory may be reused as soon as the caller lets go of it.
        glFinish();
    });
}

void ROXContext::flushDrawable()
{
    perform([] { glFinish(); });
    // _surface is set only after attach() has succeeded, and attach() clears it along with
    // _drawable, so a surface here implies a drawable.
    const PXPixelBufferRef pixels = _surface ? _surface->beginFrame() : nullptr;
    if (!pixels)
        return;
    std::vector<DWRect> damage;
    // After a resize the sizes differ, and the frame then ends without new pixels or damage until
    // setSurface() is called again.
    if (_drawable->storage()->hasSize(pixels->width(), pixels->height())) {
        _drawable->storage()->download(*pixels);
        damage.emplace_back(DWPoint {}, pixels->encodedSize());
    }
    _surface->endFrame(damage);
}

} // namespace lumavex
