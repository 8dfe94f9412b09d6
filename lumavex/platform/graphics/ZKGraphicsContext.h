#pragma once

#include <lumavex/platform/graphics/DWContext.h>

namespace lumavex {

/// Makes a drawing context the calling thread's current one, which views and cells draw into, for as long
/// as this object lives. Then the one before is current again.
class [[nodiscard]] ZKGraphicsContext {
public:
    enum class Destination { Screen, Elsewhere };

    explicit ZKGraphicsContext(
        DWContext& port, bool isFlipped = false, Destination destination = Destination::Elsewhere);
    ZKGraphicsContext(const ZKGraphicsContext&) = delete;
    ~ZKGraphicsContext();

    /// Null when the thread isn't drawing.
    [[nodiscard]] static const ZKGraphicsContext* currentContext();

    [[nodiscard]] DWContext& graphicsPort() const { return _port; }
    /// Whether y grows downwards in the port's user space. Text and images need to know, to stand upright.
    [[nodiscard]] bool isFlipped() const { return _isFlipped; }
    [[nodiscard]] bool isDrawingToScreen() const { return _destination == Destination::Screen; }

private:
    DWContext& _port;
    const bool _isFlipped;
    const Destination _destination;
    const ZKGraphicsContext* const _previous;
};

} // namespace lumavex
