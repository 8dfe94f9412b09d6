/*
 * Packs a notification into one block of shared memory and reads it back at the other end. The
 * block holds the target, a Lengths record, the archived name and the archived dictionary, in that
 * order without gaps, and the message carries the block as a descriptor and its total size as the
 * body. Writing and reading must agree on this layout. The dictionary stays archived through
 * decoding and becomes objects only in userInfo().
 */
#include <lumavex/protocol/NotificationMessage.h>

#include <lumavex/platform/base/SharedMemory.h>
#include <lumavex/platform/ipc/NativeBytes.h>
#include <lumavex/protocol/ArchivableAttributes.h>
#include <lumavex/protocol/PayloadArchive.h>

namespace lumavex {
namespace {

/// Between the target and the two archives.
struct [[gnu::packed]] Lengths {
    // After the 4 bytes of the target, this puts the two lengths at offsets 8 and 16 of the block,
    // and the archived name at 24.
    std::uint32_t padding;
    std::uint64_t name;
    std::uint64_t userInfo;
};

} // namespace

std::optional<MachMessage> NotificationMessage::encode(
    wire::Proxy target, std::string_view name, const Dictionary& userInfo)
{
    Data archivedName = serialize(name, lumavexStringArchive);
    Data archivedInfo = userInfo.empty() ? Data() : serialize(archivableDictionary(userInfo), lumavexDictionaryArchive);
    Lengths lengths {0, archivedName.size(), archivedInfo.size()};
    std::initializer_list<Bytes> parts
        = {nativeBytes(target), nativeBytes(lengths), archivedName.bytes(), archivedInfo.bytes()};
    // The server posts one for each edit; written rather than mapped, the block costs far less.
    FileDescriptor block = SharedMemory::sealedCopyOf(parts);
    if (!block)
        return std::nullopt;
    std::uint64_t size = 0;
    for (Bytes part : parts)
        size += part.size();
    MachMessage message;
    message.descriptors.emplace_back(MachPortDescriptor {MachRight(std::move(block))});
    message.append(nativeBytes(size));
    return message;
}

std::optional<NotificationMessage> NotificationMessage::decode(const MachMessage& message)
{
    Bytes body = message.body();
    auto size = takeNative<std::uint64_t>(body);
    // A notification is small, and copying a small block costs less than mapping it.
    constexpr std::uint64_t mostCopied = 64 * 1024;
    std::optional<std::vector<std::uint8_t>> copied;
    std::shared_ptr<SharedMemory> mapped;
    // A block of 65536 bytes is still copied; one of 65537 is mapped.
    if (size && *size <= mostCopied)
        copied = message.rightAt(0).copyMemory(*size);
    else if (size)
        mapped = message.rightAt(0).map(*size);
    Bytes rest = copied ? Bytes(*copied) : mapped ? mapped->bytes().first(*size) : Bytes();
    auto target = takeNative<wire::Proxy>(rest);
    if (!target)
        return std::nullopt;

    auto lengths = takeNative<Lengths>(rest).value_or(Lengths {});
    auto name = takeBytes(rest, lengths.name);
    auto userInfo = takeBytes(rest, lengths.userInfo);
    // The target is returned even so, because it carries a reference that the client has to give
    // back.
    if (!name || !userInfo)
        return NotificationMessage {*target};
    // `rest` only views the copied or mapped block, which goes away on return, so the dictionary's
    // bytes are copied out.
    return NotificationMessage {*target, deSerialize(Data::copying(*name).bytes(), lumavexStringArchive).stringValue(),
        Data::copying(*userInfo)};
}

Dictionary NotificationMessage::userInfo() const
{
    return lumavexDictionary(deSerialize(archivedUserInfo.bytes(), lumavexDictionaryArchive).dictionaryValue());
}

} // namespace lumavex
