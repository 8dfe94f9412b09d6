/*
 * Takes a request along one path: find the entry bound to its identifier, let that unpack the
 * arguments and call a handler, then send back the results or a status. A failed request without
 * `reply` goes to `refuseOneWay` instead, which logs it and tells the object it addressed. The two
 * static readers serve that case, walking the routine table for the proxy and a readable name.
 */
#include <services/server/Dispatcher.h>

#include <lumavex/core/LVError.h>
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
    // Stands when neither the entry nor a catch below assigns it, so any other exception that
    // `runCatching` absorbs is answered as an invalid argument.
    Errstat status = errInvalidArgument;
    // The entry fills this in before it calls a handler, so it is known even if the handler
    // throws. It stays 0 if the arguments can't be unpacked.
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
    // Each row has its own argument types, so the lambda is generic and the table below expands to
    // one call per row. No matching row, or a failed unpacking, leaves 0.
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

std::string Dispatcher::nameOf(const MachMessage& request)
{
    std::string name;
    auto nameBy = [&](std::string_view rowName, const auto& row) {
        if (request.identifier != row.identifier())
            return;
        name = rowName;
        // A property's setter is named by its property.
        using Arguments = typename std::remove_cvref_t<decltype(row)>::Arguments;
        // Only routines of exactly three arguments are searched, and there only an argument whose
        // type has `carriedBy`, which marks a selector. Otherwise the row's own name stays.
        if constexpr (std::tuple_size_v<Arguments> == 3) {
            auto [status, arguments] = row.unpack(request);
            std::apply(
                [&](const auto&... each) {
                    auto nameProperty = [&]<class Argument>(const Argument& argument) {
                        if constexpr (requires { Argument::carriedBy; })
                            if (auto property = selector::nameOf(argument); status == noErr && !property.empty())
                                name = "Setting " + std::string(property);
                    };
                    (nameProperty(each), ...);
                },
                arguments);
        }
    };
#define LV_ROUTINE(name, ...) nameBy(#name, routine::name);
#define LV_ROUTINE_UNANSWERED(name, ...) nameBy(#name, routine::name);
#include <lumavex/protocol/Routines.def>
    // A peer's identifier may be any 32-bit value, so the routine's number is worked out in 64 bits.
    const auto number = static_cast<long long>(request.identifier) - RoutineFrame::firstIdentifier;
    return name.empty() ? formatString("The routine %lld", number) : name;
}

void Dispatcher::refuseOneWay(const MachMessage& request, wire::Proxy addressed, Errstat status)
{
    logLine(
        formatString("%s for proxy %u was refused: %s", nameOf(request), addressed, LVDescriptionOfErrstat(status)));
    if (auto object = _objects.find(addressed))
        object->didRefuseOneWayRequest(status);
}

} // namespace lumavex
