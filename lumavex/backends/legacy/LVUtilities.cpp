/*
 * Passes process-wide questions and settings on to the legacy server and turns a failed call into
 * a default value. Each request goes through one of the small helpers at the top, which hold the
 * server in use for just that call: settings as rows on proxy 0, the rest as routines. The
 * download cache methods instead look up both movie backends by name and merge their answers or
 * clear them in turn.
 */
#include <lumavex/backends/legacy/LVUtilities.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/movie/MovieBackends.h>

#include <set>

namespace lumavex {
namespace {

/// Settings of the server itself travel as typed calls on proxy 0.
constexpr wire::Proxy theServer = 0;
// The type matters as much as the number, since asked() returns the type of its preset: 32767
// still fits 16 bits, while 65535 needs a wider type.
constexpr std::int16_t unknownLanguage = 32767;
constexpr std::int64_t unknownEncoding = 65535;

Subscription serverUse() { return LumavexServerController::sharedServerController().startUsingServer(); }

/// Sends a routine while the server is in use for it, and answers `preset` if the call fails.
template <class Preset, class Result, class... Parameters>
Preset asked(
    Preset preset, Routine<Result(Parameters...)> routine, const std::type_identity_t<Parameters>&... arguments)
{
    // Held to the end of the function, so the use ends only after the answer has been converted.
    // The arguments are kept out of template deduction, so the routine alone fixes their types and
    // callers' values convert to them.
    auto use = serverUse();
    auto [status, answer] = callServerForStatus(routine, arguments...);
    if (status != noErr)
        return preset;
    // The preset's type decides the conversion, so asked(false, ...) would turn a numeric answer
    // of 2 into true.
    return Preset(answer);
}

template <class Result, class... Parameters>
void told(Routine<Result(Parameters...)> routine, const std::type_identity_t<Parameters>&... arguments)
{
    auto use = serverUse();
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = callServer(routine, arguments...);
}

template <class Row>
bool boolSetting(Row row)
{
    auto use = serverUse();
    return askServer(row, theServer);
}

template <class Row>
void setBoolSetting(Row row, bool isOn)
{
    auto use = serverUse();
    // One-way, and a flag always travels: a server that has gone is announced by the controller.
    std::ignore = tellServer(row, theServer, isOn);
}

template <class Row>
std::int32_t longSetting(Row row)
{
    auto use = serverUse();
    return std::int32_t(askServer(row, theServer));
}

} // namespace

LVUtilities& LVUtilities::lvUtilities()
{
    // Made on the first call, which C++ guards against races, and never deleted, so it can still
    // be used while static objects are destroyed at exit.
    static LVUtilities* const shared = new LVUtilities();
    return *shared;
}

bool LVUtilities::legacyCodecsEnabled() const { return boolSetting(selector::legacyCodecsEnabled); }
void LVUtilities::setLegacyCodecsEnabled(bool isEnabled) const
{
    setBoolSetting(selector::legacyCodecsEnabled, isEnabled);
}
bool LVUtilities::isAutoTransport() const { return boolSetting(selector::isAutoTransport); }
void LVUtilities::setIsAutoTransport(bool isAuto) const { setBoolSetting(selector::isAutoTransport, isAuto); }
std::int32_t LVUtilities::transportProtocol() const { return longSetting(selector::transportProtocol); }
std::int32_t LVUtilities::transportPort() const { return longSetting(selector::transportPort); }

void LVUtilities::setTransportProtocol(std::int32_t protocol, std::int32_t port) const
{
    told(routine::setTransportProtocolAndPort, std::uint32_t(protocol), std::uint32_t(port));
}

std::int16_t LVUtilities::preferredLanguage() const { return asked(std::int16_t(0), routine::preferredLang); }
bool LVUtilities::isSorbethAvailable() const { return asked(false, routine::isSorbethAvail); }
bool LVUtilities::isHardwareHighAudioQualityRenderCapable() const { return asked(false, routine::isHighAudioQuality); }

std::int16_t LVUtilities::fontNumberForName(std::string_view name) const
{
    return asked(std::int16_t(0), routine::fontNumberFromName, std::string(name));
}

std::optional<std::string> LVUtilities::fontNameForNumber(std::int16_t number) const
{
    // The 16-bit number is sign-extended on its way to 32 bits: 5 stays 5, but -1 is sent as
    // 4294967295.
    return asked(wire::Text(), routine::fontNameFromNumber, std::uint32_t(number));
}

std::int16_t LVUtilities::systemDirection() const { return asked(std::int16_t(0), routine::systemDirection); }
std::int64_t LVUtilities::applicationTextEncoding() const
{
    return asked(std::int64_t(0), routine::applicationTextEncoding);
}
std::int64_t LVUtilities::connectionSpeedFromLVPreferences() const
{
    return asked(std::int64_t(0), routine::connectionSpeedFromPrefs);
}
std::int16_t LVUtilities::languageFromLVPreferences() const
{
    return asked(unknownLanguage, routine::languageFromPrefs);
}

std::int64_t LVUtilities::textEncodingFromLanguageCode(std::int16_t language) const
{
    return asked(unknownEncoding, routine::textEncodingFromLang, std::uint32_t(language));
}

void LVUtilities::openControlPanel(std::uint32_t panel) const { told(routine::openControlPanel, panel); }
void LVUtilities::setProcessProperty(std::uint32_t property, bool value) const
{
    told(routine::setProcessProperty, property, std::uint32_t(value));
}

std::optional<std::vector<std::string>> LVUtilities::sitesInDownloadCache() const
{
    auto legacy = MovieBackends::named("LVMovie_Kestrane");
    auto modern = MovieBackends::named("LVMovie_OxilMedia");
    // A backend that isn't found counts as one that can't tell.
    auto legacySites = legacy ? legacy->sitesInDownloadCache() : std::nullopt;
    auto modernSites = modern ? modern->sitesInDownloadCache() : std::nullopt;
    if (!modernSites)
        return legacySites;
    // The set drops sites that both engines hold: modern {b, c} and legacy {a, b} give a, b, c. An
    // empty modern list is still an answer, so with no legacy list the result is an empty vector,
    // not nullopt.
    std::set<std::string> all(modernSites->begin(), modernSites->end());
    if (legacySites)
        all.insert(legacySites->begin(), legacySites->end());
    return std::vector<std::string>(all.begin(), all.end());
}

void LVUtilities::clearDownloadCacheForSite(std::string_view site) const
{
    // A name with no backend is passed over, so the other cache is still cleared.
    for (auto name : {"LVMovie_Kestrane", "LVMovie_OxilMedia"}) {
        if (auto backend = MovieBackends::named(name))
            backend->clearDownloadCacheForSite(site);
    }
}

void LVUtilities::clearDownloadCache() const
{
    for (auto name : {"LVMovie_Kestrane", "LVMovie_OxilMedia"}) {
        if (auto backend = MovieBackends::named(name))
            backend->clearDownloadCache();
    }
}

} // namespace lumavex
