/*
 * Packs a dictionary into one message and unpacks it again. Rights at the top level travel as
 * descriptors of their own, while the other values go into an archive together with the list of
 * the rights' keys. Decoding puts the two back together by position.
 */
#include <lumavex/platform/ipc/KonveyMessage.h>

#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/base/ZKUnarchiver.h>

namespace lumavex {
namespace {

constexpr std::int32_t konveyIdentifier = 0x10000000;
constexpr std::string_view valuesKey = "values";
/// The keys of the rights, in the order of their descriptors.
constexpr std::string_view rightsKey = "rights";

} // namespace

Value konveyValueWithRight(const MachRight& right)
{
    return right ? std::make_shared<Boxed<MachRight>>(right) : nullptr;
}

MachRight konveyRightInValue(const Value& value)
{
    auto boxed = value.object<Boxed<MachRight>>();
    return boxed ? boxed->value : MachRight();
}

MachMessage encodeKonveyMessage(const Dictionary& message)
{
    MachMessage encoded(konveyIdentifier);
    Dictionary values;
    Array rightKeys;
    for (const auto& [key, value] : message) {
        if (MachRight right = konveyRightInValue(value)) {
            encoded.descriptors.emplace_back(MachPortDescriptor {right});
            rightKeys.emplace_back(key);
        } else {
            values.set(key, value);
        }
    }
    // The archive has to come last, so that key and descriptor share an index: with two rights,
    // they are descriptors 0 and 1, and the archive is 2. At most seven rights can be sent, as
    // `sendDatagram` refuses more than eight descriptors.
    encoded.descriptors.emplace_back(
        ZKArchiver::archivedDataWithRootObject(Dictionary {{valuesKey, values}, {rightsKey, rightKeys}}));
    return encoded;
}

std::optional<Dictionary> decodeKonveyMessage(const MachMessage& message)
{
    const Data* archive = message.descriptors.empty() ? nullptr : std::get_if<Data>(&message.descriptors.back());
    if (message.identifier != konveyIdentifier || !archive)
        return std::nullopt;
    auto root = ZKUnarchiver::unarchiveObjectWithData(archive->bytes()).to<Dictionary>();
    auto values = root[valuesKey].as<Dictionary>();
    // A key whose descriptor holds no right is set to nil, since `rightAt` then gives the null
    // right.
    for (std::size_t index = 0; values && index < root[rightsKey].arrayValue().size(); ++index)
        values->set(root[rightsKey].arrayValue()[index].stringValue(), konveyValueWithRight(message.rightAt(index)));
    return values;
}

} // namespace lumavex
