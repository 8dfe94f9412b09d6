/*
 * Carries out the view's menu and key commands by passing them to the movie it holds, and decides
 * which of them the user interface may offer. Transport, selection and zoom commands do nothing
 * without a movie and ignore their sender. Editing commands meet in doEditOperation, which runs
 * the edit on the movie's engine and registers an undo record that later comes back through
 * restoreMovieEditState. The validation methods answer by action name from the movie's present
 * state.
 */
#include <lumavex/view/LVMovieView.h>

#include <lumavex/backends/legacy/LVMovieUndoOperation.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/platform/ui/ZKMenuItem.h>
#include <lumavex/view/LVMovieViewObservations.h>

namespace lumavex {

// Takes a pointer to an LVMovie method without arguments or result, so a simple command needs no
// null test of its own. Commands that pass a value or read the movie first, such as toggleLoops,
// test _movie themselves.
void LVMovieView::withMovie(void (LVMovie::*operation)())
{
    if (_movie)
        (*_movie.*operation)();
}

void LVMovieView::play(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::play); }

void LVMovieView::playBackward(const std::shared_ptr<ZKObject>&)
{
    if (_movie)
        _movie->setRate(-1);
}

void LVMovieView::pause(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::stop); }

void LVMovieView::gotoBeginning(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::gotoBeginning); }

void LVMovieView::gotoEnd(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::gotoEnd); }

void LVMovieView::gotoNextSelectionPoint(const std::shared_ptr<ZKObject>&)
{
    withMovie(&LVMovie::gotoNextSelectionPoint);
}

void LVMovieView::gotoPreviousSelectionPoint(const std::shared_ptr<ZKObject>&)
{
    withMovie(&LVMovie::gotoPreviousSelectionPoint);
}

void LVMovieView::gotoPosterFrame(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::gotoPosterTime); }

void LVMovieView::stepForward(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::stepForward); }

void LVMovieView::stepBackward(const std::shared_ptr<ZKObject>&) { withMovie(&LVMovie::stepBackward); }

void LVMovieView::toggleLoops(const std::shared_ptr<ZKObject>&)
{
    if (_movie)
        _movie->setLoops(!_movie->loops());
}

void LVMovieView::zoomIn(const std::shared_ptr<ZKObject>&)
{
    if (_movie && _movie->isFlashMovie())
        _movie->setZoom(50);
}

void LVMovieView::zoomOut(const std::shared_ptr<ZKObject>&)
{
    if (_movie && _movie->isFlashMovie())
        _movie->setZoom(200);
}

void LVMovieView::showAll(const std::shared_ptr<ZKObject>&)
{
    if (_movie && _movie->isFlashMovie())
        _movie->setZoom(0);
}

void LVMovieView::selectAll(const std::shared_ptr<ZKObject>&)
{
    if (_movie)
        _movie->setSelection(LVMakeTimeRange(LVZeroTime, _movie->duration()));
}

// Deselects by setting a range of no length at the current time, so nothing stays selected and the
// selection sits where the movie stands.
void LVMovieView::selectNone(const std::shared_ptr<ZKObject>&)
{
    if (_movie)
        _movie->setSelection(LVMakeTimeRange(_movie->currentTime(), LVZeroTime));
}

void LVMovieView::doEditOperation(Tetrakind command)
{
    // Undo returns before the editable test, so it never throws here; undoing runs through the
    // registered record instead.
    if (command == LVEditCommandUndo)
        return;
    // The test covers copy too: a view that is not editable throws for it as for a cut.
    if (!isEditable())
        throw ZKException(LVMovieUneditableException, {});
    std::shared_ptr<LVMovieUndoOperation> record;
    // A copy gets no record. For the others the record is made before the command runs, but
    // registered only after it succeeded.
    if (command != LVEditCommandCopy) {
        record = LVMovieUndoOperation::initWithMovieView(
            shared(this),
            [](ZKResponder& view, const std::shared_ptr<LVMovieUndoOperation>& undone) {
                // The record was made with this view, so the responder handed back is an
                // LVMovieView and the cast holds.
                static_cast<LVMovieView&>(view).restoreMovieEditState(undone);
            },
            command);
    }
    // A drop pastes what was dropped; only its undo name says drop.
    const Tetrakind sent = command == fourCC("drop") ? Tetrakind(LVEditCommandPaste) : command;
    auto* engine = engineOf(*_movie);
    // A movie without an engine ends in the same exception as a command the engine refused, with
    // errUnsupported as its code.
    const Errstat result = engine ? Errstat(engine->_executeCommand(sent)) : errUnsupported;
    if (result != noErr)
        throw LVMovieEditException(result);
    // canUndo is asked after the edit, since it is the finished edit that must be undoable.
    if (record && _movie->canUndo())
        record->registerUndoOperation();
    setNeedsDisplay();
}

// Registers the same record again once its edit is undone, which leaves a step for taking the undo
// back.
void LVMovieView::restoreMovieEditState(const std::shared_ptr<LVMovieUndoOperation>& record)
{
    record->undoEdit();
    record->registerUndoOperation();
    setNeedsDisplay();
}

bool LVMovieView::validateMenuItem(ZKMenuItem& item)
{
    if (item.action() == "toggleLoops:")
        item.setState(_movie && _movie->loops());
    return ZKUserInterfaceValidations::validateMenuItem(item);
}

// The first two tests come before the null test because they can answer without a movie;
// everything after it dereferences the movie freely.
bool LVMovieView::validateUserInterfaceItem(const ZKValidatedUserInterfaceItem& item)
{
    const std::string action = item.action();
    const LVMovie* movie = _movie.get();
    // Compares whole action names, colon included: "play:" matches, "play" would not.
    const auto is = [&](std::initializer_list<std::string_view> actions) {
        return std::ranges::find(actions, action) != actions.end();
    };
    if (is({"selectAll:", "selectNone:"}))
        return isEditable();
    if (is({"gotoPosterFrame:"}))
        return movie && movie->attributeForKey(LVMovieHasVideoAttribute).boolValue();
    if (!movie)
        return false;
    if (is({"play:"}))
        return !movie->isPlaying();
    if (is({"pause:"}))
        return movie->isPlaying();
    if (is({"gotoBeginning:", "gotoEnd:"}))
        return true;
    if (is({"gotoNextSelectionPoint:", "gotoPreviousSelectionPoint:", "copy:"}))
        return movie->canCopy();
    if (is({"stepForward:", "stepBackward:"}))
        return movie->isSteppable();
    if (is({"undo:"}))
        return movie->canUndo();
    if (is({"cut:", "delete:", "trim:"}))
        return movie->canCut();
    if (is({"paste:", "add:", "addScaled:", "replace:"}))
        return movie->canPaste();
    if (is({"zoomIn:", "zoomOut:"}))
        return movie->isFlashMovie() || movie->isVRMovie();
    if (is({"showAll:", "toggleLoops:"}))
        return movie->isFlashMovie();
    // An action not listed above is refused, so a new command needs its own test here before this
    // can return true for it.
    return false;
}

} // namespace lumavex
