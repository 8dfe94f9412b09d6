/*
 * Builds errors in the status and POSIX domains, reads their texts from the user info and carries
 * them through archives. `status` reduces an error of whatever domain to a single status code, and
 * `description` builds on `localizedDescription`, which makes up a sentence when the user info has
 * none.
 */
#include <lumavex/platform/base/ZKError.h>

#include <lumavex/platform/base/ZKCoder.h>

#include <fmt/format.h>
#include <system_error>

namespace lumavex {

ZKError::ZKError(std::string_view domain, std::int64_t code, Dictionary userInfo)
    : _domain(domain)
    , _code(code)
    , _userInfo(std::move(userInfo))
{
}

std::shared_ptr<ZKError> ZKError::errorWithDomain(std::string_view domain, std::int64_t code, Dictionary userInfo)
{
    return std::make_shared<ZKError>(domain, code, std::move(userInfo));
}

std::shared_ptr<ZKError> ZKError::errorWithStatus(Errstat status, std::string_view description)
{
    return errorWithDomain(ZKErrstatErrorDomain, status, {{ZKLocalizedDescriptionKey, description}});
}

std::shared_ptr<ZKError> ZKError::errorWithErrno(int number, std::string_view subject)
{
    auto description = fmt::format("{}: {}", subject, std::generic_category().message(number));
    return errorWithDomain(ZKPOSIXErrorDomain, number, {{ZKLocalizedDescriptionKey, description}});
}

std::shared_ptr<ZKError> ZKError::initWithCoder(ZKDecoder& coder)
{
    // Decoded in the order in which `encodeWithCoder` writes, because a sequential archive ignores
    // the keys. Without a textual domain there is no error object, while a missing code reads as 0
    // and missing user info as empty.
    auto domain = coder.decode("domain").as<std::string>();
    auto code = coder.decode("code").integerValue();
    Value userInfo = coder.decode("userInfo");
    return domain ? errorWithDomain(*domain, code, userInfo.dictionaryValue()) : nullptr;
}

void ZKError::encodeWithCoder(ZKCoder& coder) const
{
    coder.encode(_domain, "domain");
    coder.encode(_code, "code");
    coder.encode(_userInfo, "userInfo");
}

Errstat ZKError::status() const
{
    // Codes outside the POSIX domain pass through, clamped to 32 bits.
    if (_domain != ZKPOSIXErrorDomain)
        return saturatingCast<std::int32_t>(_code);
    // Several `errno` values share a status: ENOENT and ENOTDIR both give -43. One that isn't
    // listed counts as an input/output error.
    constexpr std::pair<int, Errstat> statuses[] = {{ENOENT, errFileNotFound}, {ENOTDIR, errFileNotFound},
        {EACCES, errPermissionDenied}, {EPERM, errPermissionDenied}, {EROFS, errPermissionDenied},
        {ENOSPC, errDiskFull}, {EDQUOT, errDiskFull}, {ENOMEM, errOutOfMemory}};
    for (auto [number, status] : statuses) {
        if (number == _code)
            return status;
    }
    return errInputOutput;
}

std::string ZKError::localizedDescription() const
{
    // An entry that isn't text reads as empty and so gets the made-up sentence too, such as "The
    // operation failed (ZKErrstatErrorDomain error -36)."
    const auto& text = _userInfo[ZKLocalizedDescriptionKey].stringValue();
    return text.empty() ? fmt::format("The operation failed ({} error {}).", _domain, _code) : text;
}

std::optional<std::string> ZKError::localizedRecoverySuggestion() const
{
    return _userInfo[ZKLocalizedRecoverySuggestionErrorKey].as<std::string>();
}

// Null when the entry is absent or holds an object of another class.
std::shared_ptr<ZKError> ZKError::underlyingError() const { return _userInfo[ZKUnderlyingErrorKey].object<ZKError>(); }

std::string ZKError::description() const { return fmt::format("{} {}: {}", _domain, _code, localizedDescription()); }

bool ZKError::isEqual(const ZKObject& other) const
{
    const auto* error = dynamic_cast<const ZKError*>(&other);
    return error && error->_domain == _domain && error->_code == _code && error->_userInfo == _userInfo;
}

// Leaves out the user info that `isEqual` compares: equal errors still hash alike, and those that
// differ only there collide.
std::size_t ZKError::hash() const { return std::hash<std::string> {}(_domain) ^ std::size_t(_code); }

} // namespace lumavex
