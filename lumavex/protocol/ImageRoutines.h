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

/// Served by the server; a client sends only what is served.
namespace LVMachPortImageSender {

using namespace wire;

#define LV_IMAGE_SENDER_ROUTINES(ROW)                                                                                  \
    ROW(startSendingImages, 0, served,                                                                                 \
        (void(CopiedRight task, UInt64 senderContext, MadeRight receiver, UInt64 receiverContext)))                    \
    ROW(stopSendingImages, 1, served, (void(UInt64 senderContext)))                                                    \
    ROW(setPreferredAttributes, 2, unserved, (void(UInt64 senderContext, Attributes)))                                 \
    ROW(releaseRemoteBuffer, 3, served, (OneWay(UInt64 bufferIdentifier)))
LV_INTERFACE(LV_IMAGE_SENDER_ROUTINES)

} // namespace LVMachPortImageSender

/// Served by the client. `setGlazenForHostTime` sends a surface: shared memory that begins with its own
/// description and those of its planes.
namespace LVMachPortImageReceiver {

using namespace wire;

#define LV_IMAGE_RECEIVER_ROUTINES(ROW)                                                                                \
    ROW(setImageBufferForHostTime, 0, served,                                                                          \
        (void(UInt64 context, RemoteImageKind, Data description, Data attachments, PlaneDescriptions, UInt64 address,  \
            UInt64 size, MovedRight releasePort, UInt64 bufferIdentifier, UInt64 hostTime)))                           \
    ROW(setGlazenForHostTime, 1, served, (void(UInt64 context, MovedRight surface, UInt64 hostTime)))                  \
    ROW(flushImageBuffersAfterHostTime, 2, served, (void(UInt64 context, UInt64 hostTime)))
LV_INTERFACE(LV_IMAGE_RECEIVER_ROUTINES)

} // namespace LVMachPortImageReceiver

/// Served by the client on its task port. That is the receiver's port too, so memory arrives before its frames;
/// frames that are still in use keep their memory when it is unmapped.
namespace LVMachPortImageTask {

using namespace wire;

#define LV_IMAGE_TASK_ROUTINES(ROW)                                                                                    \
    ROW(mapMemory, 1000, served, (OneWay(UInt64 address, MovedRight memory)))                                          \
    ROW(unmapMemory, 1001, served, (OneWay(UInt64 address)))
LV_INTERFACE(LV_IMAGE_TASK_ROUTINES)

} // namespace LVMachPortImageTask

} // namespace lumavex
