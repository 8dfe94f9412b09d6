#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumavex {

/// Scales one 8-bit plane, a band of rows at a time, with positions taken at the centres of pixels as
/// other scalers take them: bilinear where it grows, and where it shrinks a triangle as wide as the
/// reduction, so that every sample counts. A direction that shrinks past a half is first averaged
/// in pairs of samples, each direction on its own, and a plane that shrinks to half or less in both
/// is averaged over blocks of 2x2. Rows are made as they are asked for, with no scratch of the
/// plane's size, and nothing is read outside the plane. Set up for one pair of sizes; one thread at
/// a time may use it.
class PlaneScaling {
public:
    /// Whether the ratio is one that it filters well: in each direction on its own, any enlargement
    /// and any reduction down to a quarter.
    [[nodiscard]] static bool suits(int sourceWidth, int sourceHeight, int width, int height);

    PlaneScaling(int sourceWidth, int sourceHeight, int width, int height);

    /// Rows `first` to `first + count` of the scaled plane. A picture is asked for in bands from its
    /// first row down.
    void scaleRows(const std::uint8_t* plane, std::ptrdiff_t bytesPerRow, int first, int count, std::uint8_t* out,
        std::ptrdiff_t outBytesPerRow);

private:
    /// For each row or column of the result, the first of the four samples that it weighs, and
    /// their weights in 128ths, a byte each from the lowest.
    struct Taps {
        std::vector<std::int32_t> first;
        std::vector<std::int32_t> weight;
    };
    /// For a plane of `sourceSize` samples that were averaged in pairs from `originalSize`, or are those.
    static Taps tapsFor(int sourceSize, int originalSize, int size, bool isAveraged);

    /// Sets up the way across for an enlargement, where each column weighs two samples at most.
    void pairUp();

    /// Row `row` of the plane that is filtered, which is the source or its average over pairs of
    /// columns, of rows or both.
    const std::uint8_t* filteredRow(const std::uint8_t* plane, std::ptrdiff_t bytesPerRow, int row, int slot);

    const int _sourceWidth, _sourceHeight, _width, _height;
    /// Whether pairs of columns, and pairs of rows, are averaged before the plane is filtered.
    const bool _isAveragedAcross, _isAveragedDown;
    /// The size of the plane that is filtered.
    const int _filteredWidth, _filteredHeight;
    Taps _columns, _rows;
    /// The averaged rows last made, one for each of a sample's four, which rows they were, and of which plane.
    std::array<std::vector<std::uint8_t>, 4> _averaged;
    std::array<int, 4> _averagedRow {-1, -1, -1, -1};
    const std::uint8_t* _averagedPlane = nullptr;
    /// A row mixed from four, before it is scaled across.
    std::vector<std::uint8_t> _mixed;
    /// For each group of four columns, where its 16 bytes start and which of them each tap takes.
    std::vector<std::int32_t> _groupStarts;
    std::vector<std::uint8_t> _picks;
    /// How many of the columns, from the first, are in groups whose bytes lie within the row.
    int _safeColumnCount = 0;
    /// The same for groups of eight columns that weigh two samples each, with a weight for each,
    /// where the plane is enlarged across.
    std::vector<std::int32_t> _pairStarts;
    std::vector<std::uint8_t> _pairPicks, _pairWeights;
    int _pairedColumnCount = 0;
    bool _isWide = false;
};

} // namespace lumavex
