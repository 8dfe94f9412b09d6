#pragma once

#include <lumavex/Export/ModernizerPolicy.h>

#include <lumavex/platform/base/ZKError.h>
#include <lumavex/platform/base/ZKProgress.h>

namespace lumavex {

/// What the tracks of a run ask of the run.
class ModernizerRun {
public:
    virtual ~ModernizerRun() = default;
    /// The video format that the run encodes into.
    [[nodiscard]] virtual std::string_view internalOutputFormat() const = 0;
    [[nodiscard]] virtual bool isCancelled() const = 0;
    /// The parent of each track's progress, one unit a track.
    [[nodiscard]] virtual std::shared_ptr<ZKProgress> writeOutAssetProgress() const = 0;
    /// `media` encoded by the authoring service with the interim preset `preset`, in a file that
    /// the run removes when it ends, and what to add to its times to find the same moment. Nothing
    /// on failure; the error is null when the run was cancelled.
    [[nodiscard]] virtual std::optional<std::pair<MediaRef, TLTime>> encodedMedia(
        const MediaRef& media, std::string_view preset, std::shared_ptr<ZKError>* error)
        = 0;
};

/// Carries one source track through a run into the modern file. The subclasses decide where its
/// samples come from: the source itself, or an interim file encoded from it.
class LVMovieModernizerTrack {
public:
    /// The track object for the track's process, or null with the error for it.
    [[nodiscard]] static std::unique_ptr<LVMovieModernizerTrack> make(
        std::string_view process, const Track& source, ModernizerRun& run, std::shared_ptr<ZKError>* error);
    virtual ~LVMovieModernizerTrack() = default;

    [[nodiscard]] TrackID sourceID() const { return _sourceTrack.id; }
    [[nodiscard]] Tetrakind sourceMediaType() const { return _sourceTrack.type(); }

    /// Makes the samples that the modern file will hold. False on failure, with an error unless
    /// the run was cancelled.
    virtual bool startup(std::shared_ptr<ZKError>* error) = 0;
    /// The track as the modern file gets it, once it has started: its edits, gaps, language,
    /// layer, groups and references are the source's.
    [[nodiscard]] const Track& destinationTrack() const { return _destination; }
    /// Marks the track as written.
    void cleanup();

    LVMovieModernizerTrack(const Track& source, ModernizerRun& run);

protected:
    /// Gives the destination the media of an interim file in place of each of the source's media,
    /// keeping the edits, so that gaps and cuts stay where they were.
    bool reencode(std::string_view preset, std::shared_ptr<ZKError>* error);
    /// The interim preset for video in the run's format.
    [[nodiscard]] std::string_view videoPreset() const;

    ModernizerRun& _modernizer;
    Track _sourceTrack;
    Track _destination;
    std::shared_ptr<ZKProgress> _trackProgress;
};

/// A track that the modern engine plays: its samples are copied as they are.
class LVMovieModernizerPassthroughTrack : public LVMovieModernizerTrack {
public:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;
    bool startup(std::shared_ptr<ZKError>* error) override;
};

/// Sound that the modern engine decodes but doesn't keep: decoded and encoded as AAC, or kept as
/// linear PCM in the editing formats.
class LVMovieModernizerLegacyLVTrackPassthrough : public LVMovieModernizerTrack {
public:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;
    bool startup(std::shared_ptr<ZKError>* error) override;
};

/// A picture or sound track of an old codec, converted by the authoring service. Sound becomes
/// AAC, or linear PCM in the 422 editing format; other kinds of track can't be converted.
class LVMovieModernizerLegacyLVTrack : public LVMovieModernizerTrack {
public:
    using LVMovieModernizerTrack::LVMovieModernizerTrack;
    bool startup(std::shared_ptr<ZKError>* error) override;
    /// The authoring port for the media type; empty for anything but picture and sound.
    [[nodiscard]] static std::string_view tlaPortNameFromMediaType(Tetrakind mediaType);
};

} // namespace lumavex
