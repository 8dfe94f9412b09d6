/*
 * Gives typed access to a media whose data the server holds. The simple getters each look up one
 * attribute by its key whenever they are called and convert the answer, so the object keeps no
 * copy of it. What it does keep is its connection, its track and a restriction flag. The flag is
 * consulted by the group of setters that starts with setLanguage.
 */
#pragma once

#include <lumavex/movie/MovieTypes.h>
#include <lumavex/protocol/ArchivableAttributes.h>

namespace lumavex {

// These keys serve attributeForKey and setAttribute. The typed getters read by them, and
// setLanguage, setQuality and setTimeScale write by them.
inline constexpr std::string_view LVMediaCreationTimeAttribute = "LVMediaCreationTimeAttribute";
inline constexpr std::string_view LVMediaLanguageAttribute = "LVMediaLanguageAttribute";
inline constexpr std::string_view LVMediaModificationTimeAttribute = "LVMediaModificationTimeAttribute";
// Read by this key, but setPlayHints doesn't write by it: it makes a call of its own that carries
// a mask too.
inline constexpr std::string_view LVMediaPlayHintsAttribute = "LVMediaPlayHintsAttribute";
inline constexpr std::string_view LVMediaQualityAttribute = "LVMediaQualityAttribute";
inline constexpr std::string_view LVMediaSampleCountAttribute = "LVMediaSampleCountAttribute";
inline constexpr std::string_view LVMediaSubTypeAttribute = "LVMediaSubTypeAttribute";
inline constexpr std::string_view LVMediaTimeScaleAttribute = "LVMediaTimeScaleAttribute";
inline constexpr std::string_view LVMediaTypeAttribute = "LVMediaTypeAttribute";
inline constexpr std::string_view LVMediaTypeInMediaAttribute = "LVMediaTypeInMediaAttribute";

class RemoteObject;

/// The samples behind a track of the legacy engine, apart from the track's edits. Get it from its
/// track, which it keeps alive.
class LVMedia final : public ZKObject {
public:
    ~LVMedia() override;
    // The way to get an object, as the constructor is private. It also enters the new media in its
    // track's list of children.
    [[nodiscard]] static std::shared_ptr<LVMedia> mediaWithProxy(LVProxy proxy);

    // Can be null, so test it before use. It stays the same for the life of the object.
    [[nodiscard]] const std::shared_ptr<LVTrack>& track() const { return _track; }
    [[nodiscard]] LVProxy proxy() const;
    [[nodiscard]] bool restrictedToPlaybackAPI() const { return _isRestricted; }
    // Changes the flag of this object alone; neither the track nor the server is told.
    void setRestrictedToPlaybackAPI(bool isRestricted) { _isRestricted = isRestricted; }
    void invalidate();
    [[nodiscard]] std::string description() const override;

    [[nodiscard]] Dictionary mediaAttributes() const;
    void setMediaAttributes(const Dictionary& attributes);
    [[nodiscard]] Value attributeForKey(std::string_view key) const;
    void setAttribute(const Value& value, std::string_view key);

    [[nodiscard]] std::optional<std::string> type() const
    {
        return attributeForKey(LVMediaTypeAttribute).as<std::string>();
    }
    [[nodiscard]] std::optional<std::string> typeInMedia() const
    {
        return attributeForKey(LVMediaTypeInMediaAttribute).as<std::string>();
    }
    [[nodiscard]] std::optional<std::string> subType() const
    {
        return attributeForKey(LVMediaSubTypeAttribute).as<std::string>();
    }
    [[nodiscard]] std::optional<ZKDate> creationTime() const
    {
        return attributeForKey(LVMediaCreationTimeAttribute).as<ZKDate>();
    }
    [[nodiscard]] std::optional<ZKDate> modificationTime() const
    {
        return attributeForKey(LVMediaModificationTimeAttribute).as<ZKDate>();
    }
    // A missing duration reads as LVZeroTime, so a zero doesn't tell an empty media from one that
    // gave no answer.
    [[nodiscard]] LVTime duration() const
    {
        return attributeForKey(LVMediaDurationAttribute).as<LVTime>().value_or(LVZeroTime);
    }
    [[nodiscard]] std::int64_t sampleCount() const
    {
        return attributeForKey(LVMediaSampleCountAttribute).integerValue();
    }
    [[nodiscard]] std::int64_t timeScale() const { return attributeForKey(LVMediaTimeScaleAttribute).integerValue(); }
    [[nodiscard]] std::int64_t playHints() const { return attributeForKey(LVMediaPlayHintsAttribute).integerValue(); }
    // The cast keeps the low 16 bits: 1023 stays 1023, while 65537 would come out as 1.
    [[nodiscard]] std::int16_t quality() const
    {
        return std::int16_t(attributeForKey(LVMediaQualityAttribute).intValue());
    }
    [[nodiscard]] std::int16_t language() const
    {
        return std::int16_t(attributeForKey(LVMediaLanguageAttribute).intValue());
    }
    [[nodiscard]] bool hasCharacteristic(std::string_view characteristic) const;

    // With a count of 3, the last reference is at index 2.
    [[nodiscard]] std::int16_t dataReferenceCount() const;
    /// Indexes count from 0.
    [[nodiscard]] std::shared_ptr<LVDataReference> dataReferenceAtIndex(int index) const;
    // Fetches the whole list in one call, where the enumerator makes one for each reference.
    [[nodiscard]] std::vector<std::shared_ptr<LVDataReference>> dataReferences() const;
    /// Over the references at index 0, 1 and on, asked one at a time.
    [[nodiscard]] std::shared_ptr<LVDataReferenceEnumerator> dataReferenceEnumerator() const;

    // These raise `LVDisallowedForInitializationPurposeException` when it is restricted.
    void setLanguage(std::int16_t language);
    void setQuality(std::int16_t quality);
    void setTimeScale(std::int64_t timeScale);
    void setPlayHints(std::int64_t hints, std::int64_t mask);
    bool setDataReference(
        const std::shared_ptr<LVDataReference>& reference, int index, std::shared_ptr<ZKError>* error = nullptr);

private:
    explicit LVMedia(LVProxy proxy);
    // Returns this object, so that a setter can chain its real work after the check. The selector
    // is the name of the method to refuse.
    LVMedia& unrestricted(std::string_view selector);

    // The order of these three matters: the constructor asks _remote for the track, then asks the
    // track for the restriction. Reordering them would use a member before it is set.
    const std::unique_ptr<RemoteObject> _remote;
    const std::shared_ptr<LVTrack> _track;
    bool _isRestricted;
};

} // namespace lumavex
