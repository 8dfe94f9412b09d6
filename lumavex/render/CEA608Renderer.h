#pragma once

#include <lumavex/platform/oxil/OxilCaptionCommand.h>
#include <lumavex/render/CaptionMemory.h>
#include <lumavex/render/TextRendererBase.h>

namespace lumavex {

/// Carries out the commands of line-21 captions (CEA-608) on a displayed and a non-displayed memory, for a subclass
/// to draw the first. It follows channel 1, and ignores commands for other channels or for places outside the grid.
class CEA608Renderer : public TextRendererBase {
public:
    using CaptionStyle = lumavex::CaptionStyle;
    using Channel = std::uint8_t;
    static constexpr Channel selectedChannel = 1;
    static constexpr std::uint32_t timeScale = 30000;
    /// How long rows take to glide up: 13 frames of 29.97 Hz video.
    static constexpr std::int64_t rollUpDuration = 13013;

    [[nodiscard]] std::uint32_t GetTimeScale() const override { return timeScale; }
    [[nodiscard]] bool IsDisplayDirty() const override;
    /// How far the rows have glided since the last carriage return, from 0 to 1.
    [[nodiscard]] double RollUpCompletedPercentage() const;

    /// Carries out a command of a decoded caption stream.
    void carryOut(OxilCaptionCommand command, const OxilCaptionCommandData& data);

    // Modes.

    /// Pop-on: text is written out of sight, until `EndOfCaption` swaps the memories.
    void ResumeCaptionLoading(Channel channel);
    void EndOfCaption(Channel channel);
    /// Roll-up: text is written to the last of `rows` rows, which each carriage return moves up.
    void RollUpCaptions(Channel channel, std::uint8_t rows);
    /// Paint-on: text shows as it is written.
    void ResumeDirectCaptioning(Channel channel);
    /// The text service, on any channel, erases the captions and isn't shown.
    void TextRestart(Channel channel);
    void TextDisplay(Channel channel) { TextRestart(channel); }
    /// Leaves the mode, and erases the captions of the current channel.
    void InvalidData();

    // Writing, which takes one of the three caption modes.

    /// Channel 0 continues that of the command before.
    void Character(Channel channel, char16_t character, bool isTransparent = false);
    void Backspace(Channel channel);
    void CarriageReturn(Channel channel);
    void DeleteToEndOfRow(Channel channel);
    /// Moves the cursor to a row, `indent` columns in.
    void PreambleAddressCode(Channel channel, std::uint8_t row, const CaptionStyle* style, std::uint8_t indent);
    /// Writes a space, at which the style changes.
    void MidRowCode(Channel channel, const CaptionStyle* change);
    void TabOffset(Channel channel, std::uint8_t count);

    // In any mode.

    void FlashOn(Channel channel);
    void EraseDisplayedMemory(Channel channel);
    void EraseNonDisplayedMemory(Channel channel);

protected:
    [[nodiscard]] const CaptionMemory& displayedMemory() const { return _displayed; }
    /// The height of the roll-up window, whose last row is the cursor's. Nothing in other modes.
    [[nodiscard]] std::optional<int> rollUpRows() const;
    /// Notes that what is now to be seen has been rendered.
    void didRender();

private:
    enum class Mode : std::uint32_t { None, RollUp, PopOn, PaintOn, Text };

    /// These make the channel the current one, and answer whether its command is to be carried out.
    bool accepts(Channel channel);
    bool acceptsWriting(Channel channel);
    void setMode(Mode mode);
    void beginCaptioning(Mode mode);
    void eraseBothMemories();
    void moveRollUpWindowTo(int row);
    void writeStyleChange(Channel channel, const CaptionStyle* change);
    [[nodiscard]] CaptionMemory& target() { return _writesToDisplay ? _displayed : _nonDisplayed; }

    CaptionMemory _nonDisplayed;
    CaptionMemory _displayed;
    bool _writesToDisplay = false;
    int _windowRows = 0;
    Channel _currentChannel = 0;
    Mode _previousMode = Mode::None;
    Mode _mode = Mode::None;
    std::optional<std::int64_t> _rollUpStartTime;
    bool _lastRenderDisplayed = false;
    std::int64_t _lastRenderTime = -1;
};

} // namespace lumavex
