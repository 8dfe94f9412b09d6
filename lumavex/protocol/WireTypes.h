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
inline constexpr Errstat errUnknownSelector = -305;
/// A value that a routine can't carry as it is, such as a number too large for its field; it is never sent.
inline constexpr Errstat errValueDoesNotTravel = -306;
inline constexpr Errstat errServerDied = -308;

/// Whether the other end answers a row. An end sends only the rows that are served, which the compiler holds it
/// to; a test holds the other end to answering them.
enum class Service : bool { unserved, served };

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

/// The kinds of property, each carried by a pair of typed routines (Carriers.def).
enum class Carrier {
#define LV_CARRIER(kind, ...) of##kind,
#define LV_CARRIER_READ_ONLY(kind, ...) of##kind,
#include <lumavex/protocol/Carriers.def>
};

/// The code of a property as it travels, in the typed routines of its carrier.
template <Carrier carrier>
struct Selector {
    static constexpr Carrier carriedBy = carrier;
    std::uint32_t code = 0;
};
#define LV_CARRIER(kind, ...) using kind##Selector = Selector<Carrier::of##kind>;
#define LV_CARRIER_READ_ONLY(kind, ...) using kind##Selector = Selector<Carrier::of##kind>;
#include <lumavex/protocol/Carriers.def>

/// A row of Selectors.def: its code; the type of its value where that is not the one that its carrier answers;
/// and whether the server answers its getter and its setter. The library reaches the server only through rows,
/// which is where what is unserved stops compiling.
template <Carrier carrier, class Answer, Service getting, Service setting>
struct SelectorRow {
    static constexpr Carrier carriedBy = carrier;
    using Value = Answer;
    static constexpr bool isGetterServed = getting == Service::served;
    static constexpr bool isSetterServed = setting == Service::served;

    std::uint32_t code = 0;
    std::string_view name;

    /// The code alone, as a server's tables of handlers keep it. The library sends rows, not codes.
    constexpr operator Selector<carrier>() const { return {code}; }
};

/// The row's code as its carrier takes it.
template <Carrier carrier, class Answer, Service getting, Service setting>
[[nodiscard]] constexpr Selector<carrier> carried(SelectorRow<carrier, Answer, getting, setting> row)
{
    return {row.code};
}

// A kind of row for each carrier, whose value is the one that the carrier answers, and four more that take
// the 32 bits of an integer otherwise: their low 16, as a signed number; as they are; without sign; and with
// their sign extended, as an unsigned number of 64 bits. The integer kind itself extends the sign to 64, and
// `SignedFixed` takes 16.16 fixed point with a sign.
#define LV_CARRIER(kind, ...)                                                                                          \
    template <Service getting, Service setting>                                                                        \
    using kind##Row = SelectorRow<Carrier::of##kind, void, getting, setting>;
#define LV_CARRIER_READ_ONLY(kind, ...) LV_CARRIER(kind)
#include <lumavex/protocol/Carriers.def>
template <Service getting, Service setting>
using ShortRow = SelectorRow<Carrier::ofLong, Int16, getting, setting>;
template <Service getting, Service setting>
using IntRow = SelectorRow<Carrier::ofLong, Int32, getting, setting>;
template <Service getting, Service setting>
using UnsignedRow = SelectorRow<Carrier::ofLong, UInt32, getting, setting>;
template <Service getting, Service setting>
using UnsignedLongRow = SelectorRow<Carrier::ofLong, UInt64, getting, setting>;
template <Service getting, Service setting>
using SignedFixedRow = SelectorRow<Carrier::ofFixed, Int32, getting, setting>;

[[nodiscard]] constexpr UInt32 fixedOne() { return 0x10000; }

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
