/*
 * Checks what export options decide before any encoding: which presets are listed, which suit a
 * movie, which file types are recommended, and which tracks end up on which port. Most tests make
 * LVMutableExportOptions for a preset, attach a source, and then ask the options or look into
 * exportRef()->sources. The source must be attached first, because validation and recommended
 * types change with it. One test goes on to a session, to show that a source failure kept in the
 * options comes out when the export runs.
 */
#include <lumavex/lumavex.h>
#include <lumavex/platform/authoring/WPExport.h>
#include <lumavex/platform/base/TypeIdentifiers.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

namespace lumavex::test {
namespace {

// Opens a clip made from the recipe, or throws with the error's description. It runs the current
// run loop until the load state is no longer LVMovieLoadStateLoading, so callers can ask about
// tracks at once.
std::shared_ptr<LVMovie> movieOf(const ClipRecipe& recipe)
{
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithFile(clip(recipe), &error);
    if (!movie)
        throw std::runtime_error(error->description());
    ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
    return movie;
}

TEST(ExportOptions, ListsTheTenPublicPresetsWithNamesAndSummaries)
{
    const auto& all = LVExportOptions::allExportOptionsIdentifiers();
    EXPECT_EQ(all.size(), 10u);
    // A hidden preset is absent from the list, and asking for its name throws instead of giving a
    // fallback.
    for (std::string_view hidden : {LVExportOptionsOrvaneM4V1080pHD, LVExportOptionsQuilleryMasterEncoding,
             std::string_view("LVExportOptionsMPEG4ForDesktopOrWeb")}) {
        EXPECT_THAT(all, testing::Not(testing::Contains(hidden)));
        EXPECT_THROW((void)LVExportOptions::localizedNameForExportOptionsIdentifier(hidden), ZKException);
    }
    for (const std::string& identifier : all) {
        EXPECT_THAT(LVExportOptions::localizedNameForExportOptionsIdentifier(identifier),
            testing::Not(testing::StartsWith("lvExport")));
        EXPECT_THAT(LVExportOptions::exportOptionsWithIdentifier(identifier)->localizedExportOptionsSummary(),
            testing::Not(testing::StartsWith("lvExport")));
        EXPECT_TRUE(LVExportOptions::presetNameForIdentifier(identifier));
    }
    // Hidden isn't the same as unknown: this identifier still has a template, though no preset
    // name. An identifier that nobody knows gives nullopt and doesn't throw.
    EXPECT_EQ(LVExportOptions::templateNameForIdentifier("LVExportOptionsMPEG4ForDesktopOrWeb"), "TivrelExport");
    EXPECT_EQ(LVExportOptions::presetNameForIdentifier("LVExportOptionsMPEG4ForDesktopOrWeb"), std::nullopt);
    EXPECT_EQ(LVExportOptions::templateNameForIdentifier("nonsense"), std::nullopt);
}

TEST(ExportOptions, PresetsSuitAMovieByItsKindsOfTrack)
{
    EXPECT_EQ(LVExportOptions::exportOptionsIdentifiersCompatibleWithMovie(*movieOf({.videoCodec = ""})).size(), 10u);
    // This movie loses exactly one preset, the M4A one: ten less one leaves nine.
    auto picture = LVExportOptions::exportOptionsIdentifiersCompatibleWithMovie(*movieOf({.audioCodec = ""}));
    EXPECT_EQ(picture.size(), 9u);
    EXPECT_THAT(picture, testing::Not(testing::Contains(LVExportOptionsOrvaneM4A)));
}

TEST(ExportOptions, ASoundPresetWantsASourceWithSound)
{
    const std::string mpeg4 = typeIdentifierForFileType("m4v"), sound = typeIdentifierForFileType("m4a");
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsOrvaneM4A));
    // With no source attached, the types come from the preset alone, with the MPEG-4 type ahead of
    // the sound type. Order matters here, as ElementsAre compares it.
    EXPECT_THAT(*options->recommendedFileTypesForExportedFile(), testing::ElementsAre(mpeg4, sound));

    auto url = ZKURL::fileURLWithPath(clip({.audioCodec = ""}));
    std::shared_ptr<ZKError> error;
    // A track that isn't there attaches nothing, so it says nothing of the source.
    EXPECT_FALSE(options->setTrackSourceWithURL(url, "soun", 0, "AudioPort", {}, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(options->validateSourceForExportIdentifier());
    EXPECT_THAT(*options->recommendedFileTypesForExportedFile(), testing::ElementsAre(mpeg4, sound));

    // Once a picture is attached, the sound type is dropped from the list and the preset no longer
    // accepts the source.
    ASSERT_TRUE(options->setTrackSourceWithURL(url, "vide", 0, "VideoPort", {}, &error));
    EXPECT_THAT(*options->recommendedFileTypesForExportedFile(), testing::ElementsAre(mpeg4));
    // Asked without an error pointer first, then with one: the answer must be the same, and the
    // caller may leave the pointer out.
    EXPECT_FALSE(options->validateSourceForExportIdentifier());
    ASSERT_FALSE(options->validateSourceForExportIdentifier(&error));
    EXPECT_EQ(error->code(), LVErrorInvalidSourceForExport);

    auto soundOnly = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsOrvaneM4V480pSD));
    ASSERT_TRUE(soundOnly->setTrackSourceWithURL(
        ZKURL::fileURLWithPath(clip({.videoCodec = ""})), "soun", -1, "AudioPort", {}, &error));
    // Sound alone turns the order round, so the sound type comes first even for a picture preset.
    // Both kinds of copy must carry the sources along, or they would fall back to the order for no
    // source.
    EXPECT_THAT(*soundOnly->mutableCopy()->recommendedFileTypesForExportedFile(), testing::ElementsAre(sound, mpeg4));
    EXPECT_THAT(*soundOnly->copy()->recommendedFileTypesForExportedFile(), testing::ElementsAre(sound, mpeg4));
}

TEST(ExportOptions, AMovieSourceTakesTheEnabledAlternateOrElseAllOfThem)
{
    auto movie = movieOf({.languages = {"eng", "fra"}});
    // Makes new options at every call, so the second call sees the track's changed enabled state.
    // Each attached track is told as port and language, such as "AudioPort:eng".
    auto ports = [&] {
        auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsKestraneMovie480p));
        EXPECT_TRUE(options->setMovieSource(*movie));
        std::vector<std::string> attached;
        for (const auto& [port, source] : options->exportRef()->sources)
            for (const Track& track : source->movie.tracks)
                attached.push_back(port + ":" + track.language);
        return attached;
    };
    EXPECT_THAT(ports(), testing::UnorderedElementsAre("AudioPort:eng", "VideoPort:und"));
    // A media type that the movie lacks gives nullopt, not an empty list.
    EXPECT_EQ(LVMutableExportOptions::_lvdunmossMediaIndexesForMediaType("clcp", *movie), std::nullopt);

    // With no alternate enabled, no sound is dropped.
    movie->tracksOfMediaType("soun").at(0)->setEnabled(false);
    EXPECT_THAT(ports(), testing::UnorderedElementsAre("AudioPort:eng", "AudioPort:fra", "VideoPort:und"));
}

TEST(ExportOptions, AMovieSourceThatCantBeReadFailsTheExport)
{
    TemporaryDirectory folder;
    std::string path = folder.file("going.mp4");
    std::filesystem::copy(clip(), path);
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithAttributes(
        {{LVMovieFileNameAttribute, path}, {LVMovieOpenForPlaybackAttribute, true}}, &error);
    ASSERT_TRUE(movie);
    ZKRunLoop::currentRunLoop()->runUntil([&] { return movie->loadState() != LVMovieLoadStateLoading; });
    // The file goes after the movie has loaded, so opening succeeds and the failure first shows
    // when the options read the source.
    std::filesystem::remove(path);
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsKestraneMovie480p));
    EXPECT_FALSE(options->setMovieSource(*movie, &error));
    ASSERT_TRUE(error);
    // Pointers are compared, so the copy must hold the very same error object and not just an
    // equal one.
    EXPECT_EQ(options->mutableCopy()->sourceFailure(), error);

    auto session = LVExportSession::initWithOptions(options, ZKURL::fileURLWithPath(folder.file("out.mov")), &error);
    // The variable still held the error from setMovieSource, so null here shows that making the
    // session clears it. The kept failure is reported later, by waitUntilFinished.
    EXPECT_EQ(error, nullptr);
    session->run();
    EXPECT_FALSE(session->waitUntilFinished(&error));
    EXPECT_EQ(error->code(), LVErrorExportExecutionFailed);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ExportOptions, ATimeRangeOptionCutsTheSource)
{
    auto options = LVMutableExportOptions::initWithIdentifier(std::string(LVExportOptionsKestraneMovie480p));
    auto url = ZKURL::fileURLWithPath(clip({.frameCount = 90}));
    ASSERT_TRUE(options->setTrackSourceWithURL(url, "vide", 0, "VideoPort",
        {{LVExportSourceOptionSourceTimeRange, LVMakeTimeRange(LVZeroTime, LVIndefiniteTime)}}));
    ASSERT_TRUE(options->setTrackSourceWithURL(url, "soun", 0, "AudioPort",
        {{LVExportSourceOptionSourceTimeRange, LVMakeTimeRange(LVMakeTime(1, 1), LVMakeTime(1, 2))}}));
    const auto& sources = options->exportRef()->sources;
    ASSERT_EQ(sources.size(), 2u);
    // Sources keep the order in which they were attached, picture first. The indefinite range from
    // zero keeps the clip whole, 90 frames or 3 seconds; the sound's range starts at 1 second and
    // lasts 1/2.
    EXPECT_EQ(sources[0].second->movie.duration(), TLTimeMake(3, 1));
    EXPECT_EQ(sources[1].second->movie.duration(), TLTimeMake(1, 2));
}

} // namespace
} // namespace lumavex::test
