/*
 * Reads presets from a bundled property list, filters them by visibility and available encoder,
 * and turns them into options. A lookup by identifier checks the preset and passes it to
 * compressionOptionsWithDescription, which chooses the subclass by media type and then fills in
 * the identifier. The localized texts are found under keys that begin with that identifier. The
 * list is fetched anew for each lookup, since this code keeps no copy.
 */
#include <lumavex/core/LVCompressionOptions.h>

#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/base/ZKBundle.h>
#include <lumavex/platform/media/Codecs.h>

namespace lumavex {

Array LVCompressionOptions::listNamed(std::string_view name)
{
    auto path = ZKBundle::libraryBundle().pathForResource(name, "plist");
    auto bytes = path ? contentsOfFile(*path) : std::nullopt;
    // A failure at any step arrives here as an empty optional and leaves as an empty array, so
    // callers simply have nothing to loop over.
    return Value(bytes ? propertyListFromData(bytes->bytes()) : std::nullopt).arrayValue();
}

std::vector<Dictionary> LVCompressionOptions::_compressionOptionsPropertyList()
{
    return Value(listNamed("compressionPresets")).to<std::vector<Dictionary>>();
}

bool LVCompressionOptions::_canUseCompressionOptionsWithDescription(const Dictionary& preset, Visibility visibility)
{
    const std::string& mediaType = preset["mediaType"].stringValue();
    // Visibility::Any waives only the isPublic test; the media type and the encoder are checked in
    // both cases. The media type is compared before fourCC converts it, so only the two known
    // strings get there.
    return (visibility != Visibility::Public || preset["isPublic"].boolValue())
        && (mediaType == LVMediaTypeVideo || mediaType == LVMediaTypeSound)
        && canEncode(fourCC(mediaType), LVTetrakindForString(preset["codecType"].stringValue()));
}

std::vector<std::string> LVCompressionOptions::compressionOptionsIdentifiersForMediaType(std::string_view mediaType)
{
    std::vector<std::string> identifiers;
    for (const Dictionary& preset : _compressionOptionsPropertyList()) {
        if (preset["mediaType"].stringValue() == mediaType
            && _canUseCompressionOptionsWithDescription(preset, Visibility::Public))
            identifiers.push_back(preset["identifier"].stringValue());
    }
    return identifiers;
}

// Accepts presets that aren't public, so an identifier can work here without being listed by
// compressionOptionsIdentifiersForMediaType. The first match decides: a later preset with the same
// identifier isn't tried, even if the first has no encoder.
std::shared_ptr<LVCompressionOptions> LVCompressionOptions::compressionOptionsWithIdentifier(
    std::string_view identifier)
{
    for (const Dictionary& preset : _compressionOptionsPropertyList()) {
        if (preset["identifier"].stringValue() == identifier)
            return _canUseCompressionOptionsWithDescription(preset, Visibility::Any)
                ? compressionOptionsWithDescription(preset)
                : nullptr;
    }
    return nullptr;
}

// Doesn't ask whether an encoder exists; compressionOptionsWithIdentifier does that beforehand. A
// media type other than the two leaves the result null.
std::shared_ptr<LVCompressionOptions> LVCompressionOptions::compressionOptionsWithDescription(const Dictionary& preset)
{
    std::shared_ptr<LVCompressionOptions> options;
    if (const std::string& mediaType = preset["mediaType"].stringValue(); mediaType == LVMediaTypeVideo)
        options = LVVideoCompressionOptions::compressionOptionsWithDescription(preset);
    else if (mediaType == LVMediaTypeSound)
        options = LVAudioCompressionOptions::compressionOptionsWithDescription(preset);
    if (options)
        options->_identifier = preset["identifier"].stringValue();
    return options;
}

std::optional<std::string> LVCompressionOptions::localizedText(std::string_view keySuffix) const
{
    std::string key = _identifier + std::string(keySuffix);
    std::string text = LVLocalizedStringFromKey(key);
    // The lookup reports a missing text in two ways, by returning the key itself or the table's
    // catch-all text, so both are compared.
    bool isMissing = text == key || text == LVLocalizedStringFromKey("lumavexErrorCatchAll");
    return isMissing ? std::nullopt : std::optional(text);
}

std::string LVCompressionOptions::localizedDisplayName() const
{
    // A name that the table lacks reads as its key, which tells a translator what to add; only the
    // table's catch-all text falls back to the identifier.
    std::string text = LVLocalizedStringFromKey(_identifier + "_displayName");
    return text == LVLocalizedStringFromKey("lumavexErrorCatchAll") ? _identifier : text;
}

std::string LVCompressionOptions::localizedCompressionOptionsSummary() const
{
    // An empty string stands for no summary, and LVAudioCompressionOptions tests for it before
    // using its own fallback.
    return localizedText("_compressionOptionsSummary").value_or("");
}

bool LVCompressionOptions::isEqual(const ZKObject& other) const
{
    const auto* options = dynamic_cast<const LVCompressionOptions*>(&other);
    // Identity is tested first, because the base isEqualToCompressionOptions returns false even
    // for the object itself.
    return options == this || (options && isEqualToCompressionOptions(*options));
}

// Equality ignores the identifier, so the hash must too. Sound options that are equal share a
// media type and therefore a hash; different ones of that type collide, which is allowed.
std::size_t LVCompressionOptions::hash() const { return fourCC(mediaType()); }

const KeyTable& LVCompressionOptions::keyTable() const
{
    // Built on the first call and shared by all instances; C++ makes that initialization happen
    // once even when threads race for it.
    static const KeyTable table(nullptr,
        {
            key("mediaType", &LVCompressionOptions::mediaType),
            key("localizedDisplayName", &LVCompressionOptions::localizedDisplayName),
            key("localizedCompressionOptionsSummary", &LVCompressionOptions::localizedCompressionOptionsSummary),
        });
    return table;
}

} // namespace lumavex
