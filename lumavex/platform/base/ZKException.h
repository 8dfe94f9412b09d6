#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace lumavex {

inline constexpr std::string_view ZKGenericException = "ZKGenericException";
inline constexpr std::string_view ZKInternalInconsistencyException = "ZKInternalInconsistencyException";
inline constexpr std::string_view ZKInvalidArgumentException = "ZKInvalidArgumentException";
inline constexpr std::string_view ZKRangeException = "ZKRangeException";
inline constexpr std::string_view ZKUnknownKeyException = "ZKUnknownKeyException";

/// A programming error. Failures that a correct program can meet are ZKErrors instead.
class ZKException : public std::exception {
public:
    ZKException(std::string_view name, std::string_view reason);

    [[nodiscard]] const std::string& name() const { return _name; }
    [[nodiscard]] const std::string& reason() const { return _reason; }
    [[nodiscard]] const char* what() const noexcept override { return _reason.c_str(); }

private:
    std::string _name;
    std::string _reason;
};

/// Runs `work` where an exception must not escape: at the top of a thread, or in a destructor.
/// An exception is logged after `logPrefix`, and the answer is then false.
bool runCatching(const std::function<void()>& work, std::string_view logPrefix = "*** Ignoring exception: ") noexcept;

} // namespace lumavex
