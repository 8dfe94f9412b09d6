/*
 * Resolves an action and its weakly held target to the object that would receive it now, and
 * archives both.
 */
#include <lumavex/platform/ui/TargetAction.h>

#include <lumavex/platform/ui/Decoding.h>
#include <lumavex/platform/ui/ZKApplication.h>

namespace lumavex {

std::shared_ptr<ZKObject> TargetAction::receiver(ZKResponder* start) const
{
    // Without this check an expired target would reach the application as null and start a search
    // of the responder chain.
    return hasTarget && target.expired() ? nullptr : ZKApp().targetForAction(action, target.lock(), start);
}

void TargetAction::encode(ZKCoder& coder) const
{
    coder.encode(action, "action");
    coder.encode(hasTarget, "hasTarget");
    coder.encodeConditionalObject(target.lock(), "target");
}

void TargetAction::decode(ZKDecoder& coder)
{
    decodeField(coder, action, "action");
    decodeField(coder, hasTarget, "hasTarget");
    target = coder.decode("target").objectValue();
}

} // namespace lumavex
