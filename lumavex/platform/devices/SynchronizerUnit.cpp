#include <lumavex/platform/devices/Units.h>
#include <lumavex/platform/media/TLTimebase.h>

namespace lumavex {
namespace {

/// Keeps a stream on its group's timebase: the master's buffers set the timebase's time, so the
/// others, and the previews that show them, follow the clock of the device that provides it. Buffers
/// pass through unchanged.
class SynchronizerUnit final : public MediaUnit {
public:
    explicit SynchronizerUnit(GraphUnitCode code)
        : MediaUnit(code)
    {
        declareProperties({{graph::ClockProvider}, {graph::Timebase, 1, true}, {graph::Master},
            {graph::SynchronizerGroup}, {graph::VideoSynchronizerMode}});
        storeProperty({graph::Timebase}, Value(_timebase));
    }

    Errstat start() override
    {
        _anchored = false;
        return noErr;
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        // The first buffer, or any buffer of the master, anchors the timebase at its capture time.
        if (buffer.presentationTime.isNumeric()
            && (!_anchored.exchange(true) || property({graph::Master}).boolValue())) {
            auto captured = buffer.attachments[kTLIOSampleBufferAttachmentKey_HostTime];
            HostTime when = captured.isNumber() ? HostTime(captured.unsignedValue()) : currentHostTime();
            _timebase->setRateAndAnchorTime(1, buffer.presentationTime, when);
        }
        emit(0, buffer);
    }

private:
    std::shared_ptr<TLTimebase> _timebase = std::make_shared<TLTimebase>();
    std::atomic<bool> _anchored = false;
};

} // namespace

std::shared_ptr<MediaUnit> makeSynchronizerUnit(GraphUnitCode code) { return std::make_shared<SynchronizerUnit>(code); }

} // namespace lumavex
