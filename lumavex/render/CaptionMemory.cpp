/*
 * Holds the caption grid and marks, cell by cell, what a renderer has yet to bring up to date.
 * Erasing and shifting leave marks where text was, so that it gets taken away, and spans turns a
 * row's cells and style changes into runs to draw.
 */
#include <lumavex/render/CaptionMemory.h>

#include <algorithm>

namespace lumavex {
namespace {

bool setsASwitch(const std::optional<CaptionStyle>& change)
{
    // Off counts as well as On, for Unchanged alone is zero.
    return change && (change->underline || change->italic || change->flash);
}

} // namespace

CaptionStyle CaptionStyle::changedBy(const CaptionStyle& change) const
{
    auto either = [&](auto field) { return change.*field ? change.*field : this->*field; };
    return {either(&CaptionStyle::textColor), either(&CaptionStyle::backgroundColor), either(&CaptionStyle::underline),
        either(&CaptionStyle::italic), either(&CaptionStyle::flash)};
}

void MemoryCell::clearCharacter()
{
    character = u' ';
    hasCharacter = false;
    isDirty = true;
}

// A cell whose character goes becomes dirty, and a blank, clean one stays clean.
void MemoryCell::Erase() { *this = {.isDirty = isDirty || hasCharacter}; }

std::vector<MemoryRow::Span> MemoryRow::spans() const
{
    std::vector<Span> spans;
    CaptionStyle style = CaptionStyle::standard();
    for (int column = 1; column <= columnCount; ++column) {
        const MemoryCell& cell = (*this)[column];
        // A preamble starts over from the standard style, whereas a change builds on the style so
        // far. Both count even in cells without a character.
        if (cell.style)
            style = CaptionStyle::standard().changedBy(*cell.style);
        if (cell.change)
            style = style.changedBy(*cell.change);
        if (!cell.hasCharacter)
            continue;
        // A character in the cell before means that there is a span to compare with, so the order
        // of these tests matters. Text in columns 3, 4 and 6 gives spans at 3 and 6.
        if (column == 1 || !(*this)[column - 1].hasCharacter || style != spans.back().style || setsASwitch(cell.change))
            spans.push_back({column, {}, style});
        spans.back().characters += cell.character;
    }
    return spans;
}

bool MemoryRow::IsDisplayable() const { return std::ranges::any_of(_cells, &MemoryCell::hasCharacter); }
bool MemoryRow::IsDirty() const { return std::ranges::any_of(_cells, &MemoryCell::isDirty); }
void MemoryRow::Erase() { std::ranges::for_each(_cells, &MemoryCell::Erase); }

void MemoryRow::SetDirty(bool isDirty)
{
    for (MemoryCell& cell : _cells)
        cell.isDirty = isDirty;
}

bool CaptionMemory::IsDirty() const { return std::ranges::any_of(_rows, &MemoryRow::IsDirty); }

void CaptionMemory::SetDirty(bool isDirty)
{
    for (MemoryRow& row : _rows)
        row.SetDirty(isDirty);
}

void CaptionMemory::Erase(int firstRow, int lastRow)
{
    for (int row = std::max(firstRow, 1); row <= std::min(lastRow, rowCount); ++row)
        (*this)[row].Erase();
}

void CaptionMemory::ShiftRows(int count)
{
    if (count == 0)
        return;
    // Each row is overwritten only after it has moved on.
    for (int step = 0; step < rowCount; ++step) {
        // Starts at the edge the rows move towards: for -1, row 1 takes row 2 first, and row 15
        // ends up blank.
        const int row = count < 0 ? 1 + step : rowCount - step;
        const int source = row - count;
        MemoryRow& slot = (*this)[row];
        // Read before the overwriting, so that a blank row that replaces text is marked too.
        const bool wasInUse = slot.isInUse();
        slot = source >= 1 && source <= rowCount ? (*this)[source] : MemoryRow();
        slot.SetDirty(wasInUse || slot.isInUse());
    }
}

} // namespace lumavex
