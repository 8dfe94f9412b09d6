/*
 * Holds captured samples as an immutable snapshot behind a shared pointer, so that the data can be
 * let go while the object lives on. Readers copy the pointer under the mutex and then work on the
 * snapshot without it. Byte and audio-buffer views are built on first demand and cached, since
 * callers receive raw pointers into them. When the use count reaches 0, a snapshot without data
 * takes the place of the old one and the cached views go too. Attributes are worked out anew at
 * each request, and the deprecated getters and valueForKey draw on them.
 */
#include <lumavex/core/LVSampleBuffer.h>

#include <lumavex/Utilities/LVExceptions.h>
#include <lumavex/core/CameraNotes.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/graphics/PXOpenGLTexture.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/platform/media/TLIOSampleBuffer.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Copies only what doesn't lie in one block.
Data bytesOf(const TLSampleBuffer& samples)
{
    PXPixelBufferRef pixels = PXPixelBufferCreateFromPXImageBufferRef(samples.imageBuffer);
    // Pixels without one contiguous block are converted to their own format, which changes the
    // layout and not the format.
    if (pixels && pixels->contiguousBytes().empty())
        pixels = PixelTransfer().converted(*pixels, pixels->pixelFormat());
    // The Data is given the pixel buffer along with its bytes, to keep as their owner. Samples
    // without pixels answer from their data block.
    return pixels ? Data(pixels->contiguousBytes(), pixels) : samples.data.contiguous();
}

Value sceneChangeOf(const TLSampleBuffer& samples)
{
    // Tested first, so a buffer that both breaks the time stamps and starts a take reports the
    // break.
    if (TLIOSampleBufferGetDiscontinuityFlags(samples) & kTLIOSampleBufferDiscontinuityFlag_TimeStamp)
        return LVSampleBufferTimeStampDiscontinuitySceneChange;
    return startsTake(samples) ? LVSampleBufferExplicitSceneChange : Value();
}

void warnOfDeprecation(std::once_flag& once, std::string_view method, std::string_view attribute)
{
    // Each caller passes a static flag of its own, so the warning appears once per method in the
    // whole process, not once per object.
    std::call_once(once, [&] {
        logLine(formatString(
            "*** Warning: -[LVSampleBuffer %@] is deprecated. Use attributeForKey:%@ instead.", method, attribute));
    });
}

} // namespace

LVSampleBuffer::LVSampleBuffer(TLSampleBuffer samples)
    : _samples(std::make_shared<const TLSampleBuffer>(std::move(samples)))
{
}

std::shared_ptr<LVSampleBuffer> LVSampleBuffer::sampleBufferWithOxilSampleBuffer(TLSampleBuffer samples)
{
    return std::make_shared<LVSampleBuffer>(std::move(samples));
}

std::shared_ptr<const TLSampleBuffer> LVSampleBuffer::retainedOxilSampleBuffer() const
{
    // The lock covers only the copying of the pointer. A decrement on another thread may replace
    // _samples afterwards, but it leaves the snapshot returned here unchanged.
    std::scoped_lock lock(_mutex);
    return _samples;
}

std::shared_ptr<LVFormatDescription> LVSampleBuffer::formatDescription() const
{
    return LVFormatDescription::formatDescriptionWithOxilFormatDescription(retainedOxilSampleBuffer()->format);
}

LVTime LVSampleBuffer::duration() const { return LVTimeFromOxilTime(retainedOxilSampleBuffer()->duration); }
LVTime LVSampleBuffer::decodeTime() const { return LVTimeFromOxilTime(retainedOxilSampleBuffer()->decodeTime); }
LVTime LVSampleBuffer::presentationTime() const
{
    return LVTimeFromOxilTime(retainedOxilSampleBuffer()->presentationTime);
}
// Answers 0 once the data has been let go, because the replacement snapshot has a sample count of
// 0.
std::int64_t LVSampleBuffer::numberOfSamples() const { return std::int64_t(retainedOxilSampleBuffer()->sampleCount); }

void LVSampleBuffer::requireData() const
{
    if (_useCount <= 0)
        throw ZKException(ZKInternalInconsistencyException,
            "*** Cannot access LVSampleBuffer data after the sample use count has been decremented to 0. Use the "
            "incrementSampleUseCount method while the samples are still valid to guarantee access to the sample data. "
            "Every call to incrementSampleUseCount should always be matched with a call to decrementSampleUseCount.");
}

void LVSampleBuffer::requireSound(std::string_view method) const
{
    // Copies the format out, as the snapshot it comes from is a temporary. Samples without a
    // format are refused like those of another media type.
    auto format = retainedOxilSampleBuffer()->format;
    if (!format || format->mediaType != kTLMediaType_Audio)
        throw ZKException(ZKInternalInconsistencyException,
            LVMethodExceptionProem(*this, method)
                + " cannot be used on sample buffers whose media type is not LVMediaTypeSound.");
}

Bytes LVSampleBuffer::allBytes() const
{
    requireData();
    std::scoped_lock lock(_mutex);
    // Built once and then kept, so that the address and the length, which callers fetch in
    // separate calls, describe the same block.
    if (!_views.bytes)
        _views.bytes = bytesOf(*_samples);
    return _views.bytes->bytes();
}

const AudioBufferList* LVSampleBuffer::audioBufferListWithOptions(std::uint64_t options) const
{
    requireSound("audioBufferListWithOptions:");
    requireData();
    std::scoped_lock lock(_mutex);
    // An aligned list also serves callers who don't ask for alignment, but not the other way
    // round. After a plain request and then an aligned one, a third plain request gets the aligned
    // list, while the first list stays in place for whoever still reads it.
    bool isAligned = _views.alignedBuffers || (options & LVSampleBufferAudioBufferListOptionAssure16ByteAlignment);
    auto& list = isAligned ? _views.alignedBuffers : _views.buffers;
    if (!list)
        list = AudioBufferList::of(*_samples, isAligned ? AudioBufferList::vectorAlignment : 1);
    return list ? &*list : nullptr;
}

bool LVSampleBuffer::getAudioStreamPacketDescriptions(
    AudioStreamPacketDescription* descriptions, std::size_t location, std::size_t length) const
{
    requireSound("getAudioStreamPacketDescriptions:inRange:");
    // Needs no use count: this local keeps the span below valid, and an emptied snapshot has no
    // descriptions, so the answer is then false.
    auto samples = retainedOxilSampleBuffer();
    std::span all = samples->packetDescriptions;
    if (all.empty())
        return false;
    // Subtracts instead of adding, because location + length could wrap round; the first test
    // keeps the subtraction from doing so. Of 10 descriptions, location 8 with length 3 raises,
    // since only 2 are left, while location 10 with length 0 passes and copies nothing.
    if (location > all.size() || length > all.size() - location)
        throw ZKException(
            ZKRangeException, "-[LVSampleBuffer getAudioStreamPacketDescriptions:inRange:] range out of bounds");
    if (descriptions)
        std::ranges::copy(all.subspan(location, length), descriptions);
    return true;
}

Dictionary LVSampleBuffer::sampleBufferAttributes() const
{
    // One snapshot serves all four attributes, so a decrement in between can't mix two states.
    auto samples = retainedOxilSampleBuffer();
    return {
        {LVSampleBufferSMPTETimeAttribute, timeCodeOf(*samples)},
        {LVSampleBufferDateRecordedAttribute, dateRecordedOf(*samples)},
        {LVSampleBufferSceneChangeTypeAttribute, sceneChangeOf(*samples)},
        {LVSampleBufferHostTimeAttribute, samples->attachments[kTLIOSampleBufferAttachmentKey_HostTime]},
    };
}

void LVSampleBuffer::decrementSampleUseCount(bool keepsTimes)
{
    // The decrement is atomic, so just one thread sees the step from 1 to 0 and does the emptying.
    // A surplus call goes below 0 and changes nothing else; requireData refuses negative counts as
    // well.
    if (--_useCount != 0)
        return;
    // The data goes back to its owner with these two, after the lock has been dropped.
    auto samples = retainedOxilSampleBuffer();
    Views views;
    // The format stays, so requireSound can still tell sound from other media after the data has
    // gone.
    TLSampleBuffer emptied {.format = samples->format, .sampleCount = 0, .attachments = samples->attachments};
    if (keepsTimes) {
        emptied.presentationTime = samples->presentationTime;
        emptied.decodeTime = samples->decodeTime;
        emptied.duration = samples->duration;
        emptied.isSync = samples->isSync;
    }
    // Must stay below the declarations of samples and views: locals are destroyed in reverse
    // order, so the mutex is free again before the buffers are released.
    std::scoped_lock lock(_mutex);
    _samples = std::make_shared<const TLSampleBuffer>(std::move(emptied));
    // Done under the same lock as the new snapshot, so no reader finds old views beside emptied
    // samples.
    std::swap(views, _views);
}

SMPTETime LVSampleBuffer::SMPTETime() const
{
    static std::once_flag once;
    warnOfDeprecation(once, "SMPTETime", "LVSampleBufferSMPTETimeAttribute");
    return SMPTETimeValue(attributeForKey(LVSampleBufferSMPTETimeAttribute));
}

std::optional<ZKDate> LVSampleBuffer::dateRecorded() const
{
    static std::once_flag once;
    warnOfDeprecation(once, "dateRecorded", "LVSampleBufferDateRecordedAttribute");
    return attributeForKey(LVSampleBufferDateRecordedAttribute).as<ZKDate>();
}

int LVSampleBuffer::sceneChangeType() const
{
    static std::once_flag once;
    warnOfDeprecation(once, "sceneChangeType", "LVSampleBufferSceneChangeTypeAttribute");
    Value change = attributeForKey(LVSampleBufferSceneChangeTypeAttribute);
    // The value is nil or one of the two strings from sceneChangeOf, so what isn't explicit is a
    // break in the time stamps.
    return change.isNil() ? 0 : change.stringValue() == LVSampleBufferExplicitSceneChange ? 2 : 1;
}

const KeyTable& LVSampleBuffer::keyTable() const
{
    static const KeyTable table(nullptr,
        {
            key("formatDescription", &LVSampleBuffer::formatDescription),
            key("duration", &LVSampleBuffer::duration),
            key("decodeTime", &LVSampleBuffer::decodeTime),
            key("presentationTime", &LVSampleBuffer::presentationTime),
            key("numberOfSamples", &LVSampleBuffer::numberOfSamples),
            key("sampleBufferAttributes", &LVSampleBuffer::sampleBufferAttributes),
        });
    return table;
}

Value LVSampleBuffer::valueForKey(std::string_view key)
{
    // An attribute with a value comes before a property of the same name; one without a value goes
    // on to the base class.
    Value attribute = attributeForKey(key);
    return attribute.isNil() ? ZKObject::valueForKey(key) : attribute;
}

} // namespace lumavex
