/*
 * Turns the displayed caption memory into messages for a callback instead of drawing it. A render
 * walks the rows that are marked dirty and sends what to erase and which strings to draw there.
 * One bit per row remembers whether the callback was given text for it, so that an erase goes out
 * just for rows with something to take away. The base class's didRender then clears the marks.
 */
#include <lumavex/render/CEA608CustomRenderer.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/graphics/ZKAttributedString.h>

namespace lumavex {
namespace {

Dictionary gridEntries()
{
    const Dictionary bounds {{kLVClosedCaptionBounds_TopKey, 1}, {kLVClosedCaptionBounds_LeftKey, 1},
        {kLVClosedCaptionBounds_HeightKey, CaptionMemory::rowCount},
        {kLVClosedCaptionBounds_WidthKey, MemoryRow::columnCount}};
    return {
        {kLVClosedCaptionFormatKey, "c608"}, {kLVClosedCaptionBoundsKey, bounds}, {kLVClosedCaptionUnitsKey, "cells"}};
}

Dictionary entriesAt(int row, int column)
{
    Dictionary entries = gridEntries();
    entries.set(kLVClosedCaptionLocationKey,
        Dictionary {{kLVClosedCaptionLocation_XKey, column}, {kLVClosedCaptionLocation_YKey, row}});
    return entries;
}

// Expects the style of a span, in which nothing is unset, so a switch that isn't On is Off.
Dictionary attributesOf(const CaptionStyle& style)
{
    return {{kLVClosedCaptionAttributeDisplayableKey, true}, {kLVClosedCaptionAttributeTextColorKey, style.textColor},
        {kLVClosedCaptionAttributeBackgroundColorKey, style.backgroundColor},
        {kLVClosedCaptionAttributeItalicKey, style.italic == CaptionStyle::On},
        {kLVClosedCaptionAttributeUnderlineKey, style.underline == CaptionStyle::On},
        {kLVClosedCaptionAttributeFlashKey, style.flash == CaptionStyle::On}};
}

} // namespace

std::unique_ptr<TextRendererBase> CEA608CustomRenderer::CreateRenderer()
{
    return std::make_unique<CEA608CustomRenderer>();
}

Errstat CEA608CustomRenderer::SetProperty(std::string_view key, const Value& value)
{
    if (key != kTextRendererPropertyKey_RenderCallback)
        return CEA608Renderer::SetProperty(key, value);
    // A refused value leaves the earlier callback in place.
    if (!value.object<Callback>())
        return errInvalidArgument;
    _callback = value.object<Callback>();
    return noErr;
}

Errstat CEA608CustomRenderer::Render(DWContext&, const DWRect&, const DWRect*)
{
    // While captions are hidden, didRender notes just that and keeps the dirty marks, so the
    // changes are sent once captions show again.
    if (!doesDisplay()) {
        didRender();
    } else if (_callback) {
        send(Message::Begin, gridEntries());
        for (std::uint8_t row = 1; row <= CaptionMemory::rowCount; ++row) {
            if (displayedMemory()[row].IsDirty())
                drawRow(row);
        }
        // Comes before End, so that a change the callback makes on End stays marked for the next
        // render.
        didRender();
        send(Message::End, {});
    }
    return noErr;
}

void CEA608CustomRenderer::EraseRow(std::uint8_t row)
{
    // The size is 16, for rows 0 to 15, and the test on it has to come before the lookup.
    if (row >= _drawnRows.size() || !_drawnRows[row])
        return;
    _drawnRows[row] = false;
    send(Message::EraseRow, entriesAt(row, 1));
}

void CEA608CustomRenderer::drawRow(std::uint8_t row)
{
    // A dirty row without text has no spans, so this erase is the one message it can cause.
    EraseRow(row);
    for (const MemoryRow::Span& span : displayedMemory()[row].spans()) {
        Dictionary entries = entriesAt(row, span.column);
        entries.set(kLVClosedCaptionStringKey,
            std::make_shared<ZKAttributedString>(textFromCodePoints(span.characters), attributesOf(span.style)));
        _drawnRows[row] = true;
        send(Message::DrawString, entries);
    }
}

void CEA608CustomRenderer::send(Message message, const Dictionary& entries) const
{
    // A copy, for the callback may replace itself.
    if (const auto callback = _callback; callback->value)
        callback->value(message, entries);
}

} // namespace lumavex
