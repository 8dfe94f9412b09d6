#pragma once

#include <lumavex/platform/devices/MediaUnit.h>

// The makers of the units, one file each. makeMediaUnit chooses among them by code.

namespace lumavex {

[[nodiscard]] std::shared_ptr<MediaUnit> makeFanOutUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeDemultiplexerUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeSynchronizerUnit(GraphUnitCode code);
[[nodiscard]] std::shared_ptr<MediaUnit> makeFrameRateGovernorUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeDecompressorUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeCompressorUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeAudioConverterUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeMixerUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeConsumerUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeVideoPreviewUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeAudioPreviewUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeFileWriterUnit();
[[nodiscard]] std::shared_ptr<MediaUnit> makeScreenInputUnit();
/// A device's input unit, which finds its device through property DeviceObject.
[[nodiscard]] std::shared_ptr<MediaUnit> makeDeviceInputUnit(GraphUnitCode code);

} // namespace lumavex
