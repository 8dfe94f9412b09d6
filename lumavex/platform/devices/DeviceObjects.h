#pragma once

#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/devices/GraphTypes.h>

#include <span>
#include <vector>

namespace lumavex {

class MediaUnit;

using DeviceObjectID = std::uint32_t;
/// The object that lists the devices.
inline constexpr DeviceObjectID kDeviceSystemObject = 1;

/// A property of a device object: a four-character selector, a scope ("glob", "inpt" or "outp") and
/// an element.
struct DeviceProperty {
    Tetrakind selector = 0;
    Tetrakind scope = fourCC("glob");
    std::uint32_t element = 0;
};

inline constexpr Tetrakind kDeviceScopeGlobal = fourCC("glob");
inline constexpr Tetrakind kDeviceScopeInput = fourCC("inpt");
inline constexpr Tetrakind kDeviceScopeOutput = fourCC("outp");

inline constexpr Errstat kDeviceUnknownPropertyError = fourCC("who?");
inline constexpr Errstat kDeviceBadObjectError = fourCC("!obj");
inline constexpr Errstat kDeviceIllegalOperationError = fourCC("nope");
inline constexpr Errstat kDeviceNotRunningError = fourCC("stop");
inline constexpr Errstat kDevicePermissionsError = fourCC("!hog");

/// One layer of devices, as numbered objects with properties: the system object (1) lists the
/// devices, a device lists its streams, a stream lists its formats. There are two layers: the video
/// layer of cameras, tape decks and other video and muxed sources, and the sound layer of
/// microphones and outputs.
///
/// The values, by selector:
/// - system: "dev#" array of device numbers (listened to); "dIn " the default sound input; "duid"
///   with a unique identifier string as qualifier, the device number (sound layer).
/// - device: "uid " string; "lnam" name; "muid" model identifier; "tran" transport code ("bltn",
///   "usb ", "1394", "virt", "scrn"); "livn" whether it is there (listened to); "stm#" array of
///   stream numbers in a scope (the sound layer answers in the device's own scope, stm# "inpt" or
///   "outp"); "oink" the owning process or -1, settable; "ixna" exclusive access; "plud" unique
///   identifier of a linked sound device; "sbyu" suspended, when the device can say (listened to);
///   "pmac" whether it takes tape commands; "ownd" with a class code as qualifier ("actl" for all),
///   the owned feature controls. Sound devices also answer
///   "pft " (scope, element 1) GraphFormat of their stream, "ssc#" data source ids, "ssrc" the
///   current one (settable), "lscn" with a source id as qualifier its name.
/// - stream: "pft " current GraphFormat (settable, listened to), "pfta" array of GraphFormats,
///   "nfr#" array of frame rates, "nfrt" the frame rate (settable), "stft" and "stmg" still images.
/// - feature control: "fcam" whether it adjusts itself (settable), "clas" its class ("fcus" focus,
///   "whbu" white balance, "xpsr" exposure).
///
/// Any thread may call. Listeners run on a thread of the layer, never with one of its locks held.
class DeviceLayer {
public:
    enum class Kind { Video, Sound };
    [[nodiscard]] static DeviceLayer& video();
    [[nodiscard]] static DeviceLayer& sound();

    [[nodiscard]] bool hasProperty(DeviceObjectID object, DeviceProperty property) const;
    Errstat isPropertySettable(DeviceObjectID object, DeviceProperty property, bool& settable) const;
    /// For an array, the number of its elements; else 1.
    Errstat getPropertyDataSize(
        DeviceObjectID object, DeviceProperty property, std::size_t& size, const Value& qualifier = {}) const;
    Errstat getProperty(
        DeviceObjectID object, DeviceProperty property, Value& value, const Value& qualifier = {}) const;
    Errstat setProperty(DeviceObjectID object, DeviceProperty property, const Value& value);
    /// `listener` runs after each change of the property until the subscription ends.
    Errstat addPropertyListener(
        DeviceObjectID object, DeviceProperty property, std::function<void()> listener, Subscription& subscription);
    /// An AV/C command to a tape device: the command bytes in, the response bytes out (at most
    /// `responseCapacity`).
    Errstat processAVCCommand(DeviceObjectID object, std::span<const std::uint8_t> command,
        std::vector<std::uint8_t>& response, std::size_t responseCapacity);

    /// The unit that captures from a device: its input unit. Null for an unknown object.
    [[nodiscard]] std::shared_ptr<MediaUnit> makeInputUnit(DeviceObjectID device);

    /// Looks for devices again now, as hot-plugging does by itself.
    void refresh();

private:
    explicit DeviceLayer(Kind kind);
    friend class DeviceRegistry;
    Kind _kind;
};

} // namespace lumavex
