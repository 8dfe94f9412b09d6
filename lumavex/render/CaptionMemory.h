#pragma once

#include <lumavex/platform/graphics/DWColor.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumavex {

/// How caption text looks, or a change to that: what is left unset changes nothing.
struct CaptionStyle {
    enum Switch : std::uint32_t { Unchanged, On, Off };

    std::optional<DWColor> textColor;
    std::optional<DWColor> backgroundColor;
    Switch underline = Unchanged;
    Switch italic = Unchanged;
    Switch flash = Unchanged;

    /// White on opaque black.
    [[nodiscard]] static constexpr CaptionStyle standard()
    {
        return {DWColor::white(), DWColor::black(), Off, Off, Off};
    }
    [[nodiscard]] CaptionStyle changedBy(const CaptionStyle& change) const;

    bool operator==(const CaptionStyle&) const = default;
};

struct MemoryCell {
    /// From a preamble address code: the style that holds from here on.
    std::optional<CaptionStyle> style;
    /// From a mid-row code.
    std::optional<CaptionStyle> change;
    /// False where the picture shows through.
    bool hasCharacter = false;
    char16_t character = u' ';
    bool isDirty = false;

    /// Takes the character away, and leaves the styles.
    void clearCharacter();
    void Erase();
};

/// One row of caption memory. Columns count from 1.
class MemoryRow {
public:
    static constexpr int columnCount = 32;

    /// Neighbouring characters that share a style, of which nothing is unset.
    struct Span {
        int column = 1;
        std::u32string characters;
        CaptionStyle style;
    };

    [[nodiscard]] MemoryCell& operator[](int column) { return _cells[std::size_t(column - 1)]; }
    [[nodiscard]] const MemoryCell& operator[](int column) const { return _cells[std::size_t(column - 1)]; }
    [[nodiscard]] std::vector<Span> spans() const;

    [[nodiscard]] bool IsDisplayable() const;
    [[nodiscard]] bool IsDirty() const;
    /// Whether a renderer shows something of it, or has yet to take that away.
    [[nodiscard]] bool isInUse() const { return IsDisplayable() || IsDirty(); }
    void SetDirty(bool isDirty);
    void Erase();

private:
    std::array<MemoryCell, columnCount> _cells;
};

/// The grid of line-21 captions, with its cursor. Rows count from 1, at the top.
class CaptionMemory {
public:
    static constexpr int rowCount = 15;

    int cursorRow = rowCount;
    int cursorColumn = 1;

    [[nodiscard]] MemoryRow& operator[](int row) { return _rows[std::size_t(row - 1)]; }
    [[nodiscard]] const MemoryRow& operator[](int row) const { return _rows[std::size_t(row - 1)]; }
    [[nodiscard]] MemoryCell& cursorCell() { return (*this)[cursorRow][cursorColumn]; }

    [[nodiscard]] bool IsDirty() const;
    void SetDirty(bool isDirty);
    /// Both ends are included, and rows outside the grid are skipped.
    void Erase(int firstRow = 1, int lastRow = rowCount);
    /// Downwards for a positive count. Rows that leave the grid are lost.
    void ShiftRows(int count);

private:
    std::array<MemoryRow, rowCount> _rows;
};

} // namespace lumavex
