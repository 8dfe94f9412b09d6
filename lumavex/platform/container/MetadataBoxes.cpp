/*
 * Reads metadata boxes into a `Metadata` and writes them back. A list with a key table fills
 * `keyed`, its items naming their keys by number; a list without one fills `tags`, its items named
 * by their own box type. An item with several values becomes neighbouring entries with the same
 * key, which the writer gathers into one item again, so the order of entries matters. Tags are
 * written inside the user data box, keyed entries beside it.
 */
#include <lumavex/platform/container/MetadataBoxes.h>

#include <lumavex/platform/base/Text.h>

namespace lumavex {
namespace {

constexpr Tetrakind keyedHandler = fourCC("mdta");
constexpr Tetrakind tagHandler = fourCC("mdir");
constexpr std::string_view freeForm = "----";
/// Each value gets a copy of its key, so a long key could make a small file take much memory.
constexpr std::size_t longestKey = 512;

std::string tagKey(const Box& item)
{
    if (!item.is(freeForm)) {
        ByteWriter code;
        code.u32(item.type());
        // Each byte of the code becomes one character, so 0xA9 turns into "©" in the key;
        // `tagCode` reverses this.
        return textFromLatin1(code.take().text());
    }
    std::string key(freeForm);
    // The limit applies to each part, so a free-form key can reach 4 + 2 × (1 + 512) = 1030 bytes.
    for (std::string_view part : {"mean", "name"})
        key.append(":").append(asText(item[part].contentsAfter(4)).substr(0, longestKey));
    return key;
}

Tetrakind tagCode(std::string_view key)
{
    std::u32string characters = codePoints(key);
    // Short keys are padded with spaces and long ones cut, so a free-form key yields just "----".
    characters.resize(4, ' ');
    Tetrakind code = 0;
    for (char32_t character : characters)
        code = code << 8 | (character & 0xFF);
    return code;
}

void readValues(const Box& item, std::string_view key, std::vector<MetadataEntry>& entries)
{
    for (const Box& value : item.children()) {
        ByteReader fields(value.contents());
        std::uint32_t dataType = fields.u32();
        std::uint32_t locale = fields.u32();
        // Skips the boxes that name a free-form tag, and values too short for their two 32-bit
        // fields.
        if (value.is("data") && !fields.failed())
            entries.push_back({std::string(key), dataType, Data::copying(fields.rest()), locale});
    }
}

/// False if the box holds a kind of metadata that we don't know.
bool readList(const Box& meta, Metadata& metadata)
{
    // Only in ISO files does it start with a version and flags.
    Bytes boxes = meta.contentsAfter(ByteReader(meta.contents()).u32() == 0 ? 4 : 0);
    Box list = Box::find(boxes, "ilst");
    Box keyList = Box::find(boxes, "keys");
    // The key boxes follow 8 bytes, a version with flags and a count. The count isn't used: the
    // boxes themselves are counted.
    std::vector<Box> keys = Box::sequence(keyList.contentsAfter(8));
    for (const Box& item : list.children()) {
        // With a key table, an item's type is a key number from 1; numbers outside the table are
        // skipped.
        if (!keyList)
            readValues(item, tagKey(item), metadata.tags);
        else if (item.type() >= 1 && item.type() <= keys.size())
            readValues(item, asText(keys[item.type() - 1].contents()).substr(0, longestKey), metadata.keyed);
    }
    return bool(list);
}

/// Writes an item for each run of entries with one key. `openItem(key, writeValues)` writes the item's box.
void writeItems(BoxWriter& writer, std::span<const MetadataEntry> entries, auto openItem)
{
    while (!entries.empty()) {
        const std::string& key = entries.front().key;
        // `openItem` must call `writeValues` once, as only that advances `entries`; otherwise the
        // outer loop would never end. Keys a, a, b make two items, the first with two values, but
        // a, b, a make three.
        openItem(key, [&] {
            for (; !entries.empty() && entries.front().key == key; entries = entries.subspan(1)) {
                writer.box("data", [&] {
                    writer.u32(entries.front().dataType);
                    writer.u32(entries.front().locale);
                    writer.bytes(entries.front().data.bytes());
                });
            }
        });
    }
}

void writeFreeFormName(BoxWriter& writer, std::string_view key)
{
    // Drops "----:", so the key must be longer than "----". The first colon then divides it:
    // "----:a:b:c" gives "a" and "b:c". Without one, the second name is empty.
    key.remove_prefix(freeForm.size() + 1);
    std::size_t colon = std::min(key.find(':'), key.size());
    writer.versionedBox("mean", [&] { writer.text(key.substr(0, colon)); });
    writer.versionedBox("name", [&] { writer.text(key.substr(std::min(colon + 1, key.size()))); });
}

void writeTags(BoxWriter& writer, const std::vector<MetadataEntry>& tags)
{
    writer.versionedBox("meta", [&] {
        writer.handler(tagHandler);
        writer.box("ilst", [&] {
            writeItems(writer, tags, [&](std::string_view key, auto writeValues) {
                writer.box(tagCode(key), [&] {
                    if (key.starts_with(freeForm) && key.size() > freeForm.size())
                        writeFreeFormName(writer, key);
                    writeValues();
                });
            });
        });
    });
}

void writeKeyed(BoxWriter& writer, const std::vector<MetadataEntry>& entries)
{
    // Keys and items are collected side by side in one pass, because the key table and its count
    // must come before the items.
    BoxWriter keys;
    BoxWriter items;
    std::uint32_t keyCount = 0;
    writeItems(items, entries, [&](std::string_view key, auto writeValues) {
        keys.box(keyedHandler, [&] { keys.text(key); });
        // The number matches the key's place in the table, counted from 1 as `readList` expects.
        items.box(++keyCount, writeValues);
    });
    writer.box("meta", [&] {
        writer.handler(keyedHandler);
        writer.table("keys", 0, [&] {
            writer.bytes(keys.take().bytes());
            return keyCount;
        });
        writer.leaf(fourCC("ilst"), items.take().bytes());
    });
}

} // namespace

Metadata readMetadata(const Box& parent)
{
    Metadata metadata;
    for (const Box& child : parent.children()) {
        if (child.is("meta"))
            readList(child, metadata);
        if (!child.is("udta"))
            continue;
        for (const Box& record : child.children()) {
            // Padding is dropped. A metadata box without an item list stays as a raw user data
            // record, so writing puts it back.
            if (!record.is("free") && !(record.is("meta") && readList(record, metadata)))
                metadata.userData.push_back({record.type(), Data::copying(record.contents())});
        }
    }
    return metadata;
}

void writeMetadata(BoxWriter& writer, const Metadata& metadata)
{
    // A user data box is written only if it will have contents.
    if (!metadata.userData.empty() || !metadata.tags.empty()) {
        writer.box("udta", [&] {
            if (!metadata.tags.empty())
                writeTags(writer, metadata.tags);
            for (const UserDataEntry& entry : metadata.userData)
                writer.leaf(entry.type, entry.data.bytes());
        });
    }
    if (!metadata.keyed.empty())
        writeKeyed(writer, metadata.keyed);
}

} // namespace lumavex
