#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/base/Geometry.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumavex {

inline constexpr std::string_view uriListMediaType = "text/uri-list";
inline constexpr std::string_view plainTextMediaType = "text/plain;charset=utf-8";

/// What one program hands to another, by the clipboard or by dragging. For the main thread.
struct DataOffer {
    std::vector<std::string> mediaTypes;
    /// Nothing when the owner refuses, or doesn't answer.
    std::function<std::optional<Data>(std::string_view mediaType)> read;
    /// Set when a drag promises a file: writes it into the directory, and answers its name.
    std::function<std::optional<std::string>(const std::string& directory)> writePromisedFile;
};

/// A drag of ours as other programs see it. Destroying it before the drop calls it off.
class OutgoingDrag {
public:
    virtual ~OutgoingDrag() = default;

    /// To a point in global coordinates. Our own windows count as no destination.
    virtual void moveTo(DWPoint point) = 0;
    /// Waits for the destination, and answers whether it took what was offered.
    virtual bool drop() = 0;
};

} // namespace lumavex
