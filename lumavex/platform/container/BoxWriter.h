#pragma once

#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/FourCharCode.h>

namespace lumavex {

/// Builds boxes in memory. What `contents` writes goes inside the box.
class BoxWriter : public ByteWriter {
public:
    void box(Tetrakind type, auto&& contents)
    {
        std::size_t start = size();
        u32(0);
        u32(type);
        contents();
        patch(start, size() - start, 4);
    }
    void box(std::string_view type, auto&& contents) { box(fourCC(type), contents); }

    void versionedBox(std::string_view type, std::uint8_t version, std::uint32_t flags, auto&& contents)
    {
        box(type, [&] {
            u8(version);
            number(flags, 3);
            contents();
        });
    }
    void versionedBox(std::string_view type, auto&& contents) { versionedBox(type, 0, 0, contents); }

    void leaf(Tetrakind type, Bytes contents)
    {
        box(type, [&] { bytes(contents); });
    }

    /// A versioned box of rows after their count, which `rows` answers.
    void table(std::string_view type, std::uint8_t version, auto&& rows)
    {
        versionedBox(type, version, 0, [&] {
            std::size_t countField = size();
            u32(0);
            patch(countField, rows(), 4);
        });
    }

    /// Says what kind of data its parent holds.
    void handler(Tetrakind kind, std::string_view name = {})
    {
        versionedBox("hdlr", [&] {
            u32(0);
            u32(kind);
            zeros(12);
            terminatedText(name);
        });
    }

    void terminatedText(std::string_view characters)
    {
        text(characters);
        u8(0);
    }
};

} // namespace lumavex
