#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureDevice.h>

#include <mutex>

namespace lumavex {

/// What the video and the sound devices keep alike: the name, model, formats and attributes that
/// they last read from their device layer, under one lock.
class LVCaptureSystemDevice : public LVCaptureDevice {
public:
    [[nodiscard]] std::string modelUniqueID() const override;
    [[nodiscard]] std::string localizedDisplayName() const override;
    [[nodiscard]] std::vector<std::shared_ptr<LVFormatDescription>> formatDescriptions() const override;
    /// The attributes as last read, with the linked devices when there are any.
    [[nodiscard]] Dictionary deviceAttributes() const override;

protected:
    LVCaptureSystemDevice() = default;

    /// Reads the device's name and model again from `layer`. A device that comes back may come
    /// back under another name, so a change of either that was known before is announced.
    void refreshNameAndModel(DeviceLayer& layer);

    mutable std::mutex _attributesLock;
    std::string _localizedDisplayName;
    std::optional<std::string> _modelUniqueID;
    std::vector<std::shared_ptr<LVFormatDescription>> _formatDescriptions;
    Dictionary _attributes;
};

} // namespace lumavex
