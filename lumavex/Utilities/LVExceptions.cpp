/*
 * Builds the messages for misused methods and throws them as ZKException. Every public function
 * but the proem throws on each path, as the noreturn declarations require, and the exception's
 * name tells invalid arguments, range errors and inconsistencies apart.
 */
#include <lumavex/Utilities/LVExceptions.h>

#include <lumavex/platform/base/Format.h>

namespace lumavex {
namespace {

// Leaves out the leading stars, because one caller puts more words between them and this text.
std::string sentToAbstractObject(const ExceptionSubject& self, std::string_view method)
{
    return formatString(
        "-%@ cannot be sent to an abstract object of class %@: Create a concrete instance!", method, self.className);
}

} // namespace

std::string LVMethodExceptionProem(const ExceptionSubject& self, std::string_view method)
{
    return formatString("*** %c[%@ %@]", self.sign, self.className, method);
}

void LVRequestConcreteImplementation(
    const ExceptionSubject& self, std::string_view method, std::string_view abstractClass)
{
    // An exact match means the object is of the abstract class itself. Any other name is taken for
    // a subclass that lacks the method, and the message spells out what to define.
    if (self.className == abstractClass)
        throw ZKException(ZKInvalidArgumentException, "*** " + sentToAbstractObject(self, method));
    throw ZKException(ZKInvalidArgumentException,
        formatString(
            "*** -%@ only defined for abstract class.  Define %c[%@ %@]!", method, self.sign, self.className, method));
}

void LVRequestConcreteObject(const ExceptionSubject& self, std::string_view method)
{
    throw ZKException(ZKInvalidArgumentException, "*** initialization method " + sentToAbstractObject(self, method));
}

void LVRaiseOutOfBoundsException(
    const ExceptionSubject& self, std::string_view method, std::int64_t index, std::int64_t bound)
{
    throw ZKException(ZKRangeException,
        formatString("%@: index (%qi) beyond bounds (%qi)", LVMethodExceptionProem(self, method), index, bound));
}

void LVRaiseInsertNilException(const ExceptionSubject& self, std::string_view method)
{
    throw ZKException(ZKInvalidArgumentException, LVMethodExceptionProem(self, method) + ": attempt to insert nil");
}

void LVRaiseAttemptToMutateImmutableObjectException(const ExceptionSubject& self, std::string_view method)
{
    throw ZKException(ZKInternalInconsistencyException,
        LVMethodExceptionProem(self, method) + ": mutating method sent to immutable object");
}

} // namespace lumavex
