#pragma once

#include <lumavex/platform/devices/DeviceObjects.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumavex {

/// One device as a back end (V4L2, PulseAudio, the virtual devices) gives it to its device layer,
/// which numbers it, answers its properties and turns it into an input unit.
class DeviceSource : public std::enable_shared_from_this<DeviceSource> {
public:
    struct Description {
        /// Stays the same across unplugging and plugging in again.
        std::string uniqueID;
        std::string name;
        std::string modelID;
        /// "bltn", "usb ", "1394", "virt".
        Tetrakind transport = fourCC("virt");
        /// Of its buffers: kTLMediaType_Video, kTLMediaType_Audio or kTLMediaType_Muxed.
        Tetrakind mediaType = 0;
        /// A sound output rather than an input.
        bool isOutput = false;
        /// The unique identifier of a sound device that belongs with this one, or empty.
        std::string linkedSoundDevice;
        bool takesTapeCommands = false;
    };
    /// A data source of a sound device, such as a line input.
    struct SoundInputSource {
        std::uint32_t identifier = 0;
        std::string name;
    };
    using Delivery = std::function<void(const TLSampleBuffer&)>;

    virtual ~DeviceSource() = default;

    [[nodiscard]] virtual Description description() const = 0;
    /// What it can deliver; the first is the current one until `setFormat`.
    [[nodiscard]] virtual std::vector<TLFormatDescriptionRef> formats() const = 0;
    [[nodiscard]] virtual TLFormatDescriptionRef currentFormat() const = 0;
    /// Frames delivered after a success have the format. Unless overridden, only the current format
    /// is taken.
    virtual Errstat setFormat(const TLFormatDescriptionRef& format);
    [[nodiscard]] virtual std::vector<double> frameRates() const { return {}; }
    [[nodiscard]] virtual double frameRate() const { return 0; }
    virtual Errstat setFrameRate(double rate);
    [[nodiscard]] virtual std::vector<SoundInputSource> inputSources() const { return {}; }
    [[nodiscard]] virtual std::uint32_t currentInputSource() const { return 0; }
    virtual Errstat setInputSource(std::uint32_t identifier);
    virtual Errstat processAVCCommand(std::span<const std::uint8_t> command, std::vector<std::uint8_t>& response);

    /// The classes of the features that can adjust themselves: focus ("fcus"), white balance
    /// ("whbu"), exposure ("xpsr").
    [[nodiscard]] virtual std::vector<Tetrakind> featureControls() const { return {}; }
    /// Whether the feature of a class in `featureControls` adjusts itself.
    virtual Errstat automaticFeature(Tetrakind featureClass, bool& automatic) const;
    virtual Errstat setAutomaticFeature(Tetrakind featureClass, bool automatic);
    /// Whether the user has put the device out of use, as a privacy switch does; nothing for a
    /// device that can't say.
    [[nodiscard]] virtual std::optional<bool> isSuspended() const { return std::nullopt; }

    /// Delivers buffers on a thread of its own until `stop`, with presentation times on the host
    /// clock. A muxed device delivers video and sound buffers alike. Stopping returns once no
    /// delivery runs.
    virtual Errstat start(Delivery deliver) = 0;
    virtual void stop() = 0;

    /// What the input unit runs the device with, so that still images can be taken from the stream
    /// meanwhile.
    Errstat startDelivering(Delivery deliver);
    void stopDelivering();
    /// The formats of its still images: a video device's current format, as its stills are the next
    /// picture of its stream. Empty for other devices.
    [[nodiscard]] std::vector<TLFormatDescriptionRef> stillImageFormats() const;
    /// The next picture in `format`, one of `stillImageFormats`. A device that nobody runs is
    /// started for it and stopped again. kDeviceNotRunningError when no picture comes in `timeout`
    /// seconds; kDeviceIllegalOperationError for a format it doesn't take stills in.
    Errstat takeStillImage(const TLFormatDescriptionRef& format, TLSampleBuffer& image, double timeout = 2);

protected:
    /// Tells the layer that the format, the frame rates or the input sources changed.
    void announceChange();
    /// Tells the layer that `isSuspended` changed.
    void announceSuspension();

private:
    friend class DeviceRegistry;
    void offerStill(const TLSampleBuffer& buffer);
    /// Calls one of the layer's hooks below, outside their lock.
    void tellLayer(std::function<void()> DeviceSource::* hook);

    std::function<void()> _changed;
    std::function<void()> _suspensionChanged;
    std::mutex _changedLock;
    // Held while the device is started or stopped, and while it runs for a still alone.
    std::mutex _runLock;
    bool _delivering = false;
    std::mutex _stillLock;
    std::condition_variable _stillTaken;
    std::vector<std::shared_ptr<std::optional<TLSampleBuffer>>> _stillsWanted;
};

/// Adds a device to its layer, or takes it away (as unplugging does). Devices with the same unique
/// identifier are one device that comes back.
void plugDevice(const std::shared_ptr<DeviceSource>& device);
void unplugDevice(const std::shared_ptr<DeviceSource>& device);

/// Which real back ends the layers ask for their devices. Tests that want only their own devices
/// turn them off. The virtual devices are listed when LUMAVEX_VIRTUAL_DEVICES is 1, or once a test
/// installs one.
struct DeviceBackends {
    bool v4l2 = true;
    bool pulse = true;
};
void setDeviceBackends(DeviceBackends backends);

} // namespace lumavex
