/*
 * Keeps two stacks of action groups and replays the top group of one while whatever its actions
 * register lands on the other. Adding an action opens a group when none is open, and the group is
 * closed at once or by a callback queued on the run loop. The open flag speaks of the top of the
 * recording stack, so code that changes that stack must keep the flag in step.
 */
#include <lumavex/platform/base/ZKUndoManager.h>

#include <lumavex/platform/base/ZKRunLoop.h>

#include <ranges>

namespace lumavex {

// Actions are destroyed only once the stacks are in order again: what they hold may use the manager
// as it goes.

void ZKUndoManager::add(Action action)
{
    // An action registered outside a replay makes the redo groups obsolete. They move to a local,
    // which is destroyed at return, after the new action is in place.
    Stack discarded = _replaying ? Stack() : std::exchange(_redoStack, {});
    if (!std::exchange(_isGroupOpen, true)) {
        recordingStack().push_back({std::exchange(_nextName, {})});
        if (_groupsByEvent && !_replaying)
            ZKRunLoop::currentRunLoop()->perform(weakly(this, &ZKUndoManager::closeGroup));
    }
    recordingStack().back().actions.push_back(std::move(action));
    if (!_groupsByEvent)
        closeGroup();
}

void ZKUndoManager::setActionName(std::string_view name)
{
    // Early in a replay the top of the recording stack is still an older group, so the name waits
    // for the group that `add` will open.
    bool isAwaitingFirstAction = !_isGroupOpen && _replaying;
    if (isAwaitingFirstAction || recordingStack().empty())
        _nextName = name;
    else
        recordingStack().back().name = name;
}

void ZKUndoManager::closeGroup()
{
    // What an undo registers is one group, the redo of the one undone.
    if (!_replaying)
        _isGroupOpen = false;
}

void ZKUndoManager::replay(Stack& stack)
{
    if (stack.empty() || _replaying)
        return;
    // Moved out before anything runs, so an action that clears the stacks can't destroy the group
    // being iterated.
    Group group = std::move(stack.back());
    stack.pop_back();
    _isGroupOpen = false;
    _nextName = group.name;
    _replaying = &stack;
    // Declared after `group` and so destroyed before it: the replay is over by the time the
    // replayed actions are destroyed.
    Subscription finish([this] {
        _replaying = nullptr;
        _isGroupOpen = false;
        _nextName.clear();
    });
    // Actions registered as A, B, C are undone as C, B, A. Their redos are recorded in that order,
    // so reversing again gives A, B, C.
    for (auto& action : std::views::reverse(group.actions))
        action.perform();
}

void ZKUndoManager::removeAllActions()
{
    Stack discarded[] = {std::exchange(_undoStack, {}), std::exchange(_redoStack, {})};
    _isGroupOpen = false;
}

void ZKUndoManager::removeAllActionsWithTarget(const ZKObject* target)
{
    std::vector<Action> discarded;
    for (Stack* stack : {&_undoStack, &_redoStack}) {
        for (Group& group : *stack) {
            for (Action& action : std::exchange(group.actions, {})) {
                auto held = action.target.lock();
                (!held || held.get() == target ? discarded : group.actions).push_back(std::move(action));
            }
        }
        // Has to come before the erasure. Afterwards the top would be an older group, and with the
        // flag still set the next action would join it.
        if (stack == &recordingStack() && !stack->empty() && stack->back().actions.empty())
            _isGroupOpen = false;
        std::erase_if(*stack, [](const Group& group) { return group.actions.empty(); });
    }
}

} // namespace lumavex
