#include <lumavex/platform/devices/Units.h>

namespace lumavex {
namespace {

/// Lets through no more frames than its minimum interval allows, by their presentation times, and
/// tells the next frame it passes how many it held back.
class FrameRateGovernorUnit final : public MediaUnit {
public:
    FrameRateGovernorUnit()
        : MediaUnit(graph::GovernorUnit)
    {
        declareProperties({{graph::MinimumFrameInterval}});
    }

    Errstat start() override
    {
        std::lock_guard lock(_lock);
        _last = kTLTimeInvalid;
        _held = 0;
        return noErr;
    }

    void receive(std::uint32_t, const TLSampleBuffer& buffer) override
    {
        auto interval = property({graph::MinimumFrameInterval}).to<TLTime>();
        std::uint32_t held = 0;
        {
            std::lock_guard lock(_lock);
            auto time = buffer.presentationTime;
            if (interval.isNumeric() && interval > kTLTimeZero && _last.isNumeric() && time.isNumeric() && time > _last
                && time - _last < interval - tolerance(interval)) {
                ++_held;
                return;
            }
            _last = time;
            held = std::exchange(_held, 0);
        }
        if (!held) {
            emit(0, buffer);
            return;
        }
        auto marked = buffer;
        marked.attachments.set(kTLIOSampleBufferAttachmentKey_DroppedFrameCount, held);
        emit(0, marked);
    }

private:
    /// A camera's times jitter: a frame a little early for its slot still counts as on time.
    static TLTime tolerance(TLTime interval) { return TLTimeMultiplyByRatio(interval, 1, 20); }

    std::mutex _lock;
    TLTime _last = kTLTimeInvalid;
    std::uint32_t _held = 0;
};

} // namespace

std::shared_ptr<MediaUnit> makeFrameRateGovernorUnit() { return std::make_shared<FrameRateGovernorUnit>(); }

} // namespace lumavex
