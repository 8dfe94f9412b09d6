/*
 * Keeps a reference to a movie's data as a type and raw bytes, and gives the bytes a meaning only
 * when asked. The factories all end in ofType; url reads the bytes as a path or a URL according to
 * the type, and path and open build on it. bindDataReferences offers the factories, getters and
 * setters to the client as routines, where a handle and plain data are treated alike.
 */
#include <services/server/ServerDataReference.h>

#include <lumavex/movie/LVDataReference.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <services/server/Bindings.h>

namespace lumavex {

std::shared_ptr<ServerDataReference> ServerDataReference::ofType(std::string_view type, Data contents)
{
    auto reference = std::make_shared<ServerDataReference>();
    reference->type = type;
    reference->contents = std::move(contents);
    return reference;
}

std::shared_ptr<ServerDataReference> ServerDataReference::toFile(const std::string& path)
{
    return ofType(LVDataReferenceTypeFile, Data::copying(path));
}

std::shared_ptr<ServerDataReference> ServerDataReference::toURL(const ZKURL& url)
{
    return ofType(LVDataReferenceTypeURL, Data::copying(url.absoluteString()));
}

// Reads just the type and the bytes; the name and the MIME type stay unset.
std::shared_ptr<ServerDataReference> ServerDataReference::initWithCoder(ZKDecoder& coder)
{
    Value type = coder.decode(LVDataReference::archiveTypeKey);
    return ofType(type.stringValue(), coder.decode(LVDataReference::archiveDataKey).dataValue());
}

// Works from the current type and bytes at each call, so a change by a setter counts at once.
// Bytes in memory, an unknown type and a URL that can't be parsed all give nothing.
std::optional<ZKURL> ServerDataReference::url() const
{
    if (type == LVDataReferenceTypeFile)
        return ZKURL::fileURLWithPath(contents.text());
    return type == LVDataReferenceTypeURL ? ZKURL::URLWithString(contents.text()) : std::nullopt;
}

std::optional<std::string> ServerDataReference::path() const
{
    auto location = url();
    return location && location->isFileURL() ? std::optional(location->path()) : std::nullopt;
}

std::shared_ptr<ByteSource> ServerDataReference::open(std::shared_ptr<ZKError>* error) const
{
    // Whatever has a URL is opened through it, and only then are the bytes themselves taken as the
    // data. An unknown type or an unreadable URL ends in errInvalidDataReference.
    if (auto location = url())
        return ByteSource::withURL(*location, {}, error);
    if (type == LVDataReferenceTypeHandle)
        return ByteSource::withData(contents);
    return failWith(error, LVErrorFromErrstat(errInvalidDataReference));
}

bool ServerDataReference::isEqual(const ZKObject& other) const
{
    // Compares the stored form, so a path and a file URL that lead to the same file are different.
    // The name and the MIME type don't count.
    const auto* reference = dynamic_cast<const ServerDataReference*>(&other);
    return reference && reference->type == type && reference->contents == contents;
}

void bindDataReferences(Dispatcher& on)
{
    using Reference = ServerDataReference;
    setPayloadClass(ArchivedClass::of<Reference>("LVDataReference"));

    on.on(routine::initWithReferenceToFile, &Reference::toFile);
    on.on(routine::initWithReferenceToURL, &Reference::toURL);
    // The platform's form of a reference and its data are the same bytes here.
    on.on(routine::initWithDataRefData,
        [](Data contents, const std::string& type) { return Reference::ofType(type, std::move(contents)); });
    on.on(routine::initWithDataRef,
        [](Data handle, const std::string& type) { return Reference::ofType(type, std::move(handle)); });
    on.on(routine::initWithReferenceToData,
        [](Data data) { return Reference::ofType(LVDataReferenceTypeHandle, std::move(data)); });
    on.on(routine::initWithReferenceToDataNameType, [](Data data, wire::Text name, wire::Text MIMEType) {
        auto reference = Reference::ofType(LVDataReferenceTypeHandle, std::move(data));
        reference->name = std::move(name);
        reference->MIMEType = std::move(MIMEType);
        return reference;
    });

    on.on(routine::dataRefType, [](Reference& reference) { return reference.type; });
    on.on(routine::dataRefData, [](Reference& reference) { return reference.contents; });
    on.on(routine::dataRefHandle, [](Reference& reference) { return reference.contents; });
    on.on(routine::referenceFile, &Reference::path);
    on.on(routine::referenceURL, [](Reference& reference) {
        // Answers the text as stored, without parsing it, and nothing for a file reference,
        // although url would make a file URL of that.
        return reference.type == LVDataReferenceTypeURL ? wire::Text(reference.contents.text()) : std::nullopt;
    });
    // Other types answer empty data, which looks the same as a handle with no bytes.
    on.on(routine::referenceData,
        [](Reference& reference) { return reference.type == LVDataReferenceTypeHandle ? reference.contents : Data(); });
    on.on(routine::dataRefName, [](Reference& reference) { return reference.name; });
    on.on(routine::mimeType, [](Reference& reference) { return reference.MIMEType; });
    // Replaces the bytes alone. Until setDataRefType is called as well, the new bytes are read
    // under the old type.
    on.on(routine::setDataRef,
        [](Reference& reference, const Data& contents) { reference.contents = Data::copying(contents.bytes()); });
    on.on(routine::setDataRefType, [](Reference& reference, std::string type) { reference.type = std::move(type); });
}

} // namespace lumavex
