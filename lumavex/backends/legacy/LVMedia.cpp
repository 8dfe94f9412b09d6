/*
 * Stands in the client for a media that lives in the server and is named by its proxy. Attributes
 * are read and written through the server's port, while the other requests go through _remote.
 * Objects come from mediaWithProxy, which makes each new one known to _remote and to its track;
 * the destructor takes it off the track's list again. The setters of single properties pass
 * through unrestricted before they send anything.
 */
#include <lumavex/backends/legacy/LVMedia.h>

#include <lumavex/backends/legacy/LVDataReferenceEnumerator.h>
#include <lumavex/backends/legacy/RemoteDataReference.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/protocol/ProxyAttributes.h>

namespace lumavex {
namespace {

MachRight server() { return LumavexServerController::sharedServerController().serverMachPort(); }

} // namespace

// The restriction is read from the track once, here; without a track the media starts
// unrestricted.
LVMedia::LVMedia(LVProxy proxy)
    : _remote(std::make_unique<RemoteObject>(proxy))
    , _track(LVTrack::trackWithProxy(_remote->call(routine::mediaTrack)))
    , _isRestricted(_track && _track->restrictedToPlaybackAPI())
{
}

LVMedia::~LVMedia()
{
    // Goes by plain pointer, as no shared pointer to this object can be made once its destructor
    // runs.
    if (_track)
        _track->_children().removeObject(this);
}

std::shared_ptr<LVMedia> LVMedia::mediaWithProxy(LVProxy proxy)
{
    return LumavexServerController::sharedServerController().adoptProxy(proxy, [proxy] {
        // Both registrations below need a shared pointer to the media, which can't be had inside
        // its constructor, so they are done here.
        std::shared_ptr<LVMedia> media(new LVMedia(proxy));
        media->_remote->setStandIn(media);
        if (media->_track)
            media->_track->_children().addObject(media);
        return media;
    });
}

std::string LVMedia::description() const
{
    // The duration is converted to the media's own time scale, so that the two numbers printed
    // belong together.
    return formatString("<LVMedia: %p type = '%@', time scale = %d, duration = %qi>", this, type(), timeScale(),
        LVMakeTimeScaled(duration(), timeScale()).timeValue);
}

LVProxy LVMedia::proxy() const { return _remote->proxy(); }
// Nothing is left to undo on a server that has gone, the one way in which this fails.
void LVMedia::invalidate() { std::ignore = _remote->call(routine::invalidate); }
Dictionary LVMedia::mediaAttributes() const { return attributesFromProxy(server(), proxy()).value_or(Dictionary()); }
// Setting attributes, all at once or by key, is one-way: a server that has gone is announced by the controller.
void LVMedia::setMediaAttributes(const Dictionary& attributes)
{
    std::ignore = setAttributesOnProxy(server(), proxy(), attributes);
}
Value LVMedia::attributeForKey(std::string_view key) const { return attributeForKeyFromProxy(server(), proxy(), key); }
void LVMedia::setAttribute(const Value& value, std::string_view key)
{
    std::ignore = setAttributeForKeyOnProxy(server(), proxy(), value, key);
}
bool LVMedia::hasCharacteristic(std::string_view characteristic) const
{
    return _remote->call(routine::hasCharacteristic, std::string(characteristic));
}
std::int16_t LVMedia::dataReferenceCount() const { return std::int16_t(_remote->call(routine::dataRefCount)); }

std::shared_ptr<LVDataReference> LVMedia::dataReferenceAtIndex(int index) const
{
    // A negative index gives null here and is never sent.
    return index < 0 ? nullptr : RemoteDataReference::withProxy(_remote->call(routine::dataReferenceAtIndex, index));
}

std::vector<std::shared_ptr<LVDataReference>> LVMedia::dataReferences() const
{
    return RemoteDataReference::withProxies(_remote->call(routine::dataReferences));
}

std::shared_ptr<LVDataReferenceEnumerator> LVMedia::dataReferenceEnumerator() const
{
    // shared_from_this needs a media that a shared pointer owns, as those from mediaWithProxy are.
    // It gives a const object here, and the enumerator takes one that isn't.
    return LVDataReferenceEnumerator::dataReferenceEnumeratorWithLVMedia(
        std::const_pointer_cast<LVMedia>(std::static_pointer_cast<const LVMedia>(shared_from_this())));
}

LVMedia& LVMedia::unrestricted(std::string_view selector)
{
    // The setters rely on this raising: if it returned, they would go on and send the change.
    if (_isRestricted)
        AttributeTable("LVMedia", {}).refuseMethod(selector);
    return *this;
}

void LVMedia::setLanguage(std::int16_t language)
{
    unrestricted("setLanguage:").setAttribute(language, LVMediaLanguageAttribute);
}
void LVMedia::setQuality(std::int16_t quality)
{
    unrestricted("setQuality:").setAttribute(quality, LVMediaQualityAttribute);
}
void LVMedia::setTimeScale(std::int64_t timeScale)
{
    unrestricted("setTimeScale:").setAttribute(timeScale, LVMediaTimeScaleAttribute);
}

// Only the low 32 bits of each are sent: a mask of -1 goes out as 0xFFFFFFFF, and hints of
// 0x100000002 go out as 2.
void LVMedia::setPlayHints(std::int64_t hints, std::int64_t mask)
{
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    std::ignore = unrestricted("setPlayHints:hintsMask:")
                      ._remote->call(routine::setPlayHintsWithMask, std::uint32_t(hints), std::uint32_t(mask));
}

// A restricted media raises before the call is made; the result and `error` tell only of the call
// itself.
bool LVMedia::setDataReference(
    const std::shared_ptr<LVDataReference>& reference, int index, std::shared_ptr<ZKError>* error)
{
    return unrestricted("setDataReference:atIndex:error:")
        ._remote->attempt(error, routine::setDataReferenceAtIndex, proxyOf(reference), std::uint32_t(index));
}

} // namespace lumavex
