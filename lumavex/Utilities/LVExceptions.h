#pragma once

#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

// The library's standard complaints about programming errors. Each takes the object and the name of
// the method that was misused.

/// Whom a complaint is about: an object, or a class by name.
struct ExceptionSubject {
    ExceptionSubject(const ZKObject& object)
        : className(object.className())
    {
    }
    /// For an instance of a class that isn't a ZKObject, or with `isClass` for a static function.
    ExceptionSubject(const char* name, bool isClass = false)
        : className(name)
        , sign(isClass ? '+' : '-')
    {
    }

    std::string className;
    char sign = '-';
};

/// "*** -[Class method]", with which such a complaint begins.
[[nodiscard]] std::string LVMethodExceptionProem(const ExceptionSubject& self, std::string_view method);

/// For a method that `abstractClass` leaves to its subclasses.
[[noreturn]] void LVRequestConcreteImplementation(
    const ExceptionSubject& self, std::string_view method, std::string_view abstractClass);
[[noreturn]] void LVRequestConcreteObject(const ExceptionSubject& self, std::string_view method);
[[noreturn]] void LVRaiseOutOfBoundsException(
    const ExceptionSubject& self, std::string_view method, std::int64_t index, std::int64_t bound);
[[noreturn]] void LVRaiseInsertNilException(const ExceptionSubject& self, std::string_view method);
[[noreturn]] void LVRaiseAttemptToMutateImmutableObjectException(const ExceptionSubject& self, std::string_view method);

} // namespace lumavex
