#pragma once

#include <lumavex/platform/ui/ZKDraggingInfo.h>
#include <lumavex/platform/ui/ZKEvent.h>

namespace lumavex {

class ZKImage;

/// One drag that starts in a view of ours, and may end in another or in another program.
class DraggingSession {
public:
    DraggingSession(std::shared_ptr<ZKView> source, std::shared_ptr<ZKPasteboard> pasteboard);

    /// Returns when the button goes up, or Escape is pressed. `origin` is the image's, in screen coordinates.
    void run(const std::shared_ptr<ZKImage>& image, DWPoint origin, const ZKEvent& firstEvent, bool slidesBack);

private:
    [[nodiscard]] DataOffer offer() const;
    /// Answers whether anybody took the drop.
    bool track(const std::function<void()>& didMove);

    const std::shared_ptr<ZKView> _source;
    const std::shared_ptr<ZKPasteboard> _pasteboard;
    DWPoint _pointer;
};

} // namespace lumavex
