#include <lumavex/backends/legacy/RemoteObject.h>

#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/protocol/Annotations.h>

#include <filesystem>

namespace lumavex {
namespace {

using Tracks = std::vector<std::shared_ptr<LVTrack>>;

LumavexServerController& controller() { return LumavexServerController::sharedServerController(); }

/// The annotation that a key means, which may be the name of its user data.
std::string_view annotationCodeFor(std::string_view key)
{
    for (auto [userDataType, code] : annotationsByUserDataType) {
        if (userDataType == key)
            return code;
    }
    return key;
}

} // namespace

RemoteObject::RemoteObject(wire::Proxy proxy)
    : _serverUse(controller().startUsingServer())
    , _proxy(proxy)
{
}

RemoteObject::~RemoteObject()
{
    setStandIn(nullptr);
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    std::ignore = call(routine::releaseProxy);
    // The number may name another object later, which has refused nothing.
    std::ignore = takeKeptRefusal(_proxy);
}

void RemoteObject::setStandIn(const std::shared_ptr<ZKObject>& object)
{
    if (const auto* old = std::exchange(_standIn, object.get()); old && old != _standIn)
        controller().removeObjectFromObjectList(_proxy, old);
    if (object)
        controller().addObjectToObjectList(_proxy, object);
}

void RemoteObject::didSet(std::string_view what, Errstat status) const
{
    if (status != errValueDoesNotTravel)
        return;
    logLine(formatString("%s was refused: %s", what, LVDescriptionOfErrstat(status)));
    keepRefusal(_statusHolder ? _statusHolder() : _proxy, status);
}

void RemoteObject::setAnnotation(const wire::Text& text, Tetrakind type) const
{
    if (text)
        // Reports nothing, as the method promises; a server that has gone is announced by the controller.
        std::ignore = call(routine::setAnnotationOfType, type, text);
}

void RemoteObject::setAnnotations(const Dictionary& annotations) const
{
    for (const auto& [key, value] : annotations) {
        if (codePoints(key).size() <= sizeof(Tetrakind))
            setAnnotation(value.as<std::string>(), LVTetrakindForString(annotationCodeFor(key)));
    }
}

Tracks tracksFor(const wire::Proxies& proxies) { return tracksWithProxies(proxies).value_or(Tracks()); }
LVMetadataItem::Items metadataItemsIn(const wire::List& list) { return Value(list).to<LVMetadataItem::Items>(); }

std::string pathForServer(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ignored;
    std::filesystem::path whole = (std::filesystem::current_path(ignored) / path).lexically_normal();
    // "a/b/" names the same folder as "a/b", and the server compares paths as they are written.
    if (whole.has_filename() || whole == whole.root_path())
        return whole.string();
    return whole.parent_path().string();
}

} // namespace lumavex
