/*
 * Implements the dictionary over its map of entries. `set` keeps nil out of the map by removing
 * the key instead, and a lookup of a missing key answers nil, so callers needn't tell the two
 * apart.
 */
#include <lumavex/platform/base/Value.h>

namespace lumavex {

Dictionary::Dictionary() = default;
Dictionary::Dictionary(const Dictionary&) = default;
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary&) = default;
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;
bool Dictionary::operator==(const Dictionary&) const = default;

Dictionary::Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries)
{
    for (const auto& [key, value] : entries)
        set(key, value);
}

const Value& Dictionary::operator[](std::string_view key) const
{
    // One lasting nil serves every miss, which lets the answer be a reference.
    static const auto& nil = *new Value();
    auto entry = _entries.find(key);
    return entry == _entries.end() ? nil : entry->second;
}

std::vector<std::string> Dictionary::keys() const
{
    std::vector<std::string> keys;
    keys.reserve(size());
    for (const auto& entry : _entries)
        keys.push_back(entry.first);
    return keys;
}

void Dictionary::set(std::string_view key, Value value)
{
    if (value.isNil())
        remove(key);
    else
        _entries.insert_or_assign(std::string(key), std::move(value));
}

Value Dictionary::remove(std::string_view key)
{
    auto entry = _entries.find(key);
    // Taking the node out of the map lets its value be moved rather than copied.
    return entry == _entries.end() ? Value() : std::move(_entries.extract(entry).mapped());
}

void Dictionary::merge(const Dictionary& other)
{
    // The other's values win: {a: 1, b: 2} merged with {b: 3} becomes {a: 1, b: 3}.
    for (const auto& [key, value] : other)
        set(key, value);
}

} // namespace lumavex
