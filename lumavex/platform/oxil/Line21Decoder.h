#pragma once

#include <lumavex/platform/oxil/OxilCaptionCommand.h>

#include <functional>

namespace lumavex {

/// Turns the byte pairs of line-21 captions (CEA-608, first field) into commands.
class Line21Decoder {
public:
    using Receiver = std::function<void(OxilCaptionCommand, const OxilCaptionCommandData&)>;

    explicit Line21Decoder(Receiver receiver);

    /// Takes a sample of a caption track.
    void decodeSample(Bytes sample);
    /// Forgets what came before, for a stream that goes on from elsewhere.
    void reset();

private:
    void decodePair(std::uint8_t first, std::uint8_t second);
    void decodeControlCode(std::uint8_t group, std::uint8_t code);
    void decodeMiscellaneousCode(std::uint8_t code);
    void decodePreamble(std::uint8_t group, std::uint8_t code);
    void send(OxilCaptionCommand command, OxilCaptionCommandData data = {});

    const Receiver _receiver;
    std::uint8_t _channel = 1;
    /// Control codes are sent twice, and count once.
    std::uint16_t _lastControlCode = 0;
};

} // namespace lumavex
