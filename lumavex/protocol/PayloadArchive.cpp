/*
 * Turns values into keyed archives and back, and limits the classes that pass at each end. Going
 * out, the archiver is given willEncodeObject, which replaces times and drops objects that may not
 * cross. Coming in, the unarchiver takes the classes held by the shared PayloadClasses, which
 * setPayloadClass changes under a lock. Failures come out as empty data or nil.
 */
#include <lumavex/protocol/PayloadArchive.h>

#include <lumavex/core/LVError.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/platform/base/ZKArchiver.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKUnarchiver.h>
#include <lumavex/platform/graphics/ZKAffineTransform.h>
#include <lumavex/platform/graphics/ZKImage.h>
#include <lumavex/protocol/ArchivableAttributes.h>

#include <algorithm>

namespace lumavex {
namespace {

/// Besides these, every value that isn't an object may cross.
constexpr std::string_view allowedClassNames[] {"ZKAffineTransform", "ZKBitmapImageRep", "ZKError", "ZKImage",
    "ZKLocale", "LVCaptureDevice", "LVDataReference", "LVGraphicsDevice", "LVHUDGroupViewItem", "LVMetadataItem",
    "LVMovie", "LVMoviePlaybackController", "LVMovieView", "LVTrack"};

bool isAllowed(std::string_view className) { return std::ranges::count(allowedClassNames, className) > 0; }

class PayloadClasses {
public:
    static PayloadClasses& shared()
    {
        // Never deleted, so threads that still run while the process exits can go on using it.
        static auto& classes = *new PayloadClasses;
        return classes;
    }

    void set(ArchivedClass archivedClass)
    {
        std::scoped_lock lock(_mutex);
        // Removing the entry of the same name first keeps one class for each name, so the latest
        // call wins over the defaults too.
        std::erase_if(_classes, [&](const ArchivedClass& other) { return other.name == archivedClass.name; });
        _classes.push_back(archivedClass);
    }

    void allowIn(ZKUnarchiver& unarchiver)
    {
        // Held for the whole loop, as set() may move the vector's storage.
        std::scoped_lock lock(_mutex);
        for (const ArchivedClass& archivedClass : _classes)
            unarchiver.allowClass(archivedClass);
    }

private:
    std::mutex _mutex;
    std::vector<ArchivedClass> _classes {ArchivedClass::of<ZKError>("LVError"), ArchivedClass::of<ZKImage>("ZKImage"),
        ArchivedClass::of<ZKAffineTransform>("ZKAffineTransform"), ArchivedClass::of<LVMetadataItem>("LVMetadataItem"),
        ArchivedClass::of<LVMutableMetadataItem>("LVMutableMetadataItem")};
};

Value willEncodeObject(const Value& value)
{
    if (auto time = value.as<LVTime>())
        return LVStringWithFlagsFromTime(*time);
    auto object = value.objectValue();
    // The last test goes by type, so a metadata item can pass under a class name that isn't in the
    // list.
    bool mayCross = !object || isAllowed(object->className()) || value.object<LVMetadataItem>();
    return mayCross ? value : Value();
}

Value didDecodeObjectOfError(const Value& value)
{
    // Only a dictionary with the time key is converted; other values come back as they are.
    const Dictionary& userInfo = value.dictionaryValue();
    return userInfo.contains(LVErrorTimeKey) ? lumavexDictionary(userInfo) : value;
}

} // namespace

Data serialize(const Value& root, std::string_view kind)
{
    Data archive;
    if (!root.isNil()) {
        runCatching([&] {
            ZKArchiver archiver(ZKArchiver::Style::Keyed, willEncodeObject);
            archiver.encode(root, kind);
            // Assigned last, so an exception on the way leaves the archive empty, as for nil.
            archive = archiver.encodedData();
        });
    }
    return archive;
}

Value deSerialize(Bytes bytes, std::string_view kind)
{
    auto unarchiver = bytes.empty() ? nullptr : ZKUnarchiver::initForReadingWithData(bytes);
    // The kind is the key of the root, so a string archive that is read as a dictionary gives nil
    // here.
    if (!unarchiver || !unarchiver->containsValueForKey(kind))
        return {};
    // The classes and the substitution have to be in place before decode() makes the objects.
    PayloadClasses::shared().allowIn(*unarchiver);
    if (kind == lumavexErrorArchive)
        unarchiver->setSubstitution(didDecodeObjectOfError);
    Value root = unarchiver->decode(kind);
    return unarchiver->error() ? Value() : root;
}

void deSerializeErrorOutOfBuffer(Bytes bytes, std::shared_ptr<ZKError>* error)
{
    // Bytes that don't hold an error set it to null, replacing what was there.
    if (error && !bytes.empty())
        *error = deSerialize(bytes, lumavexErrorArchive).object<ZKError>();
}

void setPayloadClass(ArchivedClass archivedClass)
{
    if (isAllowed(archivedClass.name))
        PayloadClasses::shared().set(archivedClass);
}

std::shared_ptr<ZKImage> archivableImage(const std::shared_ptr<ZKImage>& image)
{
    return image ? ZKImage::initWithData(image->TIFFRepresentation()) : nullptr;
}

} // namespace lumavex
