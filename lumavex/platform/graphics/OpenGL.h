#pragma once

#include <lumavex/platform/media/PXPixelBuffer.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <mutex>

namespace lumavex {

// Private to the platform layer: where our types meet EGL's and OpenGL's.

/// An EGL context without a window, which shares textures with all the others.
class NativeGLContext {
public:
    /// Makes a context current, and keeps other threads from it, for a scope. Whatever was current before,
    /// an application's own context for instance, is current again afterwards.
    class [[nodiscard]] Current {
    public:
        explicit Current(NativeGLContext& context);
        Current(const Current&) = delete;
        ~Current();

    private:
        const std::scoped_lock<std::recursive_mutex> _lock;
        const EGLenum _api = eglQueryAPI();
        const EGLDisplay _display = eglGetCurrentDisplay();
        const EGLContext _context = eglGetCurrentContext();
        const EGLSurface _drawSurface = eglGetCurrentSurface(EGL_DRAW);
        const EGLSurface _readSurface = eglGetCurrentSurface(EGL_READ);
    };

    /// The context that makes and deletes textures; null without OpenGL. It lasts as long as the process.
    [[nodiscard]] static NativeGLContext* resources();
    [[nodiscard]] static std::unique_ptr<NativeGLContext> create();
    ~NativeGLContext();

    [[nodiscard]] EGLContext handle() const { return _context; }

private:
    NativeGLContext() = default;
    [[nodiscard]] static std::unique_ptr<NativeGLContext> createSharingWith(EGLContext share);

    EGLContext _context = EGL_NO_CONTEXT;
    std::recursive_mutex _mutex;
};

/// A two-dimensional RGBA texture whose first row is the picture's top. Any thread may use it.
class TextureStorage {
public:
    /// Null without OpenGL, or for a size that it can't hold.
    [[nodiscard]] static std::unique_ptr<TextureStorage> create(int width, int height);
    ~TextureStorage();

    [[nodiscard]] GLuint name() const { return _name; }
    [[nodiscard]] bool hasSize(int width, int height) const { return _width == width && _height == height; }
    /// These take BGRA buffers of the texture's size.
    void upload(const PXPixelBuffer& pixels);
    void download(PXPixelBuffer& pixels) const;

private:
    TextureStorage() = default;

    GLuint _name = 0;
    int _width = 0;
    int _height = 0;
};

/// Takes textures back when their users let go of them. Any thread may use it; textures may outlive it.
class TextureRecycler : public std::enable_shared_from_this<TextureRecycler> {
public:
    /// With whatever pixels it last held.
    [[nodiscard]] std::shared_ptr<TextureStorage> take(int width, int height);

private:
    std::mutex _mutex;
    std::vector<std::unique_ptr<TextureStorage>> _spares;
};

} // namespace lumavex
