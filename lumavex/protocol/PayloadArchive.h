#pragma once

#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKError.h>

namespace lumavex {

class ZKImage;

// Objects cross to and from the server as keyed archives of one root, under the key of its kind.
// Any thread may use these functions, and none raises.

inline constexpr std::string_view lumavexStringArchive = "lumavexStringArchive";
inline constexpr std::string_view lumavexArrayArchive = "lumavexArrayArchive";
inline constexpr std::string_view lumavexDictionaryArchive = "lumavexDictionaryArchive";
inline constexpr std::string_view lumavexDataArchive = "lumavexDataArchive";
inline constexpr std::string_view lumavexURLArchive = "lumavexURLArchive";
inline constexpr std::string_view lumavexDateArchive = "lumavexDateArchive";
inline constexpr std::string_view lumavexColorArchive = "lumavexColorArchive";
inline constexpr std::string_view lumavexImageArchive = "lumavexImageArchive";
inline constexpr std::string_view lumavexErrorArchive = "lumavexErrorArchive";
/// One attribute value on its way to the server.
inline constexpr std::string_view lumavexObjectArchive = "lumavexObjectArchive";
/// One attribute value on its way back.
inline constexpr std::string_view LumavexAttributeKey = "LumavexAttributeKey";

/// No bytes for nil. Times become their text with flags, and objects of classes that may not cross become nil.
[[nodiscard]] Data serialize(const Value& root, std::string_view kind);
/// Nil for another kind, and for an archive that is damaged or holds a class that this process doesn't take.
[[nodiscard]] Value deSerialize(Bytes bytes, std::string_view kind);
/// Leaves `error` alone when there are no bytes.
void deSerializeErrorOutOfBuffer(Bytes bytes, std::shared_ptr<ZKError>* error);

/// Says what this process makes of a class that stands for different things at the two ends, as
/// "LVDataReference" does. A class that may not cross stays out.
void setPayloadClass(ArchivedClass archivedClass);

/// A plain bitmap copy; null for null.
[[nodiscard]] std::shared_ptr<ZKImage> archivableImage(const std::shared_ptr<ZKImage>& image);

} // namespace lumavex
