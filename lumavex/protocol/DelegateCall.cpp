/*
 * Carries one question for a movie's delegate, and its answer, through a block of memory that two
 * processes share. The asking side lays out the block and sends its memory entry and size in a
 * Mach message. The other side maps the block, parses the question and writes the answer into the
 * block's header, where the asking side reads it; the reply message itself holds no answer.
 * blockFor and question must agree on the layout field for field.
 */
#include <lumavex/protocol/DelegateCall.h>

#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/MessageWriter.h>
#include <lumavex/protocol/PayloadArchive.h>
#include <lumavex/protocol/SharedBlock.h>

namespace lumavex {
namespace {

using enum DelegateQuestionType;

// 20 bytes, the same in request and reply; a reply leaves blockSize at 0.
struct MessageBody {
    std::array<std::uint8_t, 8> representation = NDR_record;
    std::uint32_t padding = 0;
    std::uint32_t blockSize = 0;
    std::uint32_t morePadding = 0;
};

// The first 24 bytes of the block: 4 + 4 + 8 + 8, with no gaps. What follows them depends on the
// type.
struct BlockHeader {
    std::uint32_t answer;
    std::uint32_t wasCalled;
    DelegateQuestionType type;
    std::int64_t token;
};

/// A field of 32 bits that takes the room of 64.
template <class T>
struct Padded {
    T value;
    std::uint32_t padding = 0;
};
using Count = Padded<std::uint32_t>;

struct Progress {
    std::int32_t phase;
    float percent;
    std::uint64_t operationSize;
    std::uint64_t attributesSize;
};

std::shared_ptr<SharedMemory> blockFor(const DelegateQuestion& question)
{
    // The block starts with the default answer and wasCalled at 0, so a question that nobody
    // handles still has its default.
    BlockHeader header {DelegateAnswer::defaultFor(question.type).value, 0, question.type, question.token};
    Padded<wire::Proxy> movie {question.movie};
    Data attributes = question.attributes.empty()
        ? Data()
        : serialize(archivableDictionary(question.attributes), lumavexDictionaryArchive);
    switch (question.type) {
    case ExternalMovie:
        return sharedBlockOf(
            {nativeBytes(header), nativeBytes(Count {std::uint32_t(attributes.size())}), attributes.bytes()});
    case ShouldContinue: {
        Data operation = serialize(question.operation, lumavexStringArchive);
        Progress progress {question.phase, question.percent, operation.size(), attributes.size()};
        return sharedBlockOf(
            {nativeBytes(header), nativeBytes(movie), nativeBytes(progress), operation.bytes(), attributes.bytes()});
    }
    // The archived URL starts at byte 40, after 24 of header, 8 of padded proxy and 8 of padded
    // count.
    case LinkToURL: {
        Data url = serialize(question.url, lumavexURLArchive);
        return sharedBlockOf(
            {nativeBytes(header), nativeBytes(movie), nativeBytes(Count {std::uint32_t(url.size())}), url.bytes()});
    }
    default:
        return sharedBlockOf({nativeBytes(header), nativeBytes(movie)});
    }
}

/// Reads the fields of a block, and remembers whether one was missing.
struct BlockReader {
    Bytes rest;
    bool failed = false;

    template <class T>
    T take()
    {
        auto value = takeNative<T>(rest);
        // The flag stays set once a field is missing, whatever later reads give.
        failed |= !value;
        return value.value_or(T {});
    }

    std::uint32_t takePadded()
    {
        auto value = take<std::uint32_t>();
        // Skips the padding, but no further than the end, since subspan must not start beyond it.
        rest = rest.subspan(std::min(rest.size(), sizeof value));
        return value;
    }

    Value takeArchive(std::uint64_t size, std::string_view kind)
    {
        auto bytes = takeBytes(rest, size);
        failed |= !bytes;
        // Decodes a copy, because the other process can still write to the mapped block.
        return bytes ? deSerialize(Data::copying(*bytes).bytes(), kind) : Value();
    }

    Dictionary takeAttributes(std::uint64_t size)
    {
        return lumavexDictionary(takeArchive(size, lumavexDictionaryArchive).dictionaryValue());
    }
};

bool isKnown(DelegateQuestionType type)
{
    // The type comes from the block as a raw number, so it can be a mix of bits such as 3, which
    // is no question.
    return type == ExternalMovie || type == ShouldTask || type == ShouldContinue || type == LinkToURL;
}

} // namespace

DelegateAnswer DelegateAnswer::defaultFor(DelegateQuestionType type)
{
    return {type == ShouldContinue || type == LinkToURL};
}

DelegateCall::DelegateCall(const DelegateQuestion& question)
    : _memory(blockFor(question))
    , _block(_memory ? _memory->bytes() : std::span<std::uint8_t>())
    , _type(question.type)
{
}

MachMessage DelegateCall::request(const MachRight& temporaryPort) const
{
    MachMessage message(requestIdentifier);
    // The order is fixed: the client takes right 0 as the block and right 1 as the temporary port.
    message.descriptors = {MachPortDescriptor {MachRight::memoryEntry(_memory)}, MachPortDescriptor {temporaryPort}};
    message.append(nativeBytes(MessageBody {.blockSize = std::uint32_t(_block.size())}));
    return message;
}

DelegateAnswer DelegateCall::answer() const
{
    // Without memory the block is empty and the header reads as zeros, so the default for _type is
    // returned.
    auto header = BlockReader {_block}.take<BlockHeader>();
    return header.wasCalled ? DelegateAnswer {header.answer, true} : DelegateAnswer::defaultFor(_type);
}

DelegateCall::DelegateCall(const MachMessage& request)
{
    std::uint32_t size = BlockReader {request.body()}.take<MessageBody>().blockSize;
    // A size below the 24 bytes of a header, including the 0 read from a body that is too short,
    // leaves the block empty; question then gives nothing and finish returns at once.
    _memory = size >= sizeof(BlockHeader) ? request.rightAt(0).map(size, true) : nullptr;
    if (_memory) {
        _block = _memory->bytes().first(size);
        // Kept apart from the block, where finish clears the type.
        _type = BlockReader {_block}.take<BlockHeader>().type;
    }
}

MachMessage DelegateCall::reply()
{
    // It is as long as the request, with blanks where that had its descriptors.
    constexpr std::array<std::uint8_t, 28> blanks {};
    MachMessage message(replyIdentifier);
    // 28 bytes match a descriptor count of 4 and two port descriptors of 12 each.
    message.append(blanks);
    message.append(nativeBytes(MessageBody {}));
    return message;
}

std::optional<DelegateQuestion> DelegateCall::question() const
{
    BlockReader reader {_block};
    DelegateQuestion question {_type, reader.take<BlockHeader>().token};
    if (_type == ExternalMovie)
        question.attributes = reader.takeAttributes(reader.takePadded());
    else
        question.movie = reader.takePadded();

    if (_type == ShouldContinue) {
        auto progress = reader.take<Progress>();
        question.phase = progress.phase;
        question.percent = progress.percent;
        question.operation = reader.takeArchive(progress.operationSize, lumavexStringArchive).stringValue();
        question.attributes = reader.takeAttributes(progress.attributesSize);
    } else if (_type == LinkToURL) {
        question.url = reader.takeArchive(reader.takePadded(), lumavexURLArchive).to<ZKURL>();
    }
    // Tested after all the reads, so zeros that stand for missing fields don't reach the caller.
    return isKnown(_type) && !reader.failed ? std::optional(question) : std::nullopt;
}

void DelegateCall::finish(std::optional<DelegateAnswer> answer)
{
    if (_block.empty())
        return;
    auto header = BlockReader {_block}.take<BlockHeader>();
    // A type of 0 marks the question as handled. For an unknown type this is the only change; the
    // answer in the header stays as it was.
    header.type = {};
    if (isKnown(_type)) {
        DelegateAnswer given = answer.value_or(DelegateAnswer::defaultFor(_type));
        header.answer = given.value;
        header.wasCalled = given.wasCalled;
    }
    std::ranges::copy(nativeBytes(header), _block.begin());
}

} // namespace lumavex
