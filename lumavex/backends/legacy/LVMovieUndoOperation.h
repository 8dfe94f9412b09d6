#pragma once

#include <lumavex/platform/base/FourCharCode.h>
#include <lumavex/platform/base/Subscription.h>
#include <lumavex/platform/ui/ZKResponder.h>
#include <lumavex/protocol/WireTypes.h>

namespace lumavex {

class LVMovie;

/// Makes one edit of a movie view undoable. It saves the movie's state in LumavexServer before the edit;
/// undoing swaps that state with the movie's current one, so the same record then redoes. It keeps the server
/// in use while it lives, and gives the saved state back when it goes. For the main thread.
///
/// The view, whose key "movie" names the movie, is held weakly: once it is gone, the record's actions do nothing.
class LVMovieUndoOperation final : public ZKObject {
public:
    /// What the undo manager calls on the view with the record: it calls `undoEdit`, then registers again.
    using Restore = std::function<void(ZKResponder& view, const std::shared_ptr<LVMovieUndoOperation>& record)>;

    /// Saves the state of the view's movie now; without a movie, there is nothing to restore.
    [[nodiscard]] static std::shared_ptr<LVMovieUndoOperation> initWithMovieView(
        const std::shared_ptr<ZKResponder>& view, Restore restore, Tetrakind operation);
    LVMovieUndoOperation(const std::shared_ptr<ZKResponder>& view, Restore restore, Tetrakind operation);
    ~LVMovieUndoOperation() override;

    /// Registers the record with the view's undo manager, named for its edit. A record for "undo" never registers.
    void registerUndoOperation();
    /// Puts the saved state into the movie, and keeps the state that it replaced.
    void undoEdit();

    [[nodiscard]] Tetrakind operation() const { return _op; }
    /// 0 when there is none.
    [[nodiscard]] wire::Proxy editStateProxy() const { return _editStateProxy; }

private:
    [[nodiscard]] std::shared_ptr<LVMovie> movie() const;

    const Subscription _serverUse;
    const std::weak_ptr<ZKResponder> _target;
    const Restore _selector;
    const Tetrakind _op;
    wire::Proxy _editStateProxy = 0;
};

/// The key of an edit's name in the string table, or nothing for an unknown edit.
[[nodiscard]] std::optional<std::string_view> LVMovieUndoActionNameKey(Tetrakind operation);

} // namespace lumavex
