// Old MP3 sound: its packets are copied as they are into a temporary MP3 file, which is read back
// and written into the modern file without encoding it again.

#include <lumavex/Export/LVMovieModernizer.h>
#include <lumavex/Export/ModernizerTrace.h>
#include <lumavex/Export/ModernizerTrack.h>
#include <lumavex/Export/ModernizerUtilities.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKException.h>

#include <filesystem>

#include <unistd.h>

namespace lumavex {

// Works in two stages. The source's packets are first copied to a temporary MP3 by
// newMP3AssetInTmpDirectoryFromAudioTrack, and then that file's one track is joined to a reader of
// its own and to the modernizer's destination writer. The whole copy is made inside this call, so
// it can take long, and startup() later only starts the second reader. A null result means there
// is no track to run.
std::unique_ptr<LVMovieModernizerTrack> LVMovieModernizerLegacyMP3Track::initWithSourceAsset(
    const std::shared_ptr<SRURLAsset>& asset, const std::shared_ptr<SRAssetTrack>& track, LVMovieModernizer& modernizer,
    std::shared_ptr<ZKError>* cause)
{
    constexpr std::string_view function = "initWithSourceAsset";
    std::unique_ptr<LVMovieModernizerLegacyMP3Track> made(
        new LVMovieModernizerLegacyMP3Track(asset, track, modernizer));
    std::shared_ptr<ZKError> error;
    auto mp3 = made->newMP3AssetInTmpDirectoryFromAudioTrack(track, asset, modernizer, &error);
    if (!mp3) {
        // The URL is set only once the copy has been committed to its path, so an earlier failure
        // passes null here.
        deleteFileAtURL(made->_legacyMP3URL ? &*made->_legacyMP3URL : nullptr);
        return failWith(cause, error);
    }
    // The copy was made from a single track, and front() below needs at least one.
    if (mp3->tracks().size() != 1) {
        modernizerTracef(kModernizerTraceAlways, function, "There should only be one mp3 track here... there are:%lu\n",
            (unsigned long)mp3->tracks().size());
        return nullptr;
    }
    const auto& copied = mp3->tracks().front();
    made->_legacyMP3AssetReader = SRAssetReader::assetReaderWithAsset(mp3, &error);
    if (!made->_legacyMP3AssetReader) {
        // The track is still made; its start then fails.
        modernizerTracef(kModernizerTraceAlways, function,
            "Error creating legacy asset reader for MP3extraction track.  error:%@",
            error ? error->localizedDescription() : std::string());
        return made;
    }
    // The two calls report trouble by throwing, unlike the error pointers used above. The
    // exception is turned into a null result here.
    try {
        // It is the copied track that is read, since this reader was opened on the temporary asset
        // and not on the source.
        made->addTrackToSourceReader(copied, *made->_legacyMP3AssetReader, std::nullopt);
        // The source track gives the language, the layer and the leading gap.
        made->addTrackToDestinationWriter(copied, modernizer, std::nullopt, track);
    } catch (const ZKException& exception) {
        modernizerTracef(kModernizerTraceAlways, function,
            "Could not create a LVMovieModernizerLegacyMP3Track track for track %@ of type:%@ Caught exception %@\n",
            std::to_string(track->trackID()), track->mediaType(),
            std::string(exception.name()) + ": " + std::string(exception.reason()));
        return nullptr;
    }
    return made;
}

LVMovieModernizerLegacyMP3Track::~LVMovieModernizerLegacyMP3Track() = default;

bool LVMovieModernizerLegacyMP3Track::startup()
{
    // A track that was made without a reader fails here.
    return _legacyMP3AssetReader && _legacyMP3AssetReader->startReading();
}

// Judges the reader of the temporary file. The reader of the source was used up while the copy was
// being made.
bool LVMovieModernizerLegacyMP3Track::cleanup() { return readerCompleted(_legacyMP3AssetReader.get()); }

// Returns true only when the run was cancelled. False covers the end of the packets, a reader that
// has stopped and a failed write alike, so the caller must look at the failure and then at the
// reader's status to tell them apart.
bool LVMovieModernizerLegacyMP3Track::copyPacketsToFile(SRAssetReader& reader, SRAssetReaderTrackOutput& output,
    int file, const std::string& path, const std::shared_ptr<ZKProgress>& copied, std::shared_ptr<ZKError>* failure)
{
    // The first is the file position for the next piece, the second the highest progress count
    // reported so far.
    std::uint64_t written = 0;
    std::int64_t shown = 0;
    while (!_trackProgress->isCancelled()) {
        if (reader.status() > SRAssetReaderStatusReading)
            return false;
        // At the end the reader's status has moved on, which the caller judges.
        auto buffer = output.copyNextSampleBuffer();
        if (!buffer)
            return false;
        // Progress is counted in hundredths of a second, so a buffer at 2.5 seconds reports 250.
        // Only a higher count is reported, which keeps the progress from going backwards. A buffer
        // without a numeric time moves no progress, but its data is still written.
        if (buffer->presentationTime.isNumeric()) {
            if (auto count = std::int64_t(buffer->presentationTime.seconds() * 100); count > shown)
                callSetCompleteUnitCountOnMainThread(copied, shown = count);
        }
        bool hasFailedWriting = false;
        // A buffer's data may lie in several blocks, which have to follow each other without a
        // gap. From position 1000, blocks of 400 and 100 bytes go to 1000 and 1400, and the next
        // buffer starts at 1500.
        for (const Data& piece : buffer->data.blocks()) {
            hasFailedWriting |= !writeFully(file, piece.bytes(), written);
            written += piece.size();
        }
        if (hasFailedWriting) {
            *failure = ZKError::errorWithErrno(errno, path);
            reader.cancelReading();
            return false;
        }
    }
    return true;
}

// Copies the track's packets, commits the file to its path and opens it as an asset. Null is
// returned on failure and on cancellation, and the error is not filled in for each of these: a
// cancelled run leaves it as it was.
std::shared_ptr<SRURLAsset> LVMovieModernizerLegacyMP3Track::newMP3AssetInTmpDirectoryFromAudioTrack(
    const std::shared_ptr<SRAssetTrack>& track, const std::shared_ptr<SRURLAsset>& asset, LVMovieModernizer& modernizer,
    std::shared_ptr<ZKError>* error)
{
    constexpr std::string_view function = "newMP3AssetInTmpDirectoryFromAudioTrack";
    std::shared_ptr<ZKError> failure;
    auto reader = SRAssetReader::assetReaderWithAsset(asset, &failure);
    if (!reader) {
        modernizerTracef(kModernizerTraceAlways, function, "Asset Reader could not be allocated error %@\n",
            failure ? failure->localizedDescription() : std::string());
        return nullptr;
    }
    // No settings: the packets come out as they are stored.
    auto output = SRAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(track, std::nullopt);
    if (!output) {
        modernizerTrace(kModernizerTraceAlways, function, "Asset Reader Track Output could not be allocated\n");
        return nullptr;
    }
    // The output has to be added before reading starts. From then on, an exit that skips the copy
    // cancels the reader first.
    reader->addOutput(output);
    reader->startReading();

    auto temporary = ZKTemporaryDirectory();
    if (!temporary) {
        modernizerTrace(kModernizerTraceAlways, function,
            "ZKTemporaryDirectory returned nil in newMP3AssetInTmpDirectoryFromAudioTrack\n");
        reader->cancelReading();
        return nullptr;
    }
    std::string name = std::filesystem::path(asset->URL().path()).stem().string();
    std::string path = LVMovieModernizer::newUniqueLegacyFilePath(name, "mp3", *temporary);
    modernizerTracef(kModernizerTraceProgress, function, "Modernize temporary MP3 file created at %@", path);

    std::shared_ptr<SRURLAsset> result;
    // The copy is this track's share of the run's conversions, as an authoring session is for others.
    const auto units = std::max<std::int64_t>(_trackProgress->totalUnitCount(), 1);
    std::shared_ptr<ZKProgress> copied;
    {
        // A progress created while another is current becomes its child and takes up the one
        // pending unit. The inner scope ends this before the copying starts, so nothing made later
        // is attached by accident. Without a transcoding progress, the new one stands alone.
        const auto& transcoding = modernizer.transcodeProgress();
        auto current = transcoding ? transcoding->becomeCurrentWithPendingUnitCount(1) : Subscription();
        copied = ZKProgress::progressWithTotalUnitCount(units);
    }
    // The copy is the user's sound, so only the user may read it; it has no name until it is whole,
    // and loses it again as soon as it is opened, so that a killed run leaves nothing of it.
    auto file = ReplacingFile::create(path, &failure, true);
    if (file) {
        // Listed before any packet is copied, so that each later way out is covered.
        modernizer.addFileToDeleteArray(path);
        const bool wasCancelled = copyPacketsToFile(*reader, *output, file->descriptor(), path, copied, &failure);
        // Filled up whatever the outcome, so the share doesn't stay partly done.
        callSetCompleteUnitCountOnMainThread(copied, units);
        const bool hasFailedWriting = failure != nullptr;
        if (wasCancelled)
            modernizerTrace(kModernizerTraceProgress, function, "Cancelled during writing of tmp mp3 legacy track\n");
        // Asked again because the run may be cancelled after the loop's last check. Cancelling
        // comes before a write failure, so no error is reported then, and the file isn't
        // committed.
        if (_trackProgress->isCancelled()) {
            if (!wasCancelled)
                modernizerTrace(
                    kModernizerTraceProgress, function, "Cancelled after finished writing of tmp mp3 legacy track\n");
        } else if (hasFailedWriting) {
            modernizerTracef(
                kModernizerTraceAlways, function, "SRAssetReaderStatusFailed %@\n", failure->localizedDescription());
            failWith(error, failure);
        } else if (reader->status() == SRAssetReaderStatusCompleted && !file->commit(&failure)) {
            modernizerTracef(kModernizerTraceAlways, function, "Could not write the temporary MP3 file %@: %@\n", path,
                failure->localizedDescription());
            failWith(error, failure);
        } else if (reader->status() == SRAssetReaderStatusCompleted) {
            // Reached only when commit() in the condition above has succeeded, so the path now
            // names a complete file. A reader that stopped early never gets that far.
            _legacyMP3URL = ZKURL::fileURLWithPath(path);
            result = openTakingTheNameAway(*_legacyMP3URL, {{SRURLAssetPreferPreciseDurationAndTimingKey, true}});
            if (!result || result->tracks().empty()) {
                modernizerTracef(kModernizerTraceAlways, function, "copied legacy mp3 asset not available %@", path);
                result = nullptr;
            }
        } else if (reader->status() >= SRAssetReaderStatusFailed) {
            if (auto readError = reader->error()) {
                failWith(error, readError);
                modernizerTracef(kModernizerTraceAlways, function, "SRAssetReaderStatusFailed %@\n",
                    readError->localizedDescription());
            }
        } else
            modernizerTrace(kModernizerTraceAlways, function, "unreachable state");
    } else {
        modernizerTracef(kModernizerTraceAlways, function, "Could not create the temporary MP3 file %@: %@\n", path,
            failure->localizedDescription());
        // The reader was started before the file was created, so it has to be stopped here.
        reader->cancelReading();
        failWith(error, failure);
    }
    file.reset();
    // Nothing of a copy that failed or was cancelled stays behind, though the delete list has it too.
    if (!result)
        unlink(path.c_str());
    return result;
}

} // namespace lumavex
