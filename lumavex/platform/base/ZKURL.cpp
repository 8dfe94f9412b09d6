/*
 * Keeps a URL as one encoded string and splits it anew for each question. parse cuts it into views
 * that, put end to end, are the text again; the accessors strip the punctuation and, for host and
 * path, decode the escapes. resolving fills in pieces of the base where the reference has none and
 * joins the result.
 */
#include <lumavex/platform/base/ZKURL.h>

#include <lumavex/platform/base/Text.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fmt/format.h>

namespace lumavex {
namespace {

/// Each keeps its own punctuation, so that joining them gives the URL back.
struct Components {
    std::string_view scheme, authority, path, query, fragment;
};

bool isAlphanumeric(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

Components parse(std::string_view text)
{
    auto take = [&text](std::size_t length) {
        auto taken = text.substr(0, length);
        text.remove_prefix(taken.size());
        return taken;
    };
    Components parts;
    auto schemeEnd
        = std::ranges::find_if(text, [](char c) { return !isAlphanumeric(c) && c != '+' && c != '-' && c != '.'; });
    if (schemeEnd != text.begin() && schemeEnd != text.end() && *schemeEnd == ':')
        parts.scheme = take(schemeEnd - text.begin() + 1);
    if (text.starts_with("//"))
        parts.authority = take(text.find_first_of("/?#", 2));
    parts.path = take(text.find_first_of("?#"));
    parts.query = take(text.find('#'));
    parts.fragment = text;
    return parts;
}

std::string percentEncoded(std::string_view text, std::string_view keptPunctuation)
{
    std::string encoded;
    for (char c : text) {
        if (isAlphanumeric(c) || keptPunctuation.find(c) != keptPunctuation.npos)
            encoded += c;
        else
            encoded += fmt::format("%{:02X}", std::uint8_t(c));
    }
    return encoded;
}

/// Leaves empty segments alone: unlike in a file's path, they count in a URL.
std::string withoutDotSegments(std::string_view path)
{
    auto segments = split(path, '/');
    std::vector<std::string_view> kept;
    for (auto segment : segments) {
        // For a path with a leading slash the first, empty segment stays, so "/../a" gives "/a"
        // and can't climb above the root.
        if (segment != "." && segment != "..")
            kept.push_back(segment);
        else if (segment == ".." && kept.size() > std::size_t(path.starts_with('/')))
            kept.pop_back();
    }
    // A last dot segment names a directory, so the slash stays: "/a/b/.." gives "/a/".
    if (segments.back() == "." || segments.back() == "..")
        kept.emplace_back();
    return fmt::format("{}", fmt::join(kept, "/"));
}

} // namespace

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char* hex = text.data() + index + 1;
        std::uint8_t byte = 0;
        // Both digits have to be there and be hexadecimal; "%4G" and a final "%4" are kept as they
        // are.
        bool isEscape
            = text[index] == '%' && index + 2 < text.size() && std::from_chars(hex, hex + 2, byte, 16).ptr == hex + 2;
        decoded += isEscape ? char(byte) : text[index];
        index += isEscape ? 2 : 0;
    }
    return decoded;
}

std::optional<ZKURL> ZKURL::URLWithString(std::string_view text)
{
    // Taken as unsigned char, or UTF-8 bytes would be negative where char is signed and pass for
    // control characters.
    if (text.empty() || std::ranges::any_of(text, [](unsigned char c) { return c < ' ' || c == 0x7F; }))
        return std::nullopt;
    // The percent sign is kept, so that escapes already in the text aren't encoded twice.
    return ZKURL(percentEncoded(text, "-._~:/?#[]@!$&'()*+,;=%"));
}

ZKURL ZKURL::fileURLWithPath(std::string_view path)
{
    std::error_code ignored;
    // In a file's path the percent sign, "?" and "#" are plain characters, so they are encoded:
    // "a#b%" becomes "a%23b%25", and path() gives it back.
    return ZKURL("file://" + percentEncoded(std::filesystem::absolute(path, ignored).native(), "-._~/:@!$&'()*+,="));
}

std::string ZKURL::scheme() const { return lowercased(trimmed(parse(_text).scheme, ":")); }

std::string ZKURL::host() const
{
    auto host = trimmed(parse(_text).authority, "/");
    // With no "@", rfind gives npos, and adding 1 makes it 0. "u@h:80" gives "h", and "[a:b]:80"
    // gives "a:b", since colons inside brackets don't start a port.
    host.remove_prefix(host.rfind('@') + 1);
    return percentDecoded(host.starts_with('[') ? host.substr(1, host.find(']') - 1) : host.substr(0, host.find(':')));
}

std::string ZKURL::path() const
{
    auto path = percentDecoded(parse(_text).path);
    return path.find('\0') == path.npos ? path : "";
}

std::optional<std::string> ZKURL::fragment() const
{
    auto fragment = parse(_text).fragment;
    return fragment.empty() ? std::nullopt : std::optional(std::string(fragment.substr(1)));
}

std::string ZKURL::lastPathComponent() const { return std::string(split(trimmed(path(), "/"), '/').back()); }

std::string ZKURL::pathExtension() const
{
    return std::string(trimmed(std::filesystem::path(lastPathComponent()).extension().native(), "."));
}

ZKURL ZKURL::resolving(const ZKURL& reference) const
{
    Components base = parse(_text);
    Components parts = parse(reference._text);
    std::string path(parts.path);
    if (parts.scheme.empty() && parts.authority.empty()) {
        parts.authority = base.authority;
        if (path.empty()) {
            path = base.path;
            parts.query = parts.query.empty() ? base.query : parts.query;
        } else if (!path.starts_with('/')) {
            // Replaces what follows the base's last slash: "c" against "/a/b" gives "/a/c".
            path.insert(0, base.path.empty() ? "/" : base.path.substr(0, base.path.rfind('/') + 1));
        }
    }
    return ZKURL(fmt::format("{}{}{}{}{}", parts.scheme.empty() ? base.scheme : parts.scheme, parts.authority,
        withoutDotSegments(path), parts.query, parts.fragment));
}

} // namespace lumavex
