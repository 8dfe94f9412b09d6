#pragma once

#include <lumavex/platform/base/Value.h>
#include <lumavex/platform/media/TLFormatDescription.h>

namespace lumavex {

// A timed value is a dictionary of these.
inline constexpr std::string_view kOxilTimedMetadataKey_Data = "MetaData";
inline constexpr std::string_view kOxilTimedMetadataKey_Key = "MetaDataKey";
inline constexpr std::string_view kOxilTimedMetadataKey_Namespace = "MetaDataNamespace";

/// The values in a sample of a metadata track. A format without keys gives one, with only the data.
[[nodiscard]] Array OxilTimedMetadataValues(const TLFormatDescription& format, const Data& sample);

} // namespace lumavex
