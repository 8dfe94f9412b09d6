#include <lumavex/platform/devices/Units.h>

namespace lumavex {

namespace {

/// Parts a device's stream by medium: video leaves on output 1, everything else on output 2.
class DemultiplexerUnit final : public MediaUnit {
public:
    DemultiplexerUnit()
        : MediaUnit(graph::DemultiplexerUnit)
    {
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        bool isVideo = buffer.format ? buffer.format->mediaType == kTLMediaType_Video : bool(buffer.imageBuffer);
        emit(isVideo ? 1 : 2, buffer);
    }
};

} // namespace

std::shared_ptr<MediaUnit> makeDemultiplexerUnit() { return std::make_shared<DemultiplexerUnit>(); }

} // namespace lumavex
