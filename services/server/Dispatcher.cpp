#include <services/server/Dispatcher.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

void Dispatcher::serve(MachMessage& request)
{
    auto entry = _entries.find(request.identifier);
    if (entry == _entries.end()) {
        if (request.reply)
            return RoutineFrame::answer(request, errUnknownRoutine);
        return refuseOneWay(request, addressedBy(request), errUnknownRoutine);
    }

    MessageWriter results(MessageWriter::Direction::Reply);
    Errstat status = errInvalidArgument;
    wire::Proxy addressed = 0;
    runCatching([&] {
        try {
            status = entry->second->serve(request, results, addressed);
        } catch (const Errstat& refusal) {
            status = refusal;
        } catch (const std::bad_alloc&) {
            status = errOutOfMemory;
        }
    });
    if (status == noErr)
        RoutineFrame::answer(request, results);
    else if (request.reply)
        RoutineFrame::answer(request, status);
    else
        refuseOneWay(request, addressed, status);
}

wire::Proxy Dispatcher::addressedBy(const MachMessage& request)
{
    wire::Proxy addressed = 0;
    auto readBy = [&](const auto& row) {
        if (request.identifier != row.identifier())
            return;
        if (auto [status, arguments] = row.unpack(request); status == noErr)
            addressed = addressedBy(arguments);
    };
#define LV_ROUTINE(name, ...) readBy(routine::name);
#define LV_ROUTINE_UNANSWERED(name, ...) readBy(routine::name);
#include <lumavex/protocol/Routines.def>
    return addressed;
}

void Dispatcher::refuseOneWay(const MachMessage& request, wire::Proxy addressed, Errstat status)
{
    // A peer's identifier may be any 32-bit value, so the routine's number is worked out in 64 bits.
    const auto number = static_cast<long long>(request.identifier) - RoutineFrame::firstIdentifier;
    logLine(formatString(
        "Refused the one-way routine %lld for proxy %u with status %d", number, addressed, std::int32_t(status)));
    if (auto object = _objects.find(addressed))
        object->didRefuseOneWayRequest(status);
}

} // namespace lumavex
