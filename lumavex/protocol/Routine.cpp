/*
 * Sends requests and answers them, pairing the two by identifier. exchange() waits for the reply,
 * checks its identifier, and only then reads a status or the results.
 */
#include <lumavex/protocol/Routine.h>

#include <lumavex/platform/ipc/MachPort.h>

namespace lumavex {
namespace {

// Request 11031960 is answered by 11032060. The sum is unsigned, so that a huge identifier wraps
// rather than overflows.
std::int32_t replyIdentifierFor(std::int32_t request) { return std::int32_t(std::uint32_t(request) + 100); }

} // namespace

void RoutineFrame::answer(MachMessage& request, MessageWriter& results)
{
    if (request.reply)
        request.reply.send(results.finish(replyIdentifierFor(request.identifier)));
}

void RoutineFrame::answer(MachMessage& request, Errstat status)
{
    if (request.reply)
        request.reply.send(MessageWriter(Direction::Reply).finish(replyIdentifierFor(request.identifier), status));
}

Errstat RoutineFrame::send(const MachRight& port, MessageWriter& arguments) const
{
    return machSend(port, arguments.finish(_identifier));
}

Errstat RoutineFrame::exchange(
    const MachRight& port, MessageWriter& arguments, const std::function<void(MessageReader&)>& read) const
{
    MachMessage reply;
    if (Errstat status = machCall(port, arguments.finish(_identifier), reply))
        return status == errReceiveInvalidData ? errWrongShape : status;
    if (reply.identifier == MachReplyRight::unansweredIdentifier)
        return errServerDied;
    if (reply.identifier != replyIdentifierFor(_identifier))
        return errReplyMismatch;

    MessageReader reader(reply, Direction::Reply);
    Errstat returnCode = noErr;
    // A reply with descriptors has no status in front of its results, and counts as noErr.
    if (reply.descriptors.empty())
        reader.get(returnCode);
    // An error status that ends the reply is the whole answer, so `read` isn't called.
    if (returnCode != noErr && reader.finish() == noErr)
        return returnCode;
    read(reader);
    return reader.finish() == noErr ? returnCode : errWrongShape;
}

} // namespace lumavex
