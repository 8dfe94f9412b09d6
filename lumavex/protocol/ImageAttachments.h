#pragma once

#include <lumavex/platform/base/Data.h>

namespace lumavex {

class PXImageBuffer;

/// Where the colour space of a frame travels, as an ICC profile.
inline constexpr std::string_view LVPXImageBufferArchivedDWColorSpaceICCProfileDataKey
    = "LVPXImageBufferArchivedDWColorSpaceICCProfileDataKey";

/// A property list of the buffer's traits and attachments. Of objects, only a colour space is kept.
[[nodiscard]] Data attachmentsDataOfImageBuffer(const PXImageBuffer& buffer);
/// Bytes that aren't such a list change nothing.
void applyAttachmentsDataToImageBuffer(PXImageBuffer& buffer, Bytes bytes);

} // namespace lumavex
