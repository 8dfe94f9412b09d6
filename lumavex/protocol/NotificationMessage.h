#pragma once

#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

/// A notification on its way from the server, in a block of shared memory.
struct NotificationMessage {
    /// It carries a reference, which the client gives back.
    wire::Proxy target = 0;
    /// Empty when the rest of the block couldn't be read.
    std::string name;
    /// Still archived, as its objects are to be made on the main thread.
    Data archivedUserInfo;

    /// Nothing when there is no memory for the block.
    [[nodiscard]] static std::optional<MachMessage> encode(
        wire::Proxy target, std::string_view name, const Dictionary& userInfo);
    /// Nothing when not even the target can be read.
    [[nodiscard]] static std::optional<NotificationMessage> decode(const MachMessage& message);

    [[nodiscard]] Dictionary userInfo() const;
};

} // namespace lumavex
