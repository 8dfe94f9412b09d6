#include <services/server/Dispatcher.h>

#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

void Dispatcher::serve(MachMessage& request)
{
    auto entry = _entries.find(request.identifier);
    if (entry == _entries.end())
        return RoutineFrame::answer(request, errUnknownRoutine);

    MessageWriter results(MessageWriter::Direction::Reply);
    Errstat status = errInvalidArgument;
    runCatching([&] {
        try {
            status = entry->second->serve(request, results);
        } catch (const RoutineFailure& failure) {
            status = failure.status;
        } catch (const std::bad_alloc&) {
            status = errOutOfMemory;
        }
    });
    if (status == noErr)
        RoutineFrame::answer(request, results);
    else
        RoutineFrame::answer(request, status);
}

} // namespace lumavex
