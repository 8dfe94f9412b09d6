#pragma once

#include <lumavex/platform/graphics/SBImage.h>

namespace lumavex {

class ROXContext;

/// Renders images, in an output colour space, into a drawing context or the drawable of an OpenGL
/// context. Either must outlive it. The recipes themselves run on the processor.
class SBContext {
public:
    explicit SBContext(DWContext& context)
        : _drawingContext(&context)
    {
    }
    explicit SBContext(ROXContext& context)
        : _openGLContext(&context)
    {
    }

    /// Null means device RGB.
    void setOutputColorSpace(DWColorSpaceRef colorSpace) { _outputColorSpace = std::move(colorSpace); }
    /// Stretches the part `from` over `rect`, which in a drawable is measured in pixels from the bottom left.
    void drawImage(const SBImage& image, const DWRect& rect, const DWRect& from);

private:
    [[nodiscard]] std::unique_ptr<DWContext> rendered(const SBImage& image, DWSize pixelSize, const DWRect& from) const;

    DWContext* _drawingContext = nullptr;
    ROXContext* _openGLContext = nullptr;
    DWColorSpaceRef _outputColorSpace;
};

} // namespace lumavex
