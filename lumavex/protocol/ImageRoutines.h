#pragma once

#include <lumavex/protocol/Routine.h>

namespace lumavex {

// How frames cross. The server places each buffer of a bounded pool in the client once, under an
// address of its choosing, and from then on names it by that address. The client reads frames in
// place and gives each one back when it has done with it.

enum class RemoteImageKind : std::int32_t { PixelBuffer = 1, OpenGLBuffer = 2 };

struct PixelBufferDescription {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint32_t pixelFormat = 0;
    /// 0 for a flat buffer.
    std::uint32_t planeCount = 0;
    std::uint64_t bytesPerRow = 0;
    std::uint64_t reserved = 0;
};

/// Served by the server.
namespace LVMachPortImageSender {

using namespace wire;

inline constexpr Routine<void(CopiedRight task, UInt64 senderContext, MadeRight receiver, UInt64 receiverContext)>
    startSendingImages {0};
inline constexpr Routine<void(UInt64 senderContext)> stopSendingImages {1};
inline constexpr Routine<void(UInt64 senderContext, Attributes)> setPreferredAttributes {2};
inline constexpr Routine<OneWay(UInt64 bufferIdentifier)> releaseRemoteBuffer {3};

} // namespace LVMachPortImageSender

/// Served by the client.
namespace LVMachPortImageReceiver {

using namespace wire;

inline constexpr Routine<void(UInt64 context, RemoteImageKind, Data description, Data attachments, PlaneDescriptions,
    UInt64 address, UInt64 size, MovedRight releasePort, UInt64 bufferIdentifier, UInt64 hostTime)>
    setImageBufferForHostTime {0};
/// A surface is shared memory that begins with its own description and those of its planes.
inline constexpr Routine<void(UInt64 context, MovedRight surface, UInt64 hostTime)> setGlazenForHostTime {1};
inline constexpr Routine<void(UInt64 context, UInt64 hostTime)> flushImageBuffersAfterHostTime {2};

} // namespace LVMachPortImageReceiver

/// Served by the client on its task port. That is the receiver's port too, so memory arrives before its frames.
namespace LVMachPortImageTask {

using namespace wire;

inline constexpr Routine<OneWay(UInt64 address, MovedRight memory)> mapMemory {1000};
/// Frames that are still in use keep their memory.
inline constexpr Routine<OneWay(UInt64 address)> unmapMemory {1001};

} // namespace LVMachPortImageTask

} // namespace lumavex
