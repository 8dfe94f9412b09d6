#pragma once

#include <lumavex/core/LVTimeRange.h>
#include <lumavex/core/MatrixRecord.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/graphics/ZKColor.h>
#include <lumavex/platform/ipc/MachMessage.h>

#include <tuple>

namespace lumavex {

class ZKImage;

// Why a routine failed, besides the statuses of the message layer and of the server.
inline constexpr Errstat errWrongShape = -300;
inline constexpr Errstat errReplyMismatch = -301;
inline constexpr Errstat errUnknownRoutine = -303;
inline constexpr Errstat errBadArguments = -304;
inline constexpr Errstat errServerDied = -308;

/// What the arguments and results of routines are made of.
///
/// Points, sizes, rectangles and transforms go out in double precision and come back in single.
/// A time's scale and flags are cut to 32 bits. `Data` is a block of raw bytes; `Value` and the types
/// that may be absent travel as payload archives, and are absent when the archive holds anything else.
namespace wire {

using Int16 = std::int16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;

/// Names an object in the server; 0 is none. Each one in a reply carries a reference to its object.
using Proxy = std::uint32_t;
using Proxies = std::optional<std::vector<Proxy>>;
using Text = std::optional<std::string>;
using List = std::optional<Array>;
/// Passes through `archivableDictionary` and `lumavexDictionary` on its way, so both ends see real values.
using Attributes = std::optional<Dictionary>;
using Blob = std::optional<Data>;
using URL = std::optional<ZKURL>;
using Date = std::optional<ZKDate>;
using Color = std::optional<ZKColor>;
using Image = std::shared_ptr<ZKImage>;
using Error = std::shared_ptr<ZKError>;

template <MachDisposition>
struct Right : MachRight {
    Right(MachRight right = {})
        : MachRight(std::move(right))
    {
    }
};
using MovedRight = Right<MachDisposition::MoveSend>;
using CopiedRight = Right<MachDisposition::CopySend>;
using MadeRight = Right<MachDisposition::MakeSend>;

/// The result of a routine that isn't answered.
struct OneWay { };
template <class... Types>
using Results = std::tuple<Types...>;
/// Raw pixels or a data archive, an error, and the width, height and bytes per row.
using FrameImage = Results<Data, Error, Int32, Int32, Int32>;

enum class MoviePosition : std::uint32_t {
    Beginning,
    End,
    NextSelectionPoint,
    PreviousSelectionPoint,
    PosterTime,
    StepForward,
    StepBackward,
    PreviousNode,
};

/// The code of a property, typed by the routine that reads it and, where the property's value is not the
/// one that routine answers, by that value's type.
template <int getter, class Answer = void>
struct Selector {
    std::uint32_t code = 0;
};
/// The selector as the routine that reads it carries it.
template <int getter, class Answer>
[[nodiscard]] constexpr Selector<getter> carried(Selector<getter, Answer> selector)
{
    return {selector.code};
}
using BoolSelector = Selector<3>;
/// The 32 bits of the answer with their sign extended to 64.
using LongSelector = Selector<5>;
// The same 32 bits taken otherwise: their low 16, as a signed number; as they are; without sign; and
// with their sign extended, as an unsigned number of 64 bits.
using ShortSelector = Selector<5, Int16>;
using IntSelector = Selector<5, Int32>;
using UnsignedSelector = Selector<5, UInt32>;
using UnsignedLongSelector = Selector<5, UInt64>;
using FloatSelector = Selector<7>;
using StringSelector = Selector<9>;
using DateSelector = Selector<11>;
using TimeSelector = Selector<13>;
/// A time that depends on another time.
using TimeQuerySelector = Selector<14>;
using RangeSelector = Selector<16>;
/// 16.16 fixed point.
using FixedSelector = Selector<18>;
/// 16.16 fixed point with a sign.
using SignedFixedSelector = Selector<18, Int32>;
using TracksSelector = Selector<19>;

/// Where one plane of a frame lies in its buffer.
struct PlaneDescription {
    UInt64 offset = 0;
    UInt64 width = 0;
    UInt64 height = 0;
    UInt64 bytesPerRow = 0;
};
using PlaneDescriptions = std::vector<PlaneDescription>;

/// What a caller gets in place of a result when the call fails.
template <class T>
[[nodiscard]] T unanswered()
{
    constexpr LVTime noTime {0, 600, 0};
    if constexpr (std::same_as<T, LVTime>)
        return noTime;
    else if constexpr (std::same_as<T, LVTimeRange>)
        return {noTime, noTime};
    else
        return {};
}

} // namespace wire

} // namespace lumavex
