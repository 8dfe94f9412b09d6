#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureOutput.h>
#include <lumavex/platform/devices/GraphTypes.h>

#include <map>
#include <mutex>

namespace lumavex {

class LVBackgroundQueue;
class LVSampleBuffer;

/// The connections of an output, in the order in which they came. Any thread may use it.
class OutputConnections {
public:
    using Connection = std::shared_ptr<LVCaptureConnection>;

    [[nodiscard]] std::vector<Connection> list() const;
    [[nodiscard]] bool contains(const Connection& connection) const;
    /// Keeps it, and answers it.
    Connection add(Connection connection, std::shared_ptr<ZKError>* error);
    void remove(const Connection& connection);

private:
    mutable std::mutex _mutex;
    std::vector<Connection> _connections;
};

/// An output that keeps its connections in the order in which they came.
class LVCaptureListedOutput : public LVCaptureOutput {
public:
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> connections() override
    {
        return _connections.list();
    }
    std::shared_ptr<LVCaptureConnection> addConnection(
        std::shared_ptr<LVCaptureConnection> connection, std::shared_ptr<ZKError>* error) override
    {
        return _connections.add(std::move(connection), error);
    }
    void removeConnection(const std::shared_ptr<LVCaptureConnection>& connection) override
    {
        _connections.remove(connection);
    }

protected:
    LVCaptureListedOutput() = default;

    OutputConnections _connections;
};

/// The units that an output keeps for `connection`, or null.
template <class Units>
[[nodiscard]] const Units* unitsOfConnection(
    const std::map<std::shared_ptr<LVCaptureConnection>, Units>& units, const LVCaptureConnection& connection)
{
    for (auto& [each, unitsOfEach] : units)
        if (each.get() == &connection)
            return &unitsOfEach;
    return nullptr;
}

/// Runs `add`, which makes an output's units for a connection; when it fails, `undo` takes back
/// whatever it made, and the error says why.
bool addUnitsOrUndo(
    const std::function<Errstat()>& add, const std::function<void()>& undo, std::shared_ptr<ZKError>* error);

/// Tells the output's session that what it wants of its video connections' frames changed.
void tellSessionOfDecompressionChange(LVCaptureOutput& output, bool requirementChanged);

/// What an output that wants decoded frames of these attributes asks of the decoder, in the keys of
/// LVResolvedDecompressionOptions. A size may be reached by scaling up.
[[nodiscard]] Dictionary decodedFrameWishes(const std::optional<Dictionary>& pixelBufferAttributes, bool deinterlaces);

/// For a change to the graph whose failure leaves the capture going without it: a failure is
/// logged, after `what`, and the caller carries on.
void logIfFailed(Errstat status, std::string_view what);

/// Logs each failure that the node reports through its last-render-error property, after `warning`,
/// whose `%@` stands for the error.
Subscription logRenderErrors(CaptureGraph& graph, GraphNode node, std::string_view warning);

/// Hands `buffer` to `deliver` on `queue`, as the application's sample buffer, and gives its use
/// count back afterwards. A buffer that the queue drops has its use count given back first and then
/// goes to `dropped`, if there is one, with the queue that dropped it (null when the queue went): its
/// times and attachments remain, its data is gone.
void deliverOnQueue(LVBackgroundQueue& queue, const TLSampleBuffer& buffer,
    std::function<void(const std::shared_ptr<LVSampleBuffer>&)> deliver,
    std::function<void(const std::shared_ptr<LVSampleBuffer>&, LVBackgroundQueue*)> dropped = {});

/// A consumer unit's callbacks, which hand each buffer to `render` for as long as `delivery`
/// lives, so that a buffer that comes after the units are gone finds nothing.
[[nodiscard]] std::shared_ptr<GraphConsumerCallbacks> consumerCallbacks(
    std::function<void(const std::shared_ptr<LVCaptureConnection>&, const TLSampleBuffer&)> render,
    const std::shared_ptr<std::weak_ptr<LVCaptureConnection>>& delivery);

} // namespace lumavex
