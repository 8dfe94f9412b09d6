#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Value.h>

namespace lumavex {

/// One typed value of a keyed list or a tag list, as the file stores it.
struct MetadataEntry {
    enum DataType : std::uint32_t {
        Binary = 0,
        UTF8 = 1,
        UTF16 = 2,
        JPEG = 13,
        PNG = 14,
        SignedInteger = 21,
        UnsignedInteger = 22,
        Float32 = 23,
        Float64 = 24,
        BMP = 27,
    };

    /// A reverse-DNS name in a keyed list. In a tag list, a four-character code as text, such as
    /// "©nam", or "----:<domain>:<name>" for a free-form tag.
    std::string key;
    std::uint32_t dataType = UTF8;
    Data data;
    /// A country code above a language code; 0 for any.
    std::uint32_t locale = 0;

    [[nodiscard]] static MetadataEntry withText(std::string key, std::string_view text);

    /// A string or a number where the data type says so, and otherwise the data.
    [[nodiscard]] Value value() const;
    /// Three letters; nothing when the entry is for any language.
    [[nodiscard]] std::optional<std::string> language() const;

    bool operator==(const MetadataEntry&) const = default;
};

/// One record of user data, byte for byte.
struct UserDataEntry {
    struct Text {
        std::string text;
        /// Three letters.
        std::string language = "und";

        bool operator==(const Text&) const = default;
    };

    Tetrakind type = 0;
    Data data;

    /// In the layout that the type calls for.
    [[nodiscard]] static UserDataEntry withText(Tetrakind type, const Text& text);

    /// The record's text in each of its languages; none if its type isn't one that holds text.
    [[nodiscard]] std::vector<Text> texts() const;

    bool operator==(const UserDataEntry&) const = default;
};

/// What a movie or a track says about itself, in the three forms that movie files have. The tags of
/// other containers are presented as a tag list.
struct Metadata {
    std::vector<MetadataEntry> keyed;
    std::vector<MetadataEntry> tags;
    std::vector<UserDataEntry> userData;
    /// The text frames of an MP3 file's ID3 tag, each under its frame identifier, or under its own description
    /// for a frame of the user's. They are there to be read: saving a movie keeps its `tags` instead.
    std::vector<MetadataEntry> id3Frames;

    /// The first text of the first user data of that type.
    [[nodiscard]] std::optional<std::string> userDataText(Tetrakind type) const;
    /// Replaces all user data of that type; empty text just removes it. `language` has three letters.
    void setUserDataText(Tetrakind type, std::string_view text, std::string_view language = "und");
    /// Replaces the text of that type in `language` alone: its texts in other languages stay, each in a record
    /// of its own. A type whose records hold no language is replaced as a whole.
    void setUserDataTextForLanguage(Tetrakind type, std::string_view text, std::string_view language);

    bool operator==(const Metadata&) const = default;
};

/// The user data that holds a track's name.
inline constexpr Tetrakind trackNameUserDataType = fourCC("name");

} // namespace lumavex
