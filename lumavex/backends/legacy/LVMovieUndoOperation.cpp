/*
 * Saves a movie's edit state in the server, swaps it back in on undo, and names the edit for the
 * undo manager. The constructor takes the state at once, so the record has to be made before the
 * edit is done; registerUndoOperation then lets the undo manager reach it. The view is looked up
 * afresh on each use, and its movie is read from it.
 */
#include <lumavex/backends/legacy/LVMovieUndoOperation.h>

#include <lumavex/backends/legacy/ServerCalls.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/base/ZKUndoManager.h>

namespace lumavex {

std::optional<std::string_view> LVMovieUndoActionNameKey(Tetrakind operation)
{
    // For example, "cut_" gives lvMovieViewEditCut, while "undo" isn't listed and gives nothing.
    static constexpr std::pair<Tetrakind, std::string_view> names[] {
        {fourCC("add_"), "lvMovieViewEditAdd"},
        {fourCC("adsc"), "lvMovieViewEditAddScaled"},
        {fourCC("cut_"), "lvMovieViewEditCut"},
        {fourCC("delt"), "lvMovieViewEditDelete"},
        {fourCC("drop"), "lvMovieViewEditDrop"},
        {fourCC("pste"), "lvMovieViewEditPaste"},
        {fourCC("rplc"), "lvMovieViewEditReplace"},
        {fourCC("trim"), "lvMovieViewEditTrim"},
    };
    for (auto [code, key] : names) {
        if (code == operation)
            return key;
    }
    return std::nullopt;
}

std::shared_ptr<LVMovieUndoOperation> LVMovieUndoOperation::initWithMovieView(
    const std::shared_ptr<ZKResponder>& view, Restore restore, Tetrakind operation)
{
    return std::make_shared<LVMovieUndoOperation>(view, std::move(restore), operation);
}

LVMovieUndoOperation::LVMovieUndoOperation(
    const std::shared_ptr<ZKResponder>& view, Restore restore, Tetrakind operation)
    : _serverUse(LumavexServerController::sharedServerController().startUsingServer())
    , _target(view)
    , _selector(std::move(restore))
    , _op(operation)
{
    // Needs the members to be set, since movie() reads _target. Without a movie the state stays 0,
    // which the destructor takes as nothing to destroy.
    if (const auto edited = movie()) {
        auto [status, state] = callServerForStatus(routine::createMovieEditState, edited->proxy());
        _editStateProxy = status == noErr ? state : 0;
    }
}

LVMovieUndoOperation::~LVMovieUndoOperation()
{
    if (_editStateProxy != 0)
        // Nothing is left to undo on a server that has gone, the one way in which this fails.
        std::ignore = callServer(routine::destroyMovieEditState, _editStateProxy);
}

std::shared_ptr<LVMovie> LVMovieUndoOperation::movie() const
{
    const auto view = _target.lock();
    return view ? view->valueForKey("movie").object<LVMovie>() : nullptr;
}

void LVMovieUndoOperation::registerUndoOperation()
{
    const auto view = _target.lock();
    const auto undoManager = view ? view->undoManager() : nullptr;
    if (!undoManager || _op == fourCC("undo"))
        return;
    // The closure shares ownership of the record, so the saved state lasts as long as the undo
    // manager holds the closure.
    undoManager->registerUndoWithTarget(view, [record = shared(this)](ZKResponder& target) {
        if (record->_selector)
            record->_selector(target, record);
    });
    const auto key = LVMovieUndoActionNameKey(_op);
    // An edit that isn't in the table gets an empty name.
    undoManager->setActionName(key ? LVLocalizedStringFromKey(*key) : std::string());
}

void LVMovieUndoOperation::undoEdit()
{
    // With state A saved and the movie at B, the swap puts A into the movie and keeps B, so the
    // next call brings B back. If the swap fails, 0 is kept.
    if (const auto edited = movie()) {
        auto [status, replaced] = callServerForStatus(routine::swapMovieEditStates, edited->proxy(), _editStateProxy);
        _editStateProxy = status == noErr ? replaced : 0;
    }
}

} // namespace lumavex
