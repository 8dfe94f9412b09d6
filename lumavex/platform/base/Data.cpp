/*
 * Makes views of shared bytes: a span, and an owner that keeps the bytes alive, which slices hold
 * too.
 */
#include <lumavex/platform/base/Data.h>

#include <algorithm>

namespace lumavex {

Data::Data(std::vector<std::uint8_t> bytes)
{
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // Taken from the vector in its final place, which the owner then keeps.
    _bytes = *owner;
    _owner = std::move(owner);
}

Data::Data(Bytes bytes, std::shared_ptr<const void> owner)
    : _bytes(bytes)
    , _owner(std::move(owner))
{
}

Data Data::copying(const void* bytes, std::size_t size)
{
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    return std::vector<std::uint8_t>(first, first + size);
}

Data Data::slice(std::size_t offset, std::size_t length) const
{
    // Clipped first, so that `size() - offset` can't wrap. Of 10 bytes, `slice(8, 5)` gives 2 and
    // `slice(12, 5)` none.
    offset = std::min(offset, size());
    return {_bytes.subspan(offset, std::min(length, size() - offset)), _owner};
}

} // namespace lumavex
