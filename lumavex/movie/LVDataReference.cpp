/*
 * Makes data references through the legacy engine and archives them. Each factory asks
 * `MovieBackends` for that engine and forwards its arguments, so what comes back is a subclass and
 * this class holds no state. An archive keeps just the type and the reference's own bytes, and
 * decoding hands both to `dataReferenceWithDataRefData`.
 */
#include <lumavex/movie/LVDataReference.h>

#include <lumavex/movie/MovieBackends.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {
namespace {

constexpr int classVersion = 1;

} // namespace

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithReferenceToFile(const std::string& path)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceToFile(path, nullptr) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithReferenceToURL(const ZKURL& url)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceToURL(url, nullptr) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithReferenceToData(
    const Data& data, std::string_view name, std::string_view MIMEType)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceToData(data, name, MIMEType, nullptr) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithDataRefData(
    const Data& contents, std::string_view type)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceOfType(contents, type) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithDataRef(const Data& handle, std::string_view type)
{
    // An empty type ends here, before the engine is looked up.
    auto legacy = type.empty() ? nullptr : MovieBackends::legacy();
    return legacy ? legacy->dataReferenceWithHandle(handle, type) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::initWithCoder(ZKDecoder& coder)
{
    // An archive of another version gives null. So does a matching one while the legacy engine
    // can't be reached, since decoding ends in a factory.
    if (coder.versionForClassName("LVDataReference") != classVersion)
        return nullptr;
    Value type = coder.decode(archiveTypeKey);
    return dataReferenceWithDataRefData(coder.decode(archiveDataKey).dataValue(), type.stringValue());
}

void LVDataReference::encodeWithCoder(ZKCoder& coder) const
{
    // The literal name, rather than `className()`, puts the version where `initWithCoder` looks
    // for it, whatever the subclass.
    coder.setVersionForClassName("LVDataReference", classVersion);
    coder.encode(dataRefType(), archiveTypeKey);
    coder.encode(dataRefData(), archiveDataKey);
}

std::string LVDataReference::description() const
{
    if (auto url = referenceURL())
        return formatString("'%@' - %@", dataRefType(), *url);
    return dataRefType().value_or(ZKObject::description());
}

// Only the type counts, so references of one type share a hash and equality has to tell them
// apart.
std::size_t LVDataReference::hash() const { return fourCC(dataRefType().value_or("")); }

} // namespace lumavex
