// What the server answers for itself rather than for one of its objects: its switches, its
// environment, the download cache, the lists of media keys and the decoders it may use.

#include <lumavex/movie/DownloadCache.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/base/ZKUserDefaults.h>
#include <lumavex/platform/container/Language.h>
#include <lumavex/platform/media/Codecs.h>
#include <services/server/Bindings.h>
#include <services/server/ServerMovie.h>

namespace lumavex {
namespace {

/// Classic font numbers of the families that old movies name in their text samples.
constexpr std::pair<std::uint16_t, std::string_view> classicFonts[] = {{0, "Chicago"}, {2, "New York"}, {3, "Geneva"},
    {4, "Monaco"}, {20, "Times"}, {21, "Helvetica"}, {22, "Courier"}, {23, "Symbol"}};

/// The classic text encodings of the languages that don't write in Roman script.
constexpr std::pair<std::uint16_t, std::uint32_t> classicEncodings[]
    = {{10, 5}, {11, 1}, {12, 4}, {14, 6}, {19, 2}, {21, 9}, {22, 21}, {23, 3}, {31, 140}, {32, 7}, {33, 25}, {39, 38},
        {42, 7}, {44, 7}, {45, 7}, {46, 7}, {51, 24}, {52, 23}, {53, 24}, {56, 26}, {57, 24}};
constexpr std::uint32_t romanEncoding = 0;
constexpr std::uint16_t english = 0;
/// What the engine answers for a language that it can't tell.
constexpr std::uint16_t unknownLanguage = 32767;
constexpr std::int32_t leftToRight = 0;
constexpr std::int32_t rightToLeft = -1;

std::uint16_t preferredLanguage()
{
    auto languages = ZKUserDefaults::standardUserDefaults().preferredLanguages();
    std::string code = languages.empty() ? ZKLocale::currentLocale()->threeLetterLanguageCode()
                                         : ZKLocale(languages.front()).threeLetterLanguageCode();
    return classicLanguageCode(code).value_or(english);
}

std::uint32_t textEncodingFor(std::uint32_t language)
{
    auto entry = std::ranges::find(classicEncodings, language, &std::pair<std::uint16_t, std::uint32_t>::first);
    return entry == std::end(classicEncodings) ? romanEncoding : entry->second;
}

bool writesRightToLeft(std::uint16_t language)
{
    constexpr std::uint16_t rightToLeftLanguages[] = {10, 12, 20, 31, 41};
    return std::ranges::find(rightToLeftLanguages, language) != std::end(rightToLeftLanguages);
}

/// What the client sets on the server as a whole. It lasts as long as the server.
struct ServerWideState {
    std::map<std::uint32_t, bool> switches {{selector::idleTimer.code, false}, {selector::frequentTimer.code, false},
        {selector::isIdlingEnabledForNonLumavexMovies.code, true}, {selector::legacyCodecsEnabled.code, true},
        {selector::isAutoTransport.code, true}};
    std::int64_t transportProtocol = 0;
    std::int64_t transportPort = 0;
    std::map<std::uint32_t, std::uint32_t> processProperties;
    std::map<std::string, std::vector<std::string>, std::less<>> mediaKeys;
};

void bindSwitches(Dispatcher& on, const std::shared_ptr<ServerWideState>& state)
{
    for (auto [code, initial] : state->switches) {
        wire::BoolSelector selector {code};
        on.property(
            selector, [state, code](ServerItself) { return state->switches[code]; },
            [state, code](ServerItself, bool isOn) { state->switches[code] = isOn; });
    }
    on.property(
        selector::idlingEnabled, [](ServerItself) { return ServerMovie::idlesMovies(); },
        [](ServerItself, bool isOn) { ServerMovie::setIdlesMovies(isOn); });
    on.property(
        selector::transportProtocol, [state](ServerItself) { return state->transportProtocol; },
        [state](ServerItself, std::int64_t value) { state->transportProtocol = value; });
    on.property(
        selector::transportPort, [state](ServerItself) { return state->transportPort; },
        [state](ServerItself, std::int64_t value) { state->transportPort = value; });
    on.on(routine::setTransportProtocolAndPort, [state](std::uint32_t protocol, std::uint32_t port) {
        state->transportProtocol = std::int32_t(protocol);
        state->transportPort = std::int32_t(port);
        state->switches[selector::isAutoTransport.code] = false;
    });
    on.on(routine::setProcessProperty,
        [state](std::uint32_t property, std::uint32_t value) { state->processProperties[property] = value; });
    on.on(routine::openControlPanel,
        [](std::uint32_t panel) { logLine(formatString("LumavexServer has no control panel %u to open", panel)); });
}

void bindEnvironment(Dispatcher& on)
{
    on.on(routine::preferredLang, [] { return std::uint32_t(preferredLanguage()); });
    on.on(routine::languageFromPrefs, [] {
        auto setting = ZKUserDefaults::libraryDefaults().objectForKey("LumavexServerLanguage").as<std::string>();
        return std::uint32_t(setting
                ? classicLanguageCode(ZKLocale(*setting).threeLetterLanguageCode()).value_or(unknownLanguage)
                : preferredLanguage());
    });
    on.on(routine::textEncodingFromLang, textEncodingFor);
    on.on(routine::applicationTextEncoding, [] { return textEncodingFor(preferredLanguage()); });
    on.on(routine::systemDirection,
        [] { return std::uint32_t(writesRightToLeft(preferredLanguage()) ? rightToLeft : leftToRight); });
    on.on(routine::connectionSpeedFromPrefs, [] {
        return std::uint32_t(
            ZKUserDefaults::libraryDefaults().objectForKey("LumavexServerConnectionSpeed").integerValue());
    });
    // Pictures are filtered and sound is resampled in software, at the best quality, on any machine.
    on.on(routine::isSorbethAvail, [] { return true; });
    on.on(routine::isHighAudioQuality, [] { return true; });

    on.on(routine::fontNumberFromName, [](std::string name) {
        auto font = std::ranges::find_if(classicFonts, [&](const auto& entry) { return entry.second == name; });
        return std::uint32_t(font == std::end(classicFonts) ? 0 : font->first);
    });
    on.on(routine::fontNameFromNumber, [](std::uint32_t number) {
        auto font = std::ranges::find(classicFonts, number, &std::pair<std::uint16_t, std::string_view>::first);
        return font == std::end(classicFonts) ? wire::Text() : wire::Text(font->second);
    });
}

void bindDownloadCache(Dispatcher& on)
{
    // The engines of this process and of the client share one cache of downloads.
    on.on(routine::sitesInDLCache, [] {
        auto sites = sitesInDownloadCache();
        return Array(sites.begin(), sites.end());
    });
    on.on(routine::clearDLCacheForSite, [](const std::string& site) { clearDownloadCacheForSite(site); });
    on.on(routine::clearDLCache, [] { clearDownloadCache(); });
}

void bindMediaKeys(Dispatcher& on, const std::shared_ptr<ServerWideState>& state)
{
    on.on(routine::mediaKeysForType, [state](const std::string& type) {
        auto keys = state->mediaKeys.find(type);
        return keys == state->mediaKeys.end() ? Array() : Array(keys->second.begin(), keys->second.end());
    });
    on.on(routine::addMediaKeyForType, [state](const std::string& key, const std::string& type) {
        auto& keys = state->mediaKeys[type];
        if (std::ranges::find(keys, key) == keys.end())
            keys.push_back(key);
    });
    on.on(routine::removeMediaKeyForType, [state](const std::string& key, const std::string& type) {
        if (auto keys = state->mediaKeys.find(type); keys != state->mediaKeys.end()) {
            std::erase(keys->second, key);
            if (keys->second.empty())
                state->mediaKeys.erase(keys);
        }
    });
    // Whether there are keys of the type: the caller's default when there are none.
    on.on(routine::boolForType, [state](const std::string& type, bool defaultValue) {
        return state->mediaKeys.contains(type) || defaultValue;
    });
}

/// The kinds of component that our decoders are, with the media that each decodes.
constexpr std::pair<std::uint32_t, Tetrakind> decoderKinds[] = {
    {fourCC("imdc"), kTLMediaType_Video}, {fourCC("sdec"), kTLMediaType_Audio}, {fourCC("adec"), kTLMediaType_Audio}};

/// A component that the client disables is one of our decoders (a subtype of 0 means all of its
/// kind) for the versions given; 0 leaves a bound open. Our decoders are of no other maker and have
/// no flags, so a description that asks for either matches none of them.
void disableComponent(std::uint32_t type, std::uint32_t subtype, std::uint32_t manufacturer, std::uint32_t flags,
    std::uint32_t flagsMask, std::uint32_t firstVersion, std::uint32_t lastVersion)
{
    auto kind = std::ranges::find(decoderKinds, type, &std::pair<std::uint32_t, Tetrakind>::first);
    std::uint32_t version = decoderVersion();
    bool isOurs = kind != std::end(decoderKinds) && manufacturer == 0 && (flags & flagsMask) == 0;
    bool isInRange = version >= firstVersion && (lastVersion == 0 || version <= lastVersion);
    if (isOurs && isInRange)
        disableDecoders(kind->second, subtype);
}

} // namespace

void bindServerWide(Dispatcher& on)
{
    auto state = std::make_shared<ServerWideState>();
    bindSwitches(on, state);
    bindEnvironment(on);
    bindDownloadCache(on);
    bindMediaKeys(on, state);
    on.on(routine::disableComponent, disableComponent);
}

} // namespace lumavex
