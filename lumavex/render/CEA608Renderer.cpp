/*
 * Keeps two caption memories and a mode, and changes them as commands come in. carryOut unpacks a
 * decoded command into a call of the matching method, and a method that heeds the channel returns
 * early unless it is the selected one. Pop-on mode writes to the hidden memory until EndOfCaption
 * swaps the two, while roll-up and paint-on write straight to the displayed one. Dirty marks in
 * the cells and the time of the last carriage return tell when a new render is due, and a subclass
 * settles that by calling didRender.
 */
#include <lumavex/render/CEA608Renderer.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr int lastColumn = MemoryRow::columnCount;
constexpr int usualWindowRows = 4;

bool isRow(int row) { return row >= 1 && row <= CaptionMemory::rowCount; }

std::optional<CaptionStyle> copyOf(const CaptionStyle* style) { return style ? std::optional(*style) : std::nullopt; }

// Converts before it subtracts, so that times far apart can't overflow the integer.
double ticksBetween(std::int64_t start, std::int64_t end) { return double(end) - double(start); }

// A colour of 0 or past the table stays unset: a preamble then gets the standard white, while a
// mid-row code keeps the colour in force.
CaptionStyle styleOf(const OxilCaptionCommandData& data)
{
    // By OxilCaptionCommandData::Color.
    constexpr std::optional<DWColor> colors[] = {std::nullopt, DWColor {1, 1, 1}, DWColor {0, 1, 0}, DWColor {0, 0, 1},
        DWColor {0, 1, 1}, DWColor {1, 0, 0}, DWColor {1, 1, 0}, DWColor {1, 0, 1}};
    return {.textColor = data.color < std::size(colors) ? colors[data.color] : std::nullopt,
        .underline = data.isUnderlined ? CaptionStyle::On : CaptionStyle::Off,
        .italic = data.isItalic ? CaptionStyle::On : CaptionStyle::Off,
        .flash = CaptionStyle::Off};
}

} // namespace

void CEA608Renderer::carryOut(OxilCaptionCommand command, const OxilCaptionCommandData& data)
{
    // Lives just for this call. The methods that are given its address store a copy.
    const CaptionStyle style = styleOf(data);
    using Command = OxilCaptionCommand;
    switch (command) {
    case Command::ResumeCaptionLoading:
        return ResumeCaptionLoading(data.channel);
    case Command::RollUpCaptions:
        return RollUpCaptions(data.channel, data.count);
    case Command::ResumeDirectCaptioning:
        return ResumeDirectCaptioning(data.channel);
    case Command::EndOfCaption:
        return EndOfCaption(data.channel);
    case Command::Character:
        return Character(data.channel, data.character, data.isTransparent);
    case Command::Backspace:
        return Backspace(data.channel);
    case Command::CarriageReturn:
        return CarriageReturn(data.channel);
    case Command::DeleteToEndOfRow:
        return DeleteToEndOfRow(data.channel);
    case Command::PreambleAddressCode:
        return PreambleAddressCode(data.channel, data.row, &style, data.count);
    case Command::MidRowCode:
        return MidRowCode(data.channel, &style);
    case Command::TabOffset:
        return TabOffset(data.channel, data.count);
    case Command::FlashOn:
        return FlashOn(data.channel);
    case Command::EraseDisplayedMemory:
        return EraseDisplayedMemory(data.channel);
    case Command::EraseNonDisplayedMemory:
        return EraseNonDisplayedMemory(data.channel);
    case Command::TextRestart:
        return TextRestart(data.channel);
    case Command::TextDisplay:
        return TextDisplay(data.channel);
    case Command::InvalidData:
        // Naming the channel makes the captions go even when the last command was for the other one.
        EraseDisplayedMemory(selectedChannel);
        // The current channel is the selected one by now, so the hidden memory is erased as well.
        return InvalidData();
    }
}

bool CEA608Renderer::IsDisplayDirty() const
{
    if (doesDisplay() != _lastRenderDisplayed)
        return true;
    // Goes by the last render, not by the present, so that one more render shows the rows at rest.
    // With a start at 30000 and a last render at 42000, a render is still due at 44000, and after
    // it none is.
    const bool isGliding = _mode == Mode::RollUp && _rollUpStartTime && _lastRenderTime != GetCurrentTime()
        && ticksBetween(*_rollUpStartTime, _lastRenderTime) < rollUpDuration;
    return doesDisplay() && (isGliding || _displayed.IsDirty());
}

double CEA608Renderer::RollUpCompletedPercentage() const
{
    if (!_rollUpStartTime)
        return 1;
    // The clamp also covers a current time before the start, which counts as 0.
    return std::clamp(ticksBetween(*_rollUpStartTime, GetCurrentTime()) / rollUpDuration, 0.0, 1.0);
}

std::optional<int> CEA608Renderer::rollUpRows() const
{
    return _mode == Mode::RollUp ? std::optional(_windowRows) : std::nullopt;
}

void CEA608Renderer::didRender()
{
    _lastRenderDisplayed = doesDisplay();
    // The dirty marks outlast a render of hidden captions, for those changes haven't been shown
    // yet.
    if (!doesDisplay())
        return;
    _displayed.SetDirty(false);
    _lastRenderTime = GetCurrentTime();
}

bool CEA608Renderer::accepts(Channel channel)
{
    // Noted even when the command is refused, so that characters with channel 0 after another
    // channel's command are refused too.
    _currentChannel = channel;
    return channel == selectedChannel;
}

bool CEA608Renderer::acceptsWriting(Channel channel)
{
    // accepts has to come first, for it notes the channel whatever the mode is.
    return accepts(channel) && _mode != Mode::None && _mode != Mode::Text;
}

void CEA608Renderer::setMode(Mode mode)
{
    // Repeating a mode keeps the previous one: after a second TextRestart, RollUpCaptions can
    // still tell that roll-up came before.
    if (mode != _mode)
        _previousMode = std::exchange(_mode, mode);
}

void CEA608Renderer::beginCaptioning(Mode mode)
{
    setMode(mode);
    _writesToDisplay = mode != Mode::PopOn;
    // RollUpCaptions sets its own height after this call, and needs the old height before it.
    _windowRows = usualWindowRows;
}

void CEA608Renderer::eraseBothMemories()
{
    _displayed.Erase();
    _nonDisplayed.Erase();
}

void CEA608Renderer::moveRollUpWindowTo(int row)
{
    // The text moves along with the cursor: from row 15 to 12 it shifts by -3. The shift needs the
    // old cursor row, so that is replaced last.
    _displayed.ShiftRows(row - _displayed.cursorRow);
    _displayed.cursorRow = row;
}

void CEA608Renderer::ResumeCaptionLoading(Channel channel)
{
    if (accepts(channel))
        beginCaptioning(Mode::PopOn);
}

void CEA608Renderer::ResumeDirectCaptioning(Channel channel)
{
    if (accepts(channel))
        beginCaptioning(Mode::PaintOn);
}

void CEA608Renderer::EndOfCaption(Channel channel)
{
    if (!accepts(channel))
        return;
    // A row that comes back after it was rendered once is clean, but has to be rendered again.
    for (int row = 1; row <= CaptionMemory::rowCount; ++row) {
        // An empty row is marked too where it replaces one in use, so that the old text gets taken
        // away.
        if (_displayed[row].isInUse() || _nonDisplayed[row].IsDisplayable())
            _nonDisplayed[row].SetDirty(true);
    }
    // The cursors change places as well, being part of the memories.
    std::swap(_displayed, _nonDisplayed);
    beginCaptioning(Mode::PopOn);
}

void CEA608Renderer::RollUpCaptions(Channel channel, std::uint8_t rows)
{
    if (!accepts(channel) || !isRow(rows))
        return;
    if (_mode == Mode::RollUp || (_mode == Mode::Text && _previousMode == Mode::RollUp)) {
        // Keeps the top of the window inside the grid: four rows with the cursor in row 2 move
        // down to end in row 4.
        moveRollUpWindowTo(std::max<int>(_displayed.cursorRow, rows));
        // Clears what a smaller window gives up: from four rows to two at row 15, rows 12 and 13.
        // For a larger one the range is empty.
        _displayed.Erase(_displayed.cursorRow - _windowRows + 1, _displayed.cursorRow - rows);
    } else {
        eraseBothMemories();
        _displayed.cursorRow = CaptionMemory::rowCount;
        _displayed.cursorColumn = 1;
        // Otherwise the new captions could be drawn partway through an old glide.
        _rollUpStartTime.reset();
    }
    beginCaptioning(Mode::RollUp);
    _windowRows = rows;
}

void CEA608Renderer::TextRestart(Channel channel)
{
    _currentChannel = channel;
    // Writing is refused from here until a command sets a caption mode again.
    setMode(Mode::Text);
    eraseBothMemories();
}

void CEA608Renderer::InvalidData()
{
    if (_currentChannel == selectedChannel)
        eraseBothMemories();
    setMode(Mode::None);
}

void CEA608Renderer::Character(Channel channel, char16_t character, bool isTransparent)
{
    if (!acceptsWriting(channel ? channel : _currentChannel))
        return;
    MemoryCell& cell = target().cursorCell();
    // A preamble's style in this cell stays in force, while a mid-row change goes with the space
    // that carried it.
    cell = {.style = cell.style, .hasCharacter = !isTransparent, .character = character, .isDirty = true};
    // The cursor stops at the last column, so further characters overwrite that cell.
    TabOffset(_currentChannel, 1);
}

void CEA608Renderer::Backspace(Channel channel)
{
    if (!acceptsWriting(channel) || target().cursorColumn == 1)
        return;
    auto rubOut = [this] {
        target().cursorCell().clearCharacter();
        target().cursorCell().change.reset();
    };
    // In the last column the cursor doesn't tell whether that cell has been written, so it is
    // cleared along with the one before.
    if (target().cursorColumn == lastColumn)
        rubOut();
    --target().cursorColumn;
    rubOut();
}

void CEA608Renderer::CarriageReturn(Channel channel)
{
    if (!accepts(channel) || _mode != Mode::RollUp)
        return;
    // With the cursor in row 15 and three rows this is row 13. Left alone, its text would move to
    // row 12, above the window.
    const int topRow = _displayed.cursorRow + 1 - _windowRows;
    _displayed.Erase(topRow, topRow);
    _displayed.ShiftRows(-1);
    _displayed.cursorColumn = 1;
    _rollUpStartTime = GetCurrentTime();
}

void CEA608Renderer::DeleteToEndOfRow(Channel channel)
{
    if (!acceptsWriting(channel))
        return;
    MemoryRow& row = target()[target().cursorRow];
    int column = target().cursorColumn;
    // Right after a character, the cursor's cell loses its own character but keeps its styles. The
    // cells beyond lose both.
    if (column > 1 && row[column - 1].hasCharacter)
        row[column++].clearCharacter();
    for (; column <= lastColumn; ++column)
        row[column].Erase();
}

void CEA608Renderer::PreambleAddressCode(
    Channel channel, std::uint8_t row, const CaptionStyle* style, std::uint8_t indent)
{
    if (!acceptsWriting(channel) || !isRow(row) || indent >= lastColumn)
        return;
    CaptionMemory& memory = target();
    if (_mode == Mode::RollUp)
        moveRollUpWindowTo(std::max<int>(_windowRows, row));
    else
        memory.cursorRow = row;
    memory.cursorColumn = indent + 1;
    // Text that goes on from a character keeps that one's style.
    if (indent > 0 && memory[memory.cursorRow][indent].hasCharacter)
        return;
    memory.cursorCell().style = copyOf(style);
    // The style can alter text that is already there, so the row has to be rendered again.
    memory.cursorCell().isDirty = true;
}

void CEA608Renderer::writeStyleChange(Channel channel, const CaptionStyle* change)
{
    // Taken before Character moves the cursor on. The change is set after it, for Character
    // replaces the whole cell.
    MemoryCell& cell = target().cursorCell();
    Character(channel, u' ');
    cell.change = copyOf(change);
    cell.isDirty = true;
}

void CEA608Renderer::MidRowCode(Channel channel, const CaptionStyle* change)
{
    if (acceptsWriting(channel))
        writeStyleChange(channel, change);
}

void CEA608Renderer::FlashOn(Channel channel)
{
    // Captions never flash, so this change is an empty one.
    constexpr CaptionStyle flashOn;
    if (accepts(channel))
        writeStyleChange(channel, &flashOn);
}

void CEA608Renderer::TabOffset(Channel channel, std::uint8_t count)
{
    if (acceptsWriting(channel))
        target().cursorColumn = std::min(target().cursorColumn + count, lastColumn);
}

void CEA608Renderer::EraseDisplayedMemory(Channel channel)
{
    if (accepts(channel))
        _displayed.Erase();
}

void CEA608Renderer::EraseNonDisplayedMemory(Channel channel)
{
    if (accepts(channel))
        _nonDisplayed.Erase();
}

} // namespace lumavex
