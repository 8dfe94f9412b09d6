/*
 * Handles volume, muting and the routing of sound to the channels of the output device. Muting
 * sets the player's volume to 0 and parks the former value in _volumeAtMuting, where volume() and
 * setVolume() work on it until unmuting gives it back to the player. Channel layouts are
 * translated to and from the item's channel map, which holds one byte per device channel: the
 * source channel that feeds it, or unfed.
 */
#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {
namespace {

enum ChannelLabel : std::uint32_t { Left = 1, Right = 2, Mono = 42, Unassigned = 0xFFFFFFFF };
constexpr std::uint8_t unfed = SoundSettings::silentChannel;

AudioChannelLayout layoutOfChannelMap(const std::vector<std::uint8_t>& map)
{
    AudioChannelLayout layout {.mChannelDescriptions = std::vector<AudioChannelDescription>(map.size(), {Unassigned})};
    std::vector<AudioChannelDescription*> fed;
    for (std::size_t channel = 0; channel < map.size(); ++channel) {
        if (map[channel] != unfed)
            fed.push_back(&layout.mChannelDescriptions[channel]);
    }
    // Labels follow the order of the fed channels, not the source numbers in the map. {unfed, 0,
    // 1} gives Unassigned, Left, Right; a single fed channel is Mono; a third one stays
    // Unassigned.
    if (fed.size() == 1) {
        fed[0]->mChannelLabel = Mono;
    } else if (fed.size() > 1) {
        fed[0]->mChannelLabel = Left;
        fed[1]->mChannelLabel = Right;
    }
    return layout;
}

std::vector<std::uint8_t> channelMapOfLayout(const std::vector<AudioChannelDescription>& channels)
{
    std::vector<std::uint8_t> map(channels.size(), unfed);
    auto feed = [&](ChannelLabel label, std::uint8_t source) {
        auto found = std::ranges::find(channels, label, &AudioChannelDescription::mChannelLabel);
        if (found != channels.end())
            map[found - channels.begin()] = source;
        return found != channels.end();
    };
    // Mono goes before Left and Right, and Right is looked for only once Left was found. The first
    // channel with a label gets the source, so {Right, Left} becomes {1, 0}.
    if (!feed(Mono, 0) && feed(Left, 0))
        feed(Right, 1);
    return map;
}

bool succeeded(Errstat status, std::shared_ptr<ZKError>* error)
{
    if (status != noErr)
        return failWith(error, LVErrorFromErrstat(status));
    return true;
}

} // namespace

float LVMovie_OxilMedia::volume()
{
    auto player = oxilPlayer();
    return _volumeAtMuting ? *_volumeAtMuting : player ? player->volume() : Base::volume();
}

void LVMovie_OxilMedia::setVolume(float volume)
{
    if (isMuted())
        _volumeAtMuting = volume;
    else if (auto player = oxilPlayer())
        player->setVolume(volume);
}

void LVMovie_OxilMedia::setMuted(bool mutes)
{
    if (mutes == isMuted())
        return;
    // This has to be read before _volumeAtMuting changes: on unmuting, volume() returns the parked
    // value, which the next line discards.
    float unmutedVolume = volume();
    _volumeAtMuting = mutes ? std::optional(unmutedVolume) : std::nullopt;
    if (auto player = oxilPlayer())
        player->setVolume(mutes ? 0 : unmutedVolume);
    post(LVMovieMutedDidChangeNotification);
}

bool LVMovie_OxilMedia::setAudioDevice(std::string_view deviceID, std::shared_ptr<ZKError>* error)
{
    auto player = oxilPlayer();
    // Without a player there is nothing to switch, and that counts as success.
    return !player || succeeded(player->setAudioDeviceUID(deviceID), error);
}

std::optional<AudioChannelLayout> LVMovie_OxilMedia::audioChannelLayout()
{
    auto item = loadedItem();
    auto map = item ? item->audioDeviceChannelMap() : std::vector<std::uint8_t>();
    return map.empty() ? std::nullopt : std::optional(layoutOfChannelMap(map));
}

bool LVMovie_OxilMedia::setAudioChannelLayout(const AudioChannelLayout& layout, std::shared_ptr<ZKError>* error)
{
    auto item = oxilPlaybackItem();
    if (!item)
        return true;
    std::size_t deviceChannelCount = item->audioDeviceChannelMap().size();
    // An item without device channels is reported through error, whereas a layout of the wrong
    // size is a mistake of the caller and throws.
    if (deviceChannelCount == 0)
        return failWith(error, lv_localizedErrorWithDomain(LumavexErrorDomain, LVErrorUnknown));
    if (layout.mChannelDescriptions.size() != deviceChannelCount) {
        throw ZKException(ZKInvalidArgumentException,
            "Cannot provide AudioChannelLayout with a different number of channels defined than that in use");
    }
    return succeeded(item->setAudioDeviceChannelMap(channelMapOfLayout(layout.mChannelDescriptions)), error);
}

} // namespace lumavex
