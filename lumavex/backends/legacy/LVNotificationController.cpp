#include <lumavex/backends/legacy/LVNotificationController.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/platform/base/DispatchQueue.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/protocol/NotificationMessage.h>

namespace lumavex {
namespace {

void postNotification(const NotificationMessage& notification)
{
    // Nothing is left to undo on a server that has gone, the one way in which this fails.
    Subscription reference([&] { std::ignore = callServer(routine::releaseProxy, notification.target); });
    auto object = LumavexServerController::sharedServerController().objectForProxy(notification.target);
    if (object && !notification.name.empty())
        ZKNotificationCenter::defaultCenter().postNotificationName(notification.name, object, notification.userInfo());
}

} // namespace

std::unique_ptr<PortListener> LVNotificationController::listenOnNotificationPort(MachPort port)
{
    return std::make_unique<PortListener>("Lumavex: listenOnNotificationPort", std::move(port), handleNotification);
}

void LVNotificationController::handleNotification(const MachMessage& message)
{
    if (auto notification = NotificationMessage::decode(message))
        DispatchQueue::main()->async([notification = std::move(*notification)] { postNotification(notification); });
}

} // namespace lumavex
