/*
 * Turns a unit code into a new unit by comparing it with the known codes in turn, and packs an
 * audio format's parts into an options dictionary. The two functions share no state. A code that
 * matches nothing yields a null pointer, so callers of makeMediaUnit have to check the result.
 */
#include <lumavex/platform/devices/Units.h>

namespace lumavex {

std::shared_ptr<MediaUnit> makeMediaUnit(GraphUnitCode code)
{
    if (code == graph::FanOutUnit)
        return makeFanOutUnit();
    if (code == graph::DemultiplexerUnit)
        return makeDemultiplexerUnit();
    if (code == graph::VideoSynchronizerUnit || code == graph::AudioSynchronizerUnit)
        return makeSynchronizerUnit(code);
    if (code == graph::GovernorUnit)
        return makeFrameRateGovernorUnit();
    if (code == graph::CompressorUnit)
        return makeCompressorUnit();
    if (code == graph::AudioConverterUnit)
        return makeAudioConverterUnit();
    if (code == graph::MixerUnit)
        return makeMixerUnit();
    if (code == graph::FileWriterUnit)
        return makeFileWriterUnit();
    if (code == graph::DecompressorUnit)
        return makeDecompressorUnit();
    if (code == graph::ConsumerUnit)
        return makeConsumerUnit();
    if (code == graph::VideoPreviewUnit)
        return makeVideoPreviewUnit();
    if (code == graph::AudioPreviewUnit)
        return makeAudioPreviewUnit();
    if (code == graph::ScreenInputUnit)
        return makeScreenInputUnit();
    // Device inputs are matched by type and subtype, and the code is passed on because one maker
    // serves both video and audio.
    if (code.type == graph::InputUnitType
        && (code.subtype == graph::VideoDeviceSubtype || code.subtype == graph::AudioDeviceSubtype))
        return makeDeviceInputUnit(code);
    return nullptr;
}

Dictionary makeAudioFormatOptions(
    const AudioStreamBasicDescription& stream, const Data& layout, const Data& magicCookie)
{
    Dictionary options;
    options.set(kGraphAudioFormatKey_Stream, Value(stream));
    // An empty layout or cookie leaves its key out altogether, so a reader can take the key's
    // presence to mean there is data.
    if (!layout.empty())
        options.set(kGraphAudioFormatKey_Layout, Value(layout));
    if (!magicCookie.empty())
        options.set(kGraphAudioFormatKey_MagicCookie, Value(magicCookie));
    return options;
}

} // namespace lumavex
