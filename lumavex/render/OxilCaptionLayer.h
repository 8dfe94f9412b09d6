#pragma once

#include <lumavex/platform/base/HostClock.h>
#include <lumavex/platform/compositor/RZLayer.h>
#include <lumavex/render/CEA608FCCMorivaRenderer.h>

namespace lumavex {

class ZKTimer;

/// A layer, as large as the picture under it, that shows the closed captions which a movie posts as commands.
/// It is held by a shared pointer, and rolls captions up on the run loop of the thread that gives it the commands.
class OxilCaptionLayer final : public RZLayer {
public:
    explicit OxilCaptionLayer(std::shared_ptr<const HostClock> clock = HostClock::system());
    ~OxilCaptionLayer() override;

    /// Takes an OxilCaptionCommand, and the bytes of its OxilCaptionCommandData. Ignores what it doesn't know.
    void processCaptionCommand(std::uint32_t command, const Data& data);

    void drawInContext(DWContext& context) override;
    /// Captions come and go at once.
    [[nodiscard]] std::optional<RZBasicAnimation> actionForKey(std::string_view) override { return {}; }

private:
    void updateTime();
    /// Asks for display if that is needed, and again for each frame while rows glide.
    void refresh();

    const std::shared_ptr<const HostClock> _clock;
    CEA608FCCMorivaRenderer _renderer;
    std::shared_ptr<ZKTimer> _glideTimer;
};

} // namespace lumavex
