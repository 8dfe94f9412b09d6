#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <optional>
#include <string>
#include <vector>

namespace lumavex {

/// The legacy engine's settings and answers for the process as a whole, and the download caches of
/// both engines. LumavexServer is started for each call and let go of after it; a call that it can't
/// answer gives the default that each function states. Any thread may use it.
class LVUtilities final : public ZKObject {
public:
    /// One for the process, kept to its end.
    [[nodiscard]] static LVUtilities& lvUtilities();

    // False when unanswered.
    [[nodiscard]] bool legacyCodecsEnabled() const;
    void setLegacyCodecsEnabled(bool isEnabled) const;
    /// Whether the engine picks its network transport by itself.
    [[nodiscard]] bool isAutoTransport() const;
    void setIsAutoTransport(bool isAuto) const;

    // 0 when unanswered.
    [[nodiscard]] std::int32_t transportProtocol() const;
    [[nodiscard]] std::int32_t transportPort() const;
    /// Also turns off the choice of transport by the engine.
    void setTransportProtocol(std::int32_t protocol, std::int32_t port) const;

    /// A classic language code; 0 (English) when unanswered.
    [[nodiscard]] std::int16_t preferredLanguage() const;
    [[nodiscard]] bool isSorbethAvailable() const;
    [[nodiscard]] bool isHardwareHighAudioQualityRenderCapable() const;
    /// A classic font number; 0, the system font, for one it doesn't know.
    [[nodiscard]] std::int16_t fontNumberForName(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> fontNameForNumber(std::int16_t number) const;
    /// 0 left to right, -1 right to left.
    [[nodiscard]] std::int16_t systemDirection() const;
    [[nodiscard]] std::int64_t applicationTextEncoding() const;
    /// In bits per second; 0 when no speed is set.
    [[nodiscard]] std::int64_t connectionSpeedFromLVPreferences() const;
    /// 32767 when unanswered.
    [[nodiscard]] std::int16_t languageFromLVPreferences() const;
    /// A classic text encoding; 65535 when unanswered.
    [[nodiscard]] std::int64_t textEncodingFromLanguageCode(std::int16_t language) const;
    void openControlPanel(std::uint32_t panel) const;
    void setProcessProperty(std::uint32_t property, bool value) const;

    /// The sites of both engines' caches, each once and in no set order. When the modern engine can't
    /// tell, only the legacy one's, which may be nothing.
    [[nodiscard]] std::optional<std::vector<std::string>> sitesInDownloadCache() const;
    /// The legacy engine's cache first, then the modern one's.
    void clearDownloadCacheForSite(std::string_view site) const;
    void clearDownloadCache() const;

    [[nodiscard]] std::string className() const override { return "LVUtilities"; }

private:
    LVUtilities() = default;
};

} // namespace lumavex
