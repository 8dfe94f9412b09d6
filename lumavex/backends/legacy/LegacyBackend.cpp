/*
 * Carries out the movie backend's operations by sending calls to the server process and wrapping
 * the proxies that come back in local objects. Methods that call the server first take a use of it
 * from the shared controller and hold that use until the result is ready. Movies and tracks for
 * existing proxies go through the controller's adoptProxy, while newly made movies get a fresh
 * helper from helperFor, where a proxy of 0 means that nothing was made.
 */
#include <lumavex/backends/legacy/LegacyBackend.h>

#include <lumavex/backends/legacy/LVMovie_Kestrane.h>
#include <lumavex/backends/legacy/LVTrack_Kestrane.h>

namespace lumavex {
namespace {

LumavexServerController& controller() { return LumavexServerController::sharedServerController(); }

/// Sends a routine that makes a data reference. A call that fails, as when the server dies meanwhile, gives its
/// status to `error`.
template <class Routine, class... Arguments>
std::shared_ptr<LVDataReference> newDataReference(
    std::shared_ptr<ZKError>* error, Routine routine, const Arguments&... arguments)
{
    // Outlives the wrapping below, so the server isn't let go between making the proxy and handing
    // it to its owner.
    auto use = controller().startUsingServer();
    auto [status, proxy] = callServerForStatus(routine, arguments...);
    if (status != noErr)
        failWith(error, errorOfCall(status));
    return RemoteDataReference::withProxy(proxy);
}

wire::Text textUnlessEmpty(std::string_view text) { return text.empty() ? wire::Text() : std::string(text); }

/// Calls `use` with the row of a setting, each of which is of its own type.
template <class Use>
auto withRowOf(LegacyMovieBackend::Setting setting, const Use& use)
{
    // The return type is deduced once for each kind of `use`, so a callback must give the same
    // type for all four rows.
    switch (setting) {
    case LegacyMovieBackend::Setting::IdleTimer:
        return use(selector::idleTimer);
    case LegacyMovieBackend::Setting::FrequentTimer:
        return use(selector::frequentTimer);
    case LegacyMovieBackend::Setting::Idling:
        return use(selector::idlingEnabled);
    case LegacyMovieBackend::Setting::IdlingForOtherMovies:
        break;
    }
    return use(selector::isIdlingEnabledForNonLumavexMovies);
}

// Has no state of its own; whatever lasts between calls is in the controller, the server or the
// helpers it returns.
class LegacyBackend final : public LegacyMovieBackend {
public:
    // LVUtilities looks this backend up by the same name, so the two must change together.
    std::string_view name() const override { return "LVMovie_Kestrane"; }

    Helper initWithAttributes(const Dictionary& attributes, Parent parent, std::shared_ptr<ZKError>* error) override
    {
        return LVMovie_Kestrane::initWithAttributes(attributes, parent, error);
    }

    Helper initEmpty(Parent parent, std::shared_ptr<ZKError>* error) override
    {
        auto use = controller().startUsingServer();
        return helperFor(callServer(error, routine::initWithError), parent);
    }

    Helper initWithMovie(LVMovie& source, LVTimeRange range, Parent parent, std::shared_ptr<ZKError>* error) override
    {
        auto use = controller().startUsingServer();
        return helperFor(callServer(error, routine::initWithMovie, source.proxy(), range), parent);
    }

    Helper initToDataReference(LVDataReference& reference, Parent parent, std::shared_ptr<ZKError>* error) override
    {
        auto use = controller().startUsingServer();
        FileAccessTokens tokens;
        // Access is granted before the server gets the request, with an empty path if the
        // reference has no file. The tokens then move on to the helper; if the call gives proxy 0
        // there is no helper, and they end with this call.
        tokens.grant(SandboxAccess::ReadWrite, reference.referenceFile().value_or(""));
        auto helper = helperFor(
            callServer(error, routine::initToWritableDataReference, reference.proxy()), parent, std::move(tokens));
        if (helper)
            helper->setEditable(true);
        return helper;
    }

    std::shared_ptr<LVMovie> movieWithProxy(LVProxy proxy) override
    {
        // The helper is built inside the lambda, so the controller decides whether a new movie is
        // needed at all. It gets no parent, since the movie is made around it afterwards.
        return controller().adoptProxy(
            proxy, [proxy] { return LVMovie::initWithMediaHelper(helperFor(proxy, nullptr)); });
    }

    std::shared_ptr<LVTrack> trackWithProxy(LVProxy proxy) override
    {
        return controller().adoptProxy(
            proxy, [proxy] { return LVTrack::initWithTrackHelper(std::make_shared<LVTrack_Kestrane>(proxy)); });
    }

    std::shared_ptr<LVDataReference> dataReferenceToFile(
        const std::string& path, std::shared_ptr<ZKError>* error) override
    {
        // An empty path gives null without starting the server or setting `error`.
        return path.empty() ? nullptr : newDataReference(error, routine::initWithReferenceToFile, pathForServer(path));
    }

    std::shared_ptr<LVDataReference> dataReferenceToURL(const ZKURL& url, std::shared_ptr<ZKError>* error) override
    {
        return newDataReference(error, routine::initWithReferenceToURL, url);
    }

    std::shared_ptr<LVDataReference> dataReferenceToData(
        const Data& data, std::string_view name, std::string_view MIMEType, std::shared_ptr<ZKError>* error) override
    {
        // The shorter routine serves only when both are missing. With a name but no type, the
        // longer one is sent and the type goes as a default wire::Text.
        if (name.empty() && MIMEType.empty())
            return newDataReference(error, routine::initWithReferenceToData, data);
        return newDataReference(
            error, routine::initWithReferenceToDataNameType, data, textUnlessEmpty(name), textUnlessEmpty(MIMEType));
    }

    std::shared_ptr<LVDataReference> dataReferenceOfType(const Data& contents, std::string_view type) override
    {
        return newDataReference(nullptr, routine::initWithDataRefData, contents, textUnlessEmpty(type));
    }

    std::shared_ptr<LVDataReference> dataReferenceWithHandle(const Data& handle, std::string_view type) override
    {
        // Unlike in dataReferenceOfType, an empty type is sent here as an empty string rather than
        // a default wire::Text.
        return newDataReference(nullptr, routine::initWithDataRef, handle, std::string(type));
    }

    bool canInitWith(const MovieLocation& location, std::uint32_t fileTypes) override
    {
        // Spans both the making of the reference and the question about it, because a proxy means
        // something only to the server that made it.
        auto use = controller().startUsingServer();
        auto reference = referenceTo(location);
        return reference
            && callServer(routine::canInitWithDataReferenceAndTypes, reference->proxy(), std::int32_t(fileTypes));
    }

    std::vector<std::string> movieFileTypes(std::uint32_t options) override
    {
        auto use = controller().startUsingServer();
        return Value(callServer(routine::movieFileTypes, std::int32_t(options))).to<std::vector<std::string>>();
    }

    void addTypesToArray(std::vector<std::string>& types, Tetrakind componentType, bool usesExtension,
        bool usesNewFileImporters, bool usesAggressiveImporters) override
    {
        auto use = controller().startUsingServer();
        // The current list goes along, and the answer replaces it instead of being added to it;
        // with no answer, `types` stays as it was.
        if (auto all = callServer(routine::addTypesToArray, Value(types).arrayValue(), componentType, usesExtension,
                usesNewFileImporters, usesAggressiveImporters))
            types = Value(*all).to<std::vector<std::string>>();
    }

    bool setting(Setting setting) override
    {
        auto use = controller().startUsingServer();
        return withRowOf(setting, [](auto row) { return askServer(row, theServer); });
    }

    void setSetting(Setting setting, bool isOn) override
    {
        auto use = controller().startUsingServer();
        // One-way, and a flag always travels: a server that has gone is announced by the controller.
        withRowOf(setting, [isOn](auto row) { std::ignore = tellServer(row, theServer, isOn); });
    }

    std::optional<std::vector<std::string>> sitesInDownloadCache() override
    {
        auto use = controller().startUsingServer();
        auto sites = callServer(routine::sitesInDLCache);
        // An empty cache and a failed call look the same to the caller: neither gives a list.
        if (!sites || sites->empty())
            return std::nullopt;
        return Value(*sites).to<std::vector<std::string>>();
    }

    void clearDownloadCacheForSite(std::string_view site) override
    {
        auto use = controller().startUsingServer();
        // Reports nothing, as the method promises; a server that has gone is announced by the controller.
        std::ignore = callServer(routine::clearDLCacheForSite, std::string(site));
    }

    void clearDownloadCache() override
    {
        auto use = controller().startUsingServer();
        // Reports nothing, as the method promises; a server that has gone is announced by the controller.
        std::ignore = callServer(routine::clearDLCache);
    }

    // Reads the recorded process number and so doesn't start the server. One that has died still
    // counts as running until the controller has unhooked it.
    bool isServerRunning() override { return controller().serverProcessIdentifier() != 0; }

    void disableComponents(const std::vector<DisabledComponent>& components) override
    {
        // One use for the whole loop keeps the server from being let go between components. A
        // failed call doesn't stop the ones after it.
        auto use = controller().startUsingServer();
        for (const auto& [component, firstVersion, lastVersion] : components) {
            // Reports nothing, as the method promises; a server that has gone is announced by the controller.
            std::ignore = callServer(routine::disableComponent, component.type, component.subtype,
                component.manufacturer, component.flags, component.flagsMask, firstVersion, lastVersion);
        }
    }

private:
    static constexpr wire::Proxy theServer = 0;

    static Helper helperFor(wire::Proxy proxy, Parent parent, FileAccessTokens tokens = {})
    {
        return proxy ? std::make_shared<LVMovie_Kestrane>(proxy, parent, Dictionary(), std::move(tokens)) : nullptr;
    }

    std::shared_ptr<LVDataReference> referenceTo(const MovieLocation& location)
    {
        if (const auto* path = std::get_if<std::string>(&location))
            return dataReferenceToFile(*path, nullptr);
        if (const auto* url = std::get_if<ZKURL>(&location))
            return dataReferenceToURL(*url, nullptr);
        // The remaining alternative is a ready reference, passed on as it is, even when null;
        // canInitWith checks for that.
        return std::get<std::shared_ptr<LVDataReference>>(location);
    }
};

} // namespace

std::shared_ptr<LegacyMovieBackend> makeLegacyBackend() { return std::make_shared<LegacyBackend>(); }

} // namespace lumavex
