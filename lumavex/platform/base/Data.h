#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace lumavex {

using Bytes = std::span<const std::uint8_t>;

/// Immutable bytes. Copies and slices share them, so a Data is cheap to pass to any thread.
class Data {
public:
    Data() = default;
    Data(std::vector<std::uint8_t> bytes);
    /// Bytes that stay valid, and unchanged, while `owner` lives.
    Data(Bytes bytes, std::shared_ptr<const void> owner);

    [[nodiscard]] static Data copying(const void* bytes, std::size_t size);
    [[nodiscard]] static Data copying(Bytes bytes) { return copying(bytes.data(), bytes.size()); }
    [[nodiscard]] static Data copying(std::string_view text) { return copying(text.data(), text.size()); }

    [[nodiscard]] const std::uint8_t* data() const { return _bytes.data(); }
    [[nodiscard]] std::size_t size() const { return _bytes.size(); }
    [[nodiscard]] bool empty() const { return _bytes.empty(); }
    [[nodiscard]] const std::uint8_t* begin() const { return data(); }
    [[nodiscard]] const std::uint8_t* end() const { return data() + size(); }
    [[nodiscard]] std::uint8_t operator[](std::size_t index) const { return _bytes[index]; }
    [[nodiscard]] Bytes bytes() const { return _bytes; }
    [[nodiscard]] std::string_view text() const { return {reinterpret_cast<const char*>(data()), size()}; }

    /// A range past the end is clipped.
    [[nodiscard]] Data slice(std::size_t offset, std::size_t length = SIZE_MAX) const;

    bool operator==(const Data& other) const { return text() == other.text(); }

private:
    Bytes _bytes;
    std::shared_ptr<const void> _owner;
};

} // namespace lumavex
