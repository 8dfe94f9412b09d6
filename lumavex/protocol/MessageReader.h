#pragma once

#include <lumavex/protocol/MessageWriter.h>

namespace lumavex {

/// Unpacks a message that can't be trusted. After a fault it goes on giving zeros, so its caller
/// reads everything and then asks `finish`. The message must outlive it.
class MessageReader {
public:
    using Direction = MessageWriter::Direction;

    MessageReader(const MachMessage& message, Direction direction);

    /// `errBadArguments` when there was too little or too much, and `errWrongShape` for a descriptor
    /// of the wrong kind or a count that differs from the size of its block.
    [[nodiscard]] Errstat finish() const;

    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void get(T& number)
    {
        number = T(take<std::conditional_t<std::same_as<T, bool>, std::uint32_t, T>>());
    }
    void get(Errstat& status) { status = take<std::int32_t>(); }
    template <wire::Carrier carrier>
    void get(wire::Selector<carrier>& selector)
    {
        get(selector.code);
    }
    template <MachDisposition disposition>
    void get(wire::Right<disposition>& right)
    {
        right = takeRight(disposition);
    }
    template <class... Types>
    void get(std::tuple<Types...>& fields)
    {
        std::apply([&](auto&... field) { (get(field), ...); }, fields);
    }
    void get(wire::OneWay&) { }
    void get(LVTime&);
    void get(LVTimeRange&);
    void get(MatrixRecord&);
    void get(DWPoint&);
    void get(DWSize&);
    void get(DWRect&);
    void get(DWAffineTransform&);
    void get(Data&);
    void get(wire::PlaneDescriptions&);
    void get(Value&);
    void get(wire::Proxies&);
    void get(wire::Text&);
    void get(wire::List&);
    void get(wire::Attributes&);
    void get(wire::Blob&);
    void get(wire::URL&);
    void get(wire::Date&);
    void get(wire::Color&);
    void get(wire::Image&);
    void get(wire::Error&);

private:
    template <class T>
    T take()
    {
        auto value = takeNative<T>(_rest);
        _isShort |= !value;
        return value.value_or(T {});
    }
    template <class T>
    const T* takeDescriptor();
    MachRight takeRight(MachDisposition disposition);
    Data takeBlock(std::size_t elementSize);
    Value takeArchive(std::string_view kind);
    void getCoordinates(std::initializer_list<double*> coordinates);

    const Direction _direction;
    std::span<const MachMessage::Descriptor> _descriptors;
    Bytes _rest;
    bool _isShort = false;
    bool _isMisshapen = false;
};

} // namespace lumavex
