/*
 * Stores contents as a list of forms, one for each type, whose values are either given at once or
 * made by a provider when first asked for. Offers from outside are turned into forms by adopt, and
 * offer does the reverse, translating between pasteboard types and media types. Files and URLs
 * share one media type, so both directions treat the URI list apart. Changes to the general
 * pasteboard are published to the window server, except while it is taking in a foreign clipboard.
 */
#include <lumavex/platform/ui/ZKPasteboard.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/window/WindowServer.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr std::string_view ownMediaTypePrefix = "application/x-lumavex.";

// The order matters: looking up the URI list by media type finds the filenames entry first and
// never the URL one, so callers deal with that media type before they use typeOf.
constexpr std::pair<std::string_view, std::string_view> commonMediaTypes[] = {
    {ZKFilenamesPboardType, uriListMediaType},
    {ZKURLPboardType, uriListMediaType},
    {ZKStringPboardType, plainTextMediaType},
    {ZKTIFFPboardType, "image/tiff"},
};

std::string mediaTypeOf(std::string_view type)
{
    for (const auto& [common, mediaType] : commonMediaTypes) {
        if (common == type)
            return std::string(mediaType);
    }
    return std::string(ownMediaTypePrefix) += type;
}

std::string_view typeOf(std::string_view mediaType)
{
    for (const auto& [type, common] : commonMediaTypes) {
        if (common == mediaType)
            return type;
    }
    // The prefix followed by "note" gives "note". A foreign media type that isn't in the table
    // gives an empty view, which adopt takes as a sign to skip it. The view points into the
    // argument.
    return mediaType.starts_with(ownMediaTypePrefix) ? mediaType.substr(ownMediaTypePrefix.size()) : std::string_view();
}

} // namespace

Data uriListOf(const std::vector<ZKURL>& urls)
{
    std::string list;
    for (const ZKURL& url : urls)
        list += url.absoluteString() + "\r\n";
    return Data::copying(list);
}

std::shared_ptr<ZKPasteboard> ZKPasteboard::generalPasteboard()
{
    static const auto general = std::make_shared<ZKPasteboard>();
    if (const auto foreign = WindowServer::shared()->foreignClipboard()) {
        // Adopting goes through addTypes and setPropertyList, which publish. With the flag still
        // on, another program's contents would be offered back as our own.
        general->_isGeneral = false;
        general->adopt(*foreign);
    }
    // From here on, changes made by the caller are published. Without a foreign clipboard the
    // forms are left as they were.
    general->_isGeneral = true;
    return general;
}

std::shared_ptr<ZKPasteboard> ZKPasteboard::withOffer(const DataOffer& offer)
{
    auto pasteboard = std::make_shared<ZKPasteboard>();
    pasteboard->adopt(offer);
    return pasteboard;
}

void ZKPasteboard::adopt(const DataOffer& offer)
{
    _forms.clear();
    for (const std::string& mediaType : offer.mediaTypes) {
        if (const auto type = typeOf(mediaType); !type.empty() && mediaType != uriListMediaType) {
            // Only the reader and the media type are kept; the data is read when somebody asks for
            // this type. Plain text becomes a string, and other forms stay data.
            addTypes({std::string(type)}, [read = offer.read, mediaType](std::string_view) -> Value {
                const auto data = read(mediaType);
                return data && mediaType == plainTextMediaType ? Value(data->text()) : Value(data);
            });
        }
    }
    // Only the list itself tells paths from URLs. Asking for it would make a promise come true.
    if (std::ranges::count(offer.mediaTypes, uriListMediaType) && !offers(ZKFilesPromisePboardType))
        adoptURIList(offer.read(uriListMediaType).value_or(Data()).text());
}

void ZKPasteboard::adoptURIList(std::string_view list)
{
    std::optional<ZKURL> first;
    std::vector<std::string> paths;
    for (std::string_view line : split(list, '\n')) {
        const auto url = line.starts_with('#') ? std::nullopt : ZKURL::URLWithString(trimmed(line));
        // Passes over comments, lines that aren't URLs or have no scheme, and files on another
        // host, since a bare path would lose that host.
        if (!url || url->scheme().empty() || (url->isFileURL() && !url->host().empty() && url->host() != "localhost"))
            continue;
        if (!first)
            first = url;
        if (url->isFileURL())
            paths.push_back(url->path());
    }
    // For a web address followed by two files, the paths are the two files and the URL is the web
    // address. Without any files the value is nil, which only withdraws the type.
    setPropertyList(paths.empty() ? Value() : Value(paths), ZKFilenamesPboardType);
    setPropertyList(first, ZKURLPboardType);
}

DataOffer ZKPasteboard::offer() const
{
    DataOffer offer;
    for (const auto& form : _forms) {
        // Filenames and a URL both become the URI list, which is listed once.
        if (std::string mediaType = mediaTypeOf(form->type); !std::ranges::count(offer.mediaTypes, mediaType))
            offer.mediaTypes.push_back(std::move(mediaType));
    }
    // Holds the pasteboard itself, so it lives as long as the offer, and a later read sees the
    // forms of that moment.
    offer.read = [self = shared(this)](std::string_view mediaType) { return self->dataForMediaType(mediaType); };
    return offer;
}

std::optional<Data> ZKPasteboard::dataForMediaType(std::string_view mediaType) const
{
    if (mediaType != uriListMediaType) {
        const Value value = propertyListForType(typeOf(mediaType));
        return value.isString() ? Data::copying(value.stringValue()) : value.as<Data>();
    }
    std::vector<ZKURL> urls;
    for (const std::string& path : propertyListForType(ZKFilenamesPboardType).to<std::vector<std::string>>())
        urls.push_back(ZKURL::fileURLWithPath(path));
    // The URL counts only when there are no files: two paths and a URL give a list of two lines.
    if (const auto url = URL(); url && urls.empty())
        urls.push_back(*url);
    return uriListOf(urls);
}

void ZKPasteboard::publish() const
{
    if (_isGeneral)
        WindowServer::shared()->offerOnClipboard(offer());
}

bool ZKPasteboard::offers(std::string_view type) const { return std::ranges::count(_forms, type, &Form::type); }

std::optional<std::string> ZKPasteboard::availableTypeFromArray(const std::vector<std::string>& wanted) const
{
    const auto found = std::ranges::find_if(wanted, [this](const std::string& type) { return offers(type); });
    return found == wanted.end() ? std::nullopt : std::optional(*found);
}

Value ZKPasteboard::propertyListForType(std::string_view type) const
{
    const auto found = std::ranges::find(_forms, type, &Form::type);
    if (found == _forms.end())
        return {};
    // A provider may add forms, which would move the one found.
    const auto form = *found; // NOLINT(performance-unnecessary-copy-initialization)
    // The provider is taken out before it is called, so it runs once and later requests get the
    // stored value. If it asks for its own type meanwhile, it gets the value so far instead of
    // calling itself endlessly.
    if (const Provider provider = std::exchange(form->provider, nullptr))
        form->value = provider(type);
    return form->value;
}

void ZKPasteboard::clearContents()
{
    _forms.clear();
    publish();
}

void ZKPasteboard::withdraw(std::string_view type)
{
    std::erase_if(_forms, [type](const auto& form) { return form->type == type; });
}

void ZKPasteboard::setPropertyList(Value value, std::string_view type)
{
    // Removing the old form first keeps types unique and moves a type that is set again to the
    // end, which is also its place in an offer. A nil value stops here, so it removes the type.
    withdraw(type);
    if (!value.isNil())
        _forms.push_back(std::make_shared<Form>(Form {std::string(type), std::move(value)}));
    publish();
}

void ZKPasteboard::addTypes(const std::vector<std::string>& types, const Provider& provider)
{
    for (const std::string& type : types) {
        withdraw(type);
        // Each form has its own copy of the provider, so it can be called once for each type.
        // Publishing waits until all the types are in.
        _forms.push_back(std::make_shared<Form>(Form {type, {}, provider}));
    }
    publish();
}

} // namespace lumavex
