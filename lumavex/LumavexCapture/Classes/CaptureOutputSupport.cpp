/*
 * Gives capture outputs their shared machinery: a locked list of connections, graph units that are
 * built whole or taken back, and the last step of a buffer's way to its listener. Graph calls
 * answer an Errstat with 0 for success; addUnitsOrUndo turns a failure into an error object, while
 * logIfFailed only logs it. A buffer enters through consumerCallbacks, which lets it pass while
 * the units and the connection live, and deliverOnQueue gives its use count back once, whether the
 * queue runs the delivery or drops it.
 */
#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/Utilities/LVBackgroundQueue.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/core/LVSampleBuffer.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <algorithm>

namespace lumavex {

// Answers a copy, so a caller can walk it without the lock while other threads add or remove.
std::vector<OutputConnections::Connection> OutputConnections::list() const
{
    std::lock_guard lock(_mutex);
    return _connections;
}

bool OutputConnections::contains(const Connection& connection) const
{
    std::lock_guard lock(_mutex);
    return std::ranges::count(_connections, connection) > 0;
}

// Duplicates aren't checked for: a connection added twice is listed twice, and one remove() takes
// out both. Nothing here fails, so the error is only cleared.
OutputConnections::Connection OutputConnections::add(Connection connection, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    std::lock_guard lock(_mutex);
    _connections.push_back(connection);
    return connection;
}

void OutputConnections::remove(const Connection& connection)
{
    std::lock_guard lock(_mutex);
    std::erase(_connections, connection);
}

bool addUnitsOrUndo(
    const std::function<Errstat()>& add, const std::function<void()>& undo, std::shared_ptr<ZKError>* error)
{
    // Cleared first, so an error left from an earlier call can't be taken for this one's.
    if (error)
        error->reset();
    auto status = add();
    if (status == 0)
        return true;
    // `add` may have stopped half way, so `undo` has to cope with units that were never made.
    undo();
    if (error)
        *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
    return false;
}

void tellSessionOfDecompressionChange(LVCaptureOutput& output, bool requirementChanged)
{
    auto session = output.session();
    if (!session)
        return;
    for (auto& connection : output.connections())
        if (requirementChanged)
            session->decompressionRequirementsDidChangeForConnection(connection);
        else
            session->decompressionOptionsDidChangeForConnection(connection);
}

Dictionary decodedFrameWishes(const std::optional<Dictionary>& pixelBufferAttributes, bool deinterlaces)
{
    Dictionary wishes;
    if (pixelBufferAttributes) {
        wishes.set(LVResolvedDecompressionOptionsPixelBufferAttributesKey, *pixelBufferAttributes);
        if (pixelBufferAttributes->contains(kPXPixelBufferWidthKey)
            || pixelBufferAttributes->contains(kPXPixelBufferHeightKey))
            wishes.set(LVResolvedDecompressionOptionsAllowUpscalingKey, true);
    }
    // Set in both cases, so the field mode is there even without pixel buffer attributes.
    wishes.set(LVResolvedDecompressionOptionsVideoFieldModeKey,
        std::uint32_t(deinterlaces ? LVVideoFieldMode::DeinterlaceFields : LVVideoFieldMode::BothFields));
    return wishes;
}

void logIfFailed(Errstat status, std::string_view what)
{
    if (status != noErr)
        logLine(formatString("Capture: %@ failed with status %d", std::string(what), std::int32_t(status)));
}

Subscription logRenderErrors(CaptureGraph& graph, GraphNode node, std::string_view warning)
{
    Subscription listener;
    // The callback holds the graph by reference, so the graph must outlive the listener. If
    // listening fails, that is logged and the caller gets the empty subscription.
    logIfFailed(graph.addPropertyListener(
                    node, {graph::LastRenderError},
                    [&graph, node, warning = std::string(warning)] {
                        Value value;
                        auto status = graph.getProperty(node, {graph::LastRenderError}, value);
                        // The unit clears the property after the next good frame; that is no failure to report.
                        auto error = LVErrorFromErrstat(status ? status : Errstat(value.integerValue()));
                        if (error)
                            logLine(formatString(warning, error->description()));
                    },
                    listener),
        "listening to a unit's render errors");
    return listener;
}

void deliverOnQueue(LVBackgroundQueue& queue, const TLSampleBuffer& buffer,
    std::function<void(const std::shared_ptr<LVSampleBuffer>&)> deliver,
    std::function<void(const std::shared_ptr<LVSampleBuffer>&, LVBackgroundQueue*)> dropped)
{
    // Both callbacks share this one wrapper, and it lives as long as the queue keeps either of
    // them.
    auto wrapper = LVSampleBuffer::sampleBufferWithOxilSampleBuffer(buffer);
    queue.enqueueInvocation({
        [wrapper, deliver = std::move(deliver)] {
            deliver(wrapper);
            wrapper->decrementSampleUseCount();
        },
        [wrapper, dropped = std::move(dropped)](LVBackgroundQueue* droppedBy) {
            // The device gets its buffer back before anyone hears of the drop: a late frame's data
            // is of no use, and a slow listener must not keep the device short of buffers. Its times
            // stay, to say which frame was lost.
            wrapper->decrementSampleUseCountKeepingTimes();
            if (dropped)
                dropped(wrapper, droppedBy);
        },
    });
}

std::shared_ptr<GraphConsumerCallbacks> consumerCallbacks(
    std::function<void(const std::shared_ptr<LVCaptureConnection>&, const TLSampleBuffer&)> render,
    const std::shared_ptr<std::weak_ptr<LVCaptureConnection>>& delivery)
{
    auto callbacks = std::make_shared<GraphConsumerCallbacks>();
    // Two locks for two lifetimes: the outer fails once the units have let go of `delivery`, the
    // inner once the connection is gone. Holding `delivery` strongly here would keep it alive
    // through the callbacks, and the first test could never fail.
    callbacks->render = [render = std::move(render), delivery = std::weak_ptr(delivery)](const TLSampleBuffer& buffer) {
        if (auto registered = delivery.lock())
            if (auto connection = registered->lock())
                render(connection, buffer);
        // A buffer that finds nobody is still a success to the graph.
        return Errstat(0);
    };
    return callbacks;
}

} // namespace lumavex
