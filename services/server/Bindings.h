#pragma once

#include <lumavex/core/LVError.h>
#include <lumavex/protocol/PayloadArchive.h>
#include <lumavex/protocol/Selectors.h>
#include <services/server/Server.h>

namespace lumavex {

/// Gives the server its movies, with their tracks, media and data references.
void bindMovies(Server& server);

// Its parts, one for each source file.
void bindDataReferences(Dispatcher& on);
void bindOpeningAndSaving(Server& server);
void bindPlayback(Dispatcher& on);
void bindSoundAndPicture(Dispatcher& on);
void bindContents(Dispatcher& on);
void bindEditing(Dispatcher& on);
void bindTracks(Dispatcher& on);
void bindServerWide(Dispatcher& on);
void bindPanoramas(Dispatcher& on);
void bindAlternates(Dispatcher& on);
void bindTimeCode(Dispatcher& on);
void bindTrackGeometry(Dispatcher& on);
void bindMovieSettings(Dispatcher& on);
void bindTrackSettings(Dispatcher& on);

} // namespace lumavex
