#pragma once

#include <lumavex/platform/base/Errstat.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

inline constexpr Errstat noErr = 0;
inline constexpr Errstat errUnsupported = -4;
inline constexpr Errstat errDiskFull = -34;
inline constexpr Errstat errInputOutput = -36;
inline constexpr Errstat errEndOfFile = -39;
inline constexpr Errstat errFileNotFound = -43;
inline constexpr Errstat errInvalidArgument = -50;
inline constexpr Errstat errPermissionDenied = -54;
inline constexpr Errstat errOutOfMemory = -108;
inline constexpr Errstat errCancelled = -128;
inline constexpr Errstat errUnresolvedReference = -2000;
inline constexpr Errstat errDamagedMovie = -2002;
inline constexpr Errstat errInvalidTrack = -2009;
inline constexpr Errstat errInvalidDataReference = -2012;
inline constexpr Errstat errInvalidTime = -2015;
inline constexpr Errstat errEditingNotAllowed = -2030;
inline constexpr Errstat errNotAMovie = -2048;
inline constexpr Errstat errWrongThread = -2098;
/// A frame, a size or a pixel format that can't be used.
inline constexpr Errstat errInvalidBuffer = -6661;
inline constexpr Errstat errNoCodec = -8961;
inline constexpr Errstat errBadMediaData = -8969;

inline constexpr std::string_view ZKErrstatErrorDomain = "ZKErrstatErrorDomain";
/// Its codes are `errno` values.
inline constexpr std::string_view ZKPOSIXErrorDomain = "ZKPOSIXErrorDomain";

inline constexpr std::string_view ZKLocalizedDescriptionKey = "ZKLocalizedDescription";
inline constexpr std::string_view ZKLocalizedFailureReasonErrorKey = "ZKLocalizedFailureReason";
inline constexpr std::string_view ZKLocalizedRecoverySuggestionErrorKey = "ZKLocalizedRecoverySuggestion";
inline constexpr std::string_view ZKUnderlyingErrorKey = "ZKUnderlyingError";
inline constexpr std::string_view ZKFilePathErrorKey = "ZKFilePath";
inline constexpr std::string_view ZKURLErrorKey = "ZKURL";

/// Why something failed: a code within a domain, with texts for people. Immutable.
class ZKError final : public ZKObject {
public:
    ZKError(std::string_view domain, std::int64_t code, Dictionary userInfo = {});

    [[nodiscard]] static std::shared_ptr<ZKError> errorWithDomain(
        std::string_view domain, std::int64_t code, Dictionary userInfo = {});
    /// An error of the status domain.
    [[nodiscard]] static std::shared_ptr<ZKError> errorWithStatus(Errstat status, std::string_view description);
    /// Described as "<subject>: <the system's text>"; the subject is usually a path.
    [[nodiscard]] static std::shared_ptr<ZKError> errorWithErrno(int number, std::string_view subject);
    [[nodiscard]] static std::shared_ptr<ZKError> initWithCoder(ZKDecoder& coder);

    [[nodiscard]] const std::string& domain() const { return _domain; }
    [[nodiscard]] std::int64_t code() const { return _code; }
    [[nodiscard]] const Dictionary& userInfo() const { return _userInfo; }
    /// The code of a status error, or the status nearest to another error.
    [[nodiscard]] Errstat status() const;
    /// Never empty: without a text of its own it names the domain and the code.
    [[nodiscard]] std::string localizedDescription() const;
    [[nodiscard]] std::optional<std::string> localizedRecoverySuggestion() const;
    [[nodiscard]] std::shared_ptr<ZKError> underlyingError() const;

    [[nodiscard]] std::string description() const override;
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    void encodeWithCoder(ZKCoder& coder) const override;

private:
    std::string _domain;
    std::int64_t _code;
    Dictionary _userInfo;
};

/// What a failing function returns: it becomes false, a null pointer or an empty optional.
struct Failure {
    template <std::same_as<bool> T>
    operator T() const
    {
        return false;
    }
    template <class T>
    operator std::shared_ptr<T>() const
    {
        return nullptr;
    }
    template <class T>
    operator std::unique_ptr<T>() const
    {
        return nullptr;
    }
    template <class T>
    operator std::optional<T>() const
    {
        return std::nullopt;
    }
};

/// Fills an error out-parameter, if the caller gave one: `return failWith(error, why);`.
/// Not for a function that returns std::optional<bool>, which would take it as false.
inline Failure failWith(std::shared_ptr<ZKError>* out, std::shared_ptr<ZKError> error)
{
    if (out)
        *out = std::move(error);
    return {};
}

} // namespace lumavex
