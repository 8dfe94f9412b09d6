/*
 * Collects typed values for one message through overloads of put, then builds the message in
 * finish. The order of the calls is the order on the wire, and nothing in the message names the
 * fields, so the reader must ask for the same types in the same order.
 */
#pragma once

#include <lumavex/platform/ipc/NativeBytes.h>
#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

/// Packs the arguments of a request, or the results of a reply, in their order.
class MessageWriter {
public:
    // Decides the width of coordinates, the archive kind of a Value and whether a return code can
    // be written.
    enum class Direction { Request, Reply };

    explicit MessageWriter(Direction direction)
        : _direction(direction)
    {
    }

    [[nodiscard]] MachMessage finish(std::int32_t identifier, Errstat returnCode = noErr);

    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void put(T number)
    {
        // A bool is widened to 32 bits, so true takes 4 bytes; other types keep their own size.
        _fields.append(nativeBytes(std::conditional_t<std::same_as<T, bool>, std::uint32_t, T>(number)));
    }
    void put(Errstat status) { put(std::int32_t(status)); }
    template <wire::Carrier carrier>
    void put(wire::Selector<carrier> selector)
    {
        put(selector.code);
    }
    template <MachDisposition disposition>
    void put(const wire::Right<disposition>& right)
    {
        // Adds nothing inline, so a message of rights alone has no inline fields.
        _fields.descriptors.emplace_back(MachPortDescriptor {right, disposition});
    }
    template <class... Types>
    void put(const std::tuple<Types...>& results)
    {
        // The comma fold runs from left to right, which keeps the results in tuple order.
        std::apply([&](const auto&... result) { (put(result), ...); }, results);
    }
    void put(const LVTime&);
    void put(const LVTimeRange&);
    void put(const MatrixRecord&);
    void put(const DWPoint&);
    void put(const DWSize&);
    void put(const DWRect&);
    void put(const DWAffineTransform&);
    void put(const Data&);
    void put(const wire::PlaneDescriptions&);
    void put(const Value&);
    void put(const wire::Proxies&);
    void put(const wire::Text&);
    void put(const wire::List&);
    void put(const wire::Attributes&);
    void put(const wire::Blob&);
    void put(const wire::URL&);
    void put(const wire::Date&);
    void put(const wire::Color&);
    void put(const wire::Image&);
    void put(const wire::Error&);

private:
    void putCoordinates(std::initializer_list<double> coordinates);

    const Direction _direction;
    // Only its descriptors and body are used; finish creates the message that has the identifier.
    MachMessage _fields;
};

/// Stands before the inline data of a message, and says that its numbers are little-endian.
inline constexpr std::array<std::uint8_t, 8> NDR_record {0, 0, 0, 0, 1, 0, 0, 0};

} // namespace lumavex
