#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// A way of compressing video or sound while recording. Options come from the presets in
/// compressionPresets.plist, and are immutable: any thread may use them.
class LVCompressionOptions : public ZKObject {
public:
    enum class Visibility { Public = 1, Any = 7 };

    /// The public presets for `LVMediaTypeVideo` or `LVMediaTypeSound` that this system can encode.
    [[nodiscard]] static std::vector<std::string> compressionOptionsIdentifiersForMediaType(std::string_view mediaType);
    /// Null when there is no such preset, or no encoder for it.
    [[nodiscard]] static std::shared_ptr<LVCompressionOptions> compressionOptionsWithIdentifier(
        std::string_view identifier);
    /// From a dictionary like those of the preset list. Null for a malformed one.
    [[nodiscard]] static std::shared_ptr<LVCompressionOptions> compressionOptionsWithDescription(
        const Dictionary& preset);

    [[nodiscard]] static std::vector<Dictionary> _compressionOptionsPropertyList();
    [[nodiscard]] static bool _canUseCompressionOptionsWithDescription(const Dictionary& preset, Visibility visibility);

    [[nodiscard]] virtual std::string mediaType() const { return {}; }
    /// For a menu; the identifier when the string table has no name.
    [[nodiscard]] std::string localizedDisplayName() const;
    /// A line or two on the settings.
    [[nodiscard]] virtual std::string localizedCompressionOptionsSummary() const;
    /// False where this computer is known to be too slow to encode it live.
    [[nodiscard]] virtual bool isRecommendedOnCurrentHardware() const { return true; }

    /// Compares the settings, not the identifiers.
    [[nodiscard]] virtual bool isEqualToCompressionOptions(const LVCompressionOptions&) const { return false; }
    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    [[nodiscard]] const KeyTable& keyTable() const override;

protected:
    /// The array in one of the library's property lists; empty when it is missing or damaged.
    [[nodiscard]] static Array listNamed(std::string_view name);

private:
    [[nodiscard]] std::optional<std::string> localizedText(std::string_view keySuffix) const;

    std::string _identifier;
};

} // namespace lumavex
