/*
 * Runs OpenGL without a window, on one EGL display shared by the process. One lasting context owns
 * the textures, and those from create share with it, so a texture name is valid in all of them.
 * Texture work makes that context current through a Current, which locks it and later restores the
 * thread's earlier state. TextureRecycler sits on top and keeps a few released textures for reuse.
 */
#include <lumavex/platform/graphics/OpenGL.h>

namespace lumavex {
namespace {

EGLDisplay sharedDisplay()
{
    // Set up once, on first use, and a failure is remembered as well. The surfaceless platform
    // comes first because it needs no window system.
    static const EGLDisplay display = [] {
        if (!epoxy_has_egl() || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_base"))
            return EGL_NO_DISPLAY;
        const bool isSurfaceless = epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless");
        const EGLDisplay found = isSurfaceless
            ? eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr)
            : eglGetDisplay(EGL_DEFAULT_DISPLAY);
        return found != EGL_NO_DISPLAY && eglInitialize(found, nullptr, nullptr) ? found : EGL_NO_DISPLAY;
    }();
    return display;
}

constexpr int bytesPerPixel = 4;

} // namespace

NativeGLContext::Current::Current(NativeGLContext& context)
    : _lock(context._mutex)
{
    // The members have already recorded the thread's API, context and surfaces by now, so these
    // calls don't disturb what the destructor restores.
    eglBindAPI(EGL_OPENGL_API);
    eglMakeCurrent(sharedDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, context._context);
}

NativeGLContext::Current::~Current()
{
    // Without an earlier context there is no earlier display either, yet releasing ours needs a
    // valid one. The API is restored last, because a release applies to the API that is bound. The
    // lock goes after this body, when the context is no longer in use here.
    eglMakeCurrent(_context == EGL_NO_CONTEXT ? sharedDisplay() : _display, _drawSurface, _readSurface, _context);
    if (_api != EGL_NONE)
        eglBindAPI(_api);
}

std::unique_ptr<NativeGLContext> NativeGLContext::createSharingWith(EGLContext share)
{
    if (sharedDisplay() == EGL_NO_DISPLAY)
        return nullptr;
    const EGLenum earlierAPI = eglQueryAPI();
    std::unique_ptr<NativeGLContext> context(new NativeGLContext);
    if (eglBindAPI(EGL_OPENGL_API))
        context->_context = eglCreateContext(sharedDisplay(), EGL_NO_CONFIG_KHR, share, nullptr);
    if (earlierAPI != EGL_NONE)
        eglBindAPI(earlierAPI);
    if (context->_context == EGL_NO_CONTEXT)
        return nullptr;

    // Calling OpenGL without a current context ends the process.
    bool isUsable = false;
    {
        // The inner scope ends before the return, so a context that proves unusable is unlocked
        // and no longer current when it is destroyed.
        const Current current(*context);
        isUsable = eglGetCurrentContext() == context->_context && epoxy_gl_version() >= 30;
    }
    return isUsable ? std::move(context) : nullptr;
}

NativeGLContext* NativeGLContext::resources()
{
    // Never deleted, so textures released late in the process can still use it. A null result is
    // kept too, and OpenGL isn't tried again.
    static NativeGLContext* const context = createSharingWith(EGL_NO_CONTEXT).release();
    return context;
}

std::unique_ptr<NativeGLContext> NativeGLContext::create()
{
    return resources() ? createSharingWith(resources()->_context) : nullptr;
}

NativeGLContext::~NativeGLContext()
{
    if (_context != EGL_NO_CONTEXT)
        eglDestroyContext(sharedDisplay(), _context);
}

std::unique_ptr<TextureStorage> TextureStorage::create(int width, int height)
{
    if (!NativeGLContext::resources() || width <= 0 || height <= 0)
        return nullptr;
    const NativeGLContext::Current current(*NativeGLContext::resources());
    std::unique_ptr<TextureStorage> texture(new TextureStorage);
    texture->_width = width;
    texture->_height = height;
    glGenTextures(1, &texture->_name);
    glBindTexture(GL_TEXTURE_2D, texture->_name);
    // The default filter expects mipmaps, and with only level 0 the texture would count as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glFinish();
    // A size beyond the limits or a lack of memory shows up here. The failed texture is then
    // destroyed while `current` still holds the lock, which works because the mutex is recursive.
    return glGetError() == GL_NO_ERROR ? std::move(texture) : nullptr;
}

TextureStorage::~TextureStorage()
{
    const NativeGLContext::Current current(*NativeGLContext::resources());
    glDeleteTextures(1, &_name);
}

void TextureStorage::upload(const PXPixelBuffer& pixels)
{
    const NativeGLContext::Current current(*NativeGLContext::resources());
    glBindTexture(GL_TEXTURE_2D, _name);
    // OpenGL counts the row length in pixels: rows of 448 bytes make 112, even if the picture is
    // only 100 wide. The setting stays with the context, so each transfer sets it anew.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pixels.bytesPerRow() / bytesPerPixel));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _width, _height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.baseAddress());
    // Other contexts only see finished work.
    glFinish();
}

void TextureStorage::download(PXPixelBuffer& pixels) const
{
    const NativeGLContext::Current current(*NativeGLContext::resources());
    glBindTexture(GL_TEXTURE_2D, _name);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(pixels.bytesPerRow() / bytesPerPixel));
    // Returns once the pixels are in the buffer, so no glFinish is needed.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.baseAddress());
}

std::shared_ptr<TextureStorage> TextureRecycler::take(int width, int height)
{
    std::unique_ptr<TextureStorage> texture;
    {
        const std::scoped_lock lock(_mutex);
        // Spares of another size are dropped, so after a resize the old textures don't linger.
        std::erase_if(_spares, [&](const auto& spare) { return !spare->hasSize(width, height); });
        if (!_spares.empty()) {
            texture = std::move(_spares.back());
            _spares.pop_back();
        }
    }
    if (!texture)
        texture = TextureStorage::create(width, height);
    if (!texture)
        return nullptr;

    // Runs when the last user lets go. It holds the recycler weakly, so a texture that outlives it
    // is simply deleted. `spare` is declared outside the lock, so a surplus texture is deleted
    // after the lock is released.
    auto giveBack = [recycler = weak_from_this()](TextureStorage* used) {
        constexpr std::size_t mostSpares = 2;
        std::unique_ptr<TextureStorage> spare(used);
        if (const auto self = recycler.lock()) {
            const std::scoped_lock lock(self->_mutex);
            if (self->_spares.size() < mostSpares)
                self->_spares.push_back(std::move(spare));
        }
    };
    return {texture.release(), giveBack};
}

} // namespace lumavex
