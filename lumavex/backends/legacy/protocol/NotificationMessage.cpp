/*
 * Packs a notification into a shared memory block and unpacks it at the other end. The block holds
 * the target, the lengths, the archived name and the archived user info, in that order, while the
 * message itself carries only a right to the block and its size. `encode` and `decode` must agree
 * on this layout byte for byte. The user info stays archived until `userInfo()` is called.
 */
#include <lumavex/backends/legacy/protocol/NotificationMessage.h>

#include <lumavex/backends/legacy/protocol/ArchivableAttributes.h>
#include <lumavex/backends/legacy/protocol/PayloadArchive.h>
#include <lumavex/backends/legacy/protocol/SharedBlock.h>
#include <lumavex/platform/ipc/NativeBytes.h>

namespace lumavex {
namespace {

/// Between the target and the two archives.
struct [[gnu::packed]] Lengths {
    // Being packed, the struct takes 20 bytes with `name` at offset 4; natural alignment would
    // make it 24 and move both lengths.
    std::uint32_t padding;
    std::uint64_t name;
    std::uint64_t userInfo;
};

} // namespace

std::optional<MachMessage> NotificationMessage::encode(
    wire::Proxy target, std::string_view name, const Dictionary& userInfo)
{
    Data archivedName = serialize(name, lumavexStringArchive);
    // An empty dictionary travels as length 0, with no archive at all.
    Data archivedInfo = userInfo.empty() ? Data() : serialize(archivableDictionary(userInfo), lumavexDictionaryArchive);
    auto block = sharedBlockOf({nativeBytes(target), nativeBytes(Lengths {0, archivedName.size(), archivedInfo.size()}),
        archivedName.bytes(), archivedInfo.bytes()});
    if (!block)
        return std::nullopt;
    MachMessage message;
    message.descriptors.emplace_back(MachPortDescriptor {MachRight::memoryEntry(block)});
    message.append(nativeBytes(std::uint64_t(block->bytes().size())));
    return message;
}

std::optional<NotificationMessage> NotificationMessage::decode(const MachMessage& message)
{
    Bytes body = message.body();
    auto size = takeNative<std::uint64_t>(body);
    auto block = size ? message.rightAt(0).map(*size) : nullptr;
    Bytes rest = block ? block->bytes().first(*size) : Bytes();
    // The target is the one part that has to be there. A missing or unmappable block leaves `rest`
    // empty and ends here too.
    auto target = takeNative<wire::Proxy>(rest);
    if (!target)
        return std::nullopt;

    auto lengths = takeNative<Lengths>(rest).value_or(Lengths {});
    auto name = takeBytes(rest, lengths.name);
    auto userInfo = takeBytes(rest, lengths.userInfo);
    // If either part can't be taken, both are given up, and the notification still arrives with
    // its target alone.
    if (!name || !userInfo)
        return NotificationMessage {*target};
    // The bytes are copied because `block` is let go on return, while the message lives on.
    return NotificationMessage {*target, deSerialize(Data::copying(*name).bytes(), lumavexStringArchive).stringValue(),
        Data::copying(*userInfo)};
}

Dictionary NotificationMessage::userInfo() const
{
    return lumavexDictionary(deSerialize(archivedUserInfo.bytes(), lumavexDictionaryArchive).dictionaryValue());
}

} // namespace lumavex
