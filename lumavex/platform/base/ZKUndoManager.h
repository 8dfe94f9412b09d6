#pragma once

#include <lumavex/platform/base/ZKObject.h>

namespace lumavex {

/// Undo and redo stacks, for one thread. An action that runs during an undo registers its redo.
///
/// Actions that are registered in one pass of the run loop are undone together, unless
/// `setGroupsByEvent` turns that off.
class ZKUndoManager final : public ZKObject {
public:
    /// The target is held weakly, and the action does nothing once it is gone.
    template <class T, class Action>
    void registerUndoWithTarget(const std::shared_ptr<T>& target, Action action)
    {
        add({target, weakly(target.get(), std::move(action))});
    }
    /// Names the latest group for the Undo and Redo menu items.
    void setActionName(std::string_view name);

    void setGroupsByEvent(bool groupsByEvent) { _groupsByEvent = groupsByEvent; }

    [[nodiscard]] bool canUndo() const { return !_undoStack.empty(); }
    [[nodiscard]] bool canRedo() const { return !_redoStack.empty(); }
    [[nodiscard]] bool isUndoing() const { return _replaying == &_undoStack; }
    [[nodiscard]] std::string undoActionName() const { return canUndo() ? _undoStack.back().name : ""; }
    [[nodiscard]] std::string redoActionName() const { return canRedo() ? _redoStack.back().name : ""; }
    void undo() { replay(_undoStack); }
    void redo() { replay(_redoStack); }

    void removeAllActions();
    /// Also removes the actions of targets that are gone, so a target's destructor may call it.
    void removeAllActionsWithTarget(const ZKObject* target);

private:
    struct Action {
        std::weak_ptr<const ZKObject> target;
        std::function<void()> perform;
    };
    struct Group {
        std::string name;
        std::vector<Action> actions;
    };
    using Stack = std::vector<Group>;

    [[nodiscard]] Stack& recordingStack() { return isUndoing() ? _redoStack : _undoStack; }
    void add(Action action);
    void replay(Stack& stack);
    void closeGroup();

    Stack _undoStack;
    Stack _redoStack;
    const Stack* _replaying = nullptr;
    /// Whether the top of the recording stack takes more actions.
    bool _isGroupOpen = false;
    bool _groupsByEvent = true;
    std::string _nextName;
};

} // namespace lumavex
