/*
 * Supplies the default behaviour of a session's inputs and outputs, so that a subclass takes part
 * in building the graph without overriding every step. The lookups by media type start from the
 * virtual connections(), so overriding that alone also changes the filtered list and the default
 * connection. Adding units reports success and clears the caller's error, and removing them does
 * nothing, so a pair of the two stays balanced. Both classes publish their connections and
 * not-ready error through a key table without a parent.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureConnection.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureInput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureOutput.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKException.h>

namespace lumavex {

LVCaptureInput::~LVCaptureInput() = default;

std::vector<std::shared_ptr<LVCaptureConnection>> LVCaptureInput::connections() { return {}; }

std::vector<std::shared_ptr<LVCaptureConnection>> LVCaptureInput::connectionsForMediaType(std::string_view mediaType)
{
    std::vector<std::shared_ptr<LVCaptureConnection>> matching;
    // Matches keep the order of connections(), so the default connection is the first one of its
    // type.
    for (auto& connection : connections())
        if (connection->mediaType() == mediaType)
            matching.push_back(connection);
    return matching;
}

std::shared_ptr<LVCaptureConnection> LVCaptureInput::defaultConnectionForMediaType(std::string_view mediaType)
{
    auto matching = connectionsForMediaType(mediaType);
    // front() on an empty vector is undefined, so the empty case has to raise before it.
    if (matching.empty())
        throw ZKException(ZKRangeException, "*** -[ZKArray objectAtIndex:]: index 0 beyond bounds for empty array");
    return matching.front();
}

bool LVCaptureInput::addInputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>&, CaptureGraph&, LVCaptureSession&, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    return true;
}

void LVCaptureInput::removeInputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>&, CaptureGraph&, LVCaptureSession&)
{
}

const KeyTable& LVCaptureInput::keyTable() const
{
    static const KeyTable table(nullptr,
        {
            key("connections", &LVCaptureInput::connections),
            key("notReadyError", &LVCaptureInput::notReadyError),
        });
    return table;
}

LVCaptureOutput::~LVCaptureOutput() = default;

std::shared_ptr<LVCaptureConnection> LVCaptureOutput::addConnection(
    std::shared_ptr<LVCaptureConnection> connection, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    return connection;
}

bool LVCaptureOutput::addOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>&, CaptureGraph&, LVCaptureSession&, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    return true;
}

void LVCaptureOutput::removeOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>&, CaptureGraph&, LVCaptureSession&)
{
}

// False says that there is no mixer node; the two pointers are left unwritten.
bool LVCaptureOutput::getAudioMixerNode(GraphNode*, std::uint32_t*, const LVCaptureConnection&) { return false; }

const KeyTable& LVCaptureOutput::keyTable() const
{
    static const KeyTable table(nullptr,
        {
            key("connections", &LVCaptureOutput::connections),
            key("notReadyError", &LVCaptureOutput::notReadyError),
        });
    return table;
}

} // namespace lumavex
