/*
 * Builds the debugging texts of queues: a head with class name, address and count, then a numbered
 * line for each entry. The two queue formats differ in spacing, brackets and labels, and both
 * leave out the list when there are no entries. Entries arrive as finished text, such as the
 * single-frame and single-time functions here return.
 */
#include <lumavex/render/QueueDescription.h>

#include <lumavex/platform/base/Format.h>

namespace lumavex {
namespace {

std::string numberedLines(std::string_view format, const std::vector<std::string>& entries)
{
    std::string text;
    for (std::size_t index = 0; index < entries.size(); ++index)
        text += formatString(format, index, entries[index]);
    return text;
}

} // namespace

std::string describeTimeQueue(std::string_view className, const void* queue, const std::vector<std::string>& entries)
{
    return formatString("<%@ %p [0x0]>{count = %lu%@}", className, queue, entries.size(),
        entries.empty() ? "" : ", times = (\n" + numberedLines("\t%lu : %@\n", entries) + ")");
}

std::string describeFrameQueue(std::string_view className, const void* queue, const std::vector<std::string>& entries)
{
    return formatString("<%@: %p> { count = %lu%@}", className, queue, entries.size(),
        entries.empty() ? " " : ", values = \n" + numberedLines("\t%lu: %@\n", entries));
}

std::string describeQueuedFrame(const PXImageBufferRef& buffer, std::string_view time)
{
    return formatString(
        "buffer = <%@: %p> time = %@", buffer ? Value(buffer->className()) : Value(), buffer.get(), time);
}

// A value of 600 with timescale 400 reads "600/400 = 1.500000".
std::string describeQueuedTime(TLTime time)
{
    return formatString("%lld/%u = %f", time.value, time.timescale, time.seconds());
}

} // namespace lumavex
