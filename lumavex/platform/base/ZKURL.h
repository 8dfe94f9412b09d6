#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumavex {

/// A URL, or a reference relative to one.
class ZKURL {
public:
    ZKURL() = default;

    /// Nothing for empty text, or text with control characters. Blanks and other bytes that a URL
    /// can't hold are percent-encoded.
    [[nodiscard]] static std::optional<ZKURL> URLWithString(std::string_view text);
    /// A relative path is taken from the working directory.
    [[nodiscard]] static ZKURL fileURLWithPath(std::string_view path);

    [[nodiscard]] const std::string& absoluteString() const { return _text; }
    /// In lower case; empty for a relative reference.
    [[nodiscard]] std::string scheme() const;
    [[nodiscard]] std::string host() const;
    /// Decoded. A path that would hold a zero byte is empty.
    [[nodiscard]] std::string path() const;
    [[nodiscard]] std::optional<std::string> fragment() const;
    [[nodiscard]] std::string lastPathComponent() const;
    /// Without its dot.
    [[nodiscard]] std::string pathExtension() const;
    [[nodiscard]] bool isFileURL() const { return scheme() == "file"; }

    /// What `reference` names when it is found in the document at this URL.
    [[nodiscard]] ZKURL resolving(const ZKURL& reference) const;

    bool operator==(const ZKURL&) const = default;

private:
    explicit ZKURL(std::string text)
        : _text(std::move(text))
    {
    }

    std::string _text;
};

/// With each percent escape replaced by its byte.
[[nodiscard]] std::string percentDecoded(std::string_view text);

} // namespace lumavex
