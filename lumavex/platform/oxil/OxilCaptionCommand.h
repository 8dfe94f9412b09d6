#pragma once

#include <lumavex/platform/base/Data.h>

namespace lumavex {

/// What line-21 captions ask of the caption memory.
enum class OxilCaptionCommand : std::uint32_t {
    ResumeCaptionLoading = 1,
    RollUpCaptions,
    ResumeDirectCaptioning,
    EndOfCaption,
    Character,
    Backspace,
    CarriageReturn,
    DeleteToEndOfRow,
    PreambleAddressCode,
    MidRowCode,
    TabOffset,
    FlashOn,
    EraseDisplayedMemory,
    EraseNonDisplayedMemory,
    TextRestart,
    TextDisplay,
    /// What went before no longer holds, as after a jump in time. It has no data.
    InvalidData,
};

/// The data of a command. Fields that the command has no use for are 0.
struct OxilCaptionCommandData {
    /// A style without a colour of its own keeps the running one.
    enum Color : std::uint8_t { Unchanged, White, Green, Blue, Cyan, Red, Yellow, Magenta };

    char16_t character = 0;
    /// 1 or 2.
    std::uint8_t channel = 0;
    /// From 1 to 15.
    std::uint8_t row = 0;
    /// The rows of a roll-up, or the columns of an indent or a tab offset.
    std::uint8_t count = 0;
    Color color = Unchanged;
    std::uint8_t isItalic = 0;
    std::uint8_t isUnderlined = 0;
    /// Of a space through which the picture shows.
    std::uint8_t isTransparent = 0;
    std::uint8_t reserved = 0;

    /// All zeros for bytes of another length.
    [[nodiscard]] static OxilCaptionCommandData fromBytes(Bytes bytes);
    [[nodiscard]] Data bytes() const { return Data::copying(this, sizeof *this); }
};

} // namespace lumavex
