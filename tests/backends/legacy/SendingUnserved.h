#pragma once

#include <lumavex/protocol/Routine.h>

namespace lumavex::test {

/// The row as if it were served, so that a test can send what the library never does and see how the server
/// answers it.
template <class Signature>
constexpr Routine<Signature> sentAnyway(Routine<Signature, Service::unserved> row)
{
    return Routine<Signature>(row.identifier() - RoutineFrame::firstIdentifier);
}

} // namespace lumavex::test
