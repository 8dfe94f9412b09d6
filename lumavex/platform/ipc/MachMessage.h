#pragma once

#include <lumavex/platform/base/Data.h>
#include <lumavex/platform/ipc/MachRight.h>

#include <array>
#include <variant>
#include <vector>

namespace lumavex {

struct MachMessage;

/// The right to answer one request. If it is destroyed unused, the caller is told so and stops waiting.
class MachReplyRight {
public:
    /// The identifier of the message that says so.
    static constexpr std::int32_t unansweredIdentifier = 71;

    MachReplyRight() = default;
    explicit MachReplyRight(FileDescriptor port);
    MachReplyRight(MachReplyRight&&) = default;
    MachReplyRight& operator=(MachReplyRight&& other) noexcept;
    ~MachReplyRight();

    explicit operator bool() const { return bool(_port); }
    /// Uses the right up. It never waits.
    void send(const MachMessage& reply);

private:
    FileDescriptor _port;
};

/// How the sender came by a right that it sends. Receivers may insist on one.
enum class MachDisposition : std::uint8_t { MoveSend = 17, CopySend = 19, MakeSend = 20 };

struct MachPortDescriptor {
    MachRight right;
    MachDisposition disposition = MachDisposition::MoveSend;
};

/// One message. Without descriptors it needs no allocation.
struct MachMessage {
    /// An out-of-line block, or a right.
    using Descriptor = std::variant<Data, MachPortDescriptor>;
    static constexpr std::size_t mostDescriptors = 8;
    static constexpr std::size_t largestBody = 256;

    explicit MachMessage(std::int32_t messageIdentifier = 0)
        : identifier(messageIdentifier)
    {
    }

    /// The inline data, which follows the descriptors.
    [[nodiscard]] Bytes body() const { return {_body.data(), _bodySize}; }
    /// Raises ZKRangeException beyond `largestBody`.
    void append(Bytes bytes);
    /// The right in that descriptor; the null right when it holds none.
    [[nodiscard]] MachRight rightAt(std::size_t index) const;

    std::int32_t identifier;
    std::vector<Descriptor> descriptors;
    /// Set in a received request whose sender waits for an answer.
    MachReplyRight reply;

private:
    std::array<std::uint8_t, largestBody> _body {};
    std::size_t _bodySize = 0;
};

} // namespace lumavex
