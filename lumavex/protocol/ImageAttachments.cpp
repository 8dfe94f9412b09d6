/*
 * Packs the traits and attachments of an image buffer into a binary property list, and applies
 * such a list to another buffer. The packing side adds archive keys of its own beside the
 * attachments. The applying side must remove each of these before it adds the rest, or they would
 * become attachments themselves.
 */
#include <lumavex/protocol/ImageAttachments.h>

#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/graphics/DWColorSpace.h>
#include <lumavex/platform/media/PXImageBuffer.h>

namespace lumavex {
namespace {

constexpr std::string_view traitsKey = "LVPXImageBufferArchivedTraitsKey";
constexpr std::string_view cleanApertureKey = "LVPXImageBufferArchivedCleanApertureKey";

struct ArchivedTraits {
    static constexpr std::string_view recordName = "ArchivedTraits";
    std::uint16_t primaries;
    std::uint16_t transfer;
    std::uint16_t matrix;
    std::uint16_t isFullRange;
    PixelAspectRatio pixelAspectRatio;
    std::int32_t fieldCount;
};

// Works through nested values too: an object at any depth is replaced by an empty value.
Value withoutObjects(const Value& value)
{
    return value.kind() == Value::Kind::Object ? Value() : value.withElementsReplaced(withoutObjects);
}

} // namespace

Data attachmentsDataOfImageBuffer(const PXImageBuffer& buffer)
{
    auto list = withoutObjects(buffer.attachments()).to<Dictionary>();
    // The colour space is an object, so the line above has stripped it; its profile goes in as
    // plain data instead.
    if (auto space = buffer.attachment(kPXImageBufferDWColorSpaceKey).object<DWColorSpace>())
        list.set(LVPXImageBufferArchivedDWColorSpaceICCProfileDataKey, space->ICCProfile());
    const auto& [color, pixelAspectRatio, cleanAperture, fieldCount] = buffer.traits();
    list.set(traitsKey,
        ArchivedTraits {
            color.primaries, color.transfer, color.matrix, color.isFullRange, pixelAspectRatio, fieldCount});
    list.set(cleanApertureKey, cleanAperture);
    return dataFromPropertyList(list, PropertyListFormat::Binary);
}

void applyAttachmentsDataToImageBuffer(PXImageBuffer& buffer, Bytes bytes)
{
    auto list = propertyListFromData(bytes).value_or(Value()).to<Dictionary>();
    if (auto profile = list.remove(LVPXImageBufferArchivedDWColorSpaceICCProfileDataKey).as<Data>())
        list.set(kPXImageBufferDWColorSpaceKey, DWColorSpace::createWithICCProfile(*profile));
    // Removed even when the traits turn out to be missing, in which case the clean aperture is
    // dropped with them.
    auto cleanAperture = list.remove(cleanApertureKey).as<DWRect>();
    if (auto traits = list.remove(traitsKey).as<ArchivedTraits>()) {
        buffer.setTraits({{traits->primaries, traits->transfer, traits->matrix, traits->isFullRange != 0},
            traits->pixelAspectRatio, cleanAperture, traits->fieldCount});
    }
    // Comes last, when only real attachments and the rebuilt colour space are left in the list.
    buffer.addAttachments(list);
}

} // namespace lumavex
