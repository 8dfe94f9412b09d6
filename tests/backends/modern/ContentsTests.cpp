#include <lumavex/backends/modern/LVMovie_OxilMedia.h>
#include <lumavex/backends/modern/LVMovie_OxilMedia_OccasionalCaller.h>
#include <lumavex/backends/modern/LVTrack_OxilMedia.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVSubtitleAttributes.h>
#include <lumavex/core/VideoFormatNames.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVTrackHelper.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/container/BoxWriter.h>
#include <lumavex/platform/container/IndexedMedia.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <lumavex/platform/container/TimedText.h>
#include <tests/backends/modern/Playback.h>
#include <tests/support/TemporaryDirectory.h>

namespace lumavex::test {
namespace {

using testing::ElementsAre;

/// A test clip with changes that `ffmpeg` can't make.
std::shared_ptr<LVMovie> openChanged(const std::function<void(Composition&)>& change, const ClipRecipe& recipe = {})
{
    Composition composition = openMovie(ZKURL::fileURLWithPath(clip(recipe)))->composition;
    change(composition);
    TemporaryDirectory directory;
    EXPECT_TRUE(saveMovie(composition, directory.file("changed.mov")));
    return openForPlayback(directory.file("changed.mov"));
}

/// Each sample lasts a tenth of a second.
Track trackWithSamples(TLFormatDescription format, const std::vector<Data>& samples)
{
    std::vector<IndexedMedia::MemorySample> timed;
    timed.reserve(samples.size());
    for (const Data& sample : samples)
        timed.push_back({sample, 1});
    return Track::withMedia(
        IndexedMedia::inMemory(std::make_shared<TLFormatDescription>(std::move(format)), 10, timed));
}

Data boxWithText(std::string_view type, std::string_view text)
{
    BoxWriter writer;
    writer.box(type, [&] { writer.text(text); });
    return writer.take();
}

std::string textOf(const Dictionary& subtitle)
{
    return subtitle[LVMovieSubtitleNotificationAttributedStringParameter].description();
}

TEST(Tracks, DescribeTheirMedia)
{
    auto movie = openChanged([](Composition& composition) { composition.tracks[1].id = 256; },
        {.sampleRate = 44100, .channelCount = 1, .languages = {"fra"}});
    ASSERT_EQ(movie->tracks().size(), 2u);
    auto video = movie->trackByID(1);
    auto sound = movie->trackByID(256);
    EXPECT_THAT(movie->tracks(), ElementsAre(video, sound));
    EXPECT_FALSE(movie->trackByID(2));

    LVTrackHelper& picture = *video->trackHelper();
    EXPECT_EQ(
        picture.videoFormatString().value().substr(picture.videoFormatString()->find(',')), ", 160 × 96, Millions");
    EXPECT_EQ(picture.frameRate(), 30);
    EXPECT_EQ(picture.displayName(), "Video Track");
    EXPECT_FALSE(picture.isTimeCode() || picture.alternate() || picture.hasAudio());

    LVTrackHelper& tone = *sound->trackHelper();
    EXPECT_EQ(tone.formatSummary(), "AAC, 44100 Hz, Mono");
    EXPECT_EQ(tone.sampleRateString(), "44.1 kHz");
    // Kilohertz, with half a hertz added before dividing.
    EXPECT_FLOAT_EQ(tone.audioSampleRate(), 44.1005F);
    EXPECT_EQ(tone.audioChannelCount(), 1);
    EXPECT_EQ(tone.isoLanguageCode(), 0x66726120);
    EXPECT_EQ(tone.alternate(), sound);
    EXPECT_NEAR(movie->mediaHelper()->dataRate(), 8 * (picture.dataRate() + tone.dataRate()), 16);
}

TEST(Tracks, NameTheirDepth)
{
    const std::pair<int, std::string_view> names[] = {
        {1, "black and white"},
        {33, "black and white"},
        {8, "256"},
        {24, "millions"},
        {32, "millions with transparency"},
        {34, "4 grays"},
        {36, "16 grays"},
        {40, "256 grays"},
        {12, "unknown depth"},
        {0, "unknown depth"},
    };
    for (auto [depth, name] : names)
        EXPECT_EQ(nameOfDepth(depth), name) << depth;
}

TEST(Tracks, AMovieOfSoundHasItsSampleRateAsScale)
{
    auto movie
        = openChanged([](Composition& composition) { composition.tracks[0].isEnabled = false; }, {.sampleRate = 44100});
    EXPECT_EQ(movie->mediaHelper()->timeScale(), 44100);
}

TEST(Tracks, OneAlternateIsEnabledAtATime)
{
    auto movie = openForPlayback(clip({.container = "mkv", .languages = {"eng", "fra", "deu"}}));
    auto sounds = movie->tracksOfMediaType(LVMediaTypeSound);
    ASSERT_EQ(movie->alternatesForMediaType(LVMediaTypeSound).size(), 3u);
    EXPECT_EQ(sounds[2]->alternate(), sounds[0]);
    movie->selectAlternateGroupTrack(sounds[2]);
    EXPECT_FALSE(sounds[0]->isEnabled());
    EXPECT_EQ(movie->mediaHelper()->trackByIndexAndType(1, kTLMediaType_Audio, 5), sounds[2]);
}

TEST(Chapters, AreAnnouncedAsPlayPassesThem)
{
    auto movie = openForPlayback(clip({.frameCount = 30, .chapters = {"One", "Two", "Three"}}));
    auto& helper = *movie->mediaHelper();
    ASSERT_EQ(movie->chapterCount(), 3);
    EXPECT_EQ(movie->chapterIndexForTime(movie->startTimeOfChapter(1)), 1);
    EXPECT_EQ(movie->chapterIndexForTime(frames(9)), 0);
    EXPECT_EQ(movie->startTimeOfChapter(3), LVZeroTime);

    Heard changes(movie, LVMovieChapterDidChangeNotification);
    Heard jumps(movie, LVMovieTimeDidChangeNotification);
    helper.setCurrentChapterIndex(2);
    EXPECT_EQ(helper.currentChapterName(), "Two");
    ASSERT_TRUE(jumps.comesTo(1));
    drainRunLoop();
    EXPECT_TRUE(changes.empty());

    movie->setPlaybackRange(LVMakeTimeRange(frames(12), frames(16)));
    for (auto [rate, name] : {std::pair(1, "Three"), {-1, "Two"}}) {
        changes.clear();
        Heard ends(movie, LVMovieDidEndNotification);
        movie->setRate(float(rate) / 2);
        ASSERT_TRUE(changes.comesTo(1));
        EXPECT_EQ(helper.currentChapterName(), name);
        ASSERT_TRUE(ends.comesTo(1));
    }
}

TEST(Chapters, ChoosingAnotherChapterTrackAnnouncesItsNames)
{
    auto movie = openChanged(
        [](Composition& composition) {
            const Track& english = *chapterTracks(composition).front();
            std::vector<TimedText> french = textsOfTrack(english);
            ASSERT_EQ(french.size(), 3u);
            const char* names[] = {"Un", "Deux", "Trois"};
            for (std::size_t index = 0; index < french.size(); ++index)
                french[index].text = names[index];
            Track track = trackWithTexts(kTLMediaType_Text, std::move(french));
            track.isEnabled = false;
            TrackID id = composition.addTrack(std::move(track)).id;
            composition.track(composition.mainTrack(kTLMediaType_Video)->id)
                ->references.push_back({TrackReference::chapters, id});
        },
        {.frameCount = 30, .chapters = {"One", "Two", "Three"}});
    auto& helper = *movie->mediaHelper();
    ASSERT_EQ(helper.currentChapterName(), "One");
    auto texts = movie->tracksOfMediaType(LVMediaTypeText);
    ASSERT_EQ(texts.size(), 2u);

    Heard changes(movie, LVMovieChapterDidChangeNotification);
    helper.setChapterTrack(texts[1]);
    ASSERT_TRUE(changes.comesTo(1));
    EXPECT_EQ(helper.currentChapterName(), "Un");
    EXPECT_EQ(movie->chapterCount(), 3);
}

TEST(TimeObservers, WaitForATimebaseAndComplainIfNotInvalidated)
{
    auto player = OxilPlayer::create({ZKURL::fileURLWithPath(clip())});
    auto item = player->playbackItem();
    std::vector<double> firings;
    auto observer = LVMovie_OxilMedia_OccasionalCaller::initWithOxilPlaybackItem(
        item, {frames(500), frames(6)}, nullptr, [&] { firings.push_back(item->currentTime().seconds()); });
    drainRunLoop();
    ASSERT_EQ(item->load(), noErr);
    drainRunLoop();
    player->addToPlayQueue();
    player->setRate(0.25);
    ASSERT_TRUE(waitUntil([&] { return !firings.empty(); }));
    EXPECT_GT(firings[0], 0.19);

    std::string log;
    auto capture = captureLog([&](std::string_view line) { log = line; });
    observer = nullptr;
    EXPECT_TRUE(waitUntil([&] { return log.find("without first being invalidated") != std::string::npos; }));
}

TEST(Metadata, ComesInItsOwnFormatAndUnderCommonKeys)
{
    const std::pair<ClipRecipe, std::string_view> cases[] = {
        {{.container = "mp4"}, LVMetadataFormatMelorackMetadata},
        {{.container = "mov"}, LVMetadataFormatKestraneUserData},
        {{.container = "mp3", .videoCodec = "", .audioCodec = "libmp3lame"}, LVMetadataFormatID3Metadata},
    };
    for (auto [recipe, format] : cases) {
        recipe.options = {"-metadata", "title=Größe", "-metadata", "artist=Someone"};
        auto movie = openForPlayback(clip(recipe));
        EXPECT_THAT(movie->availableMetadataFormats(), testing::Contains(format));
        EXPECT_TRUE(std::ranges::count(movie->metadataForFormat(format), Value("Größe"), &LVMetadataItem::value))
            << format;
        EXPECT_TRUE(movie->metadataForFormat("other").empty());
        EXPECT_EQ(movie->attributeForKey(LVMovieDisplayNameAttribute), Value("Größe")) << format;
        auto artists
            = LVMetadataItem::metadataItemsFromArray(movie->commonMetadata(), "artist", LVMetadataKeySpaceCommon);
        ASSERT_EQ(artists.size(), 1u) << format;
        EXPECT_EQ(artists[0]->stringValue(), "Someone");
    }
}

TEST(Metadata, AnMP3FileHasEveryFrameOfItsTag)
{
    auto movie = openForPlayback(clip({.container = "mp3",
        .videoCodec = "",
        .audioCodec = "libmp3lame",
        .options = {"-metadata", "title=Song", "-metadata", "artist=Someone", "-metadata", "track=3/12", "-metadata",
            "TBPM=120", "-metadata", "mood=calm"}}));
    std::map<std::string, std::string> frames;
    for (const auto& item : movie->metadataForFormat(LVMetadataFormatID3Metadata))
        frames[item->key().stringValue()] = item->stringValue().value_or("");
    EXPECT_EQ(frames["TIT2"], "Song");
    EXPECT_EQ(frames["TPE1"], "Someone");
    EXPECT_EQ(frames["TRCK"], "3/12");
    EXPECT_EQ(frames["TBPM"], "120");
    // A frame of the user's goes by its own description.
    EXPECT_EQ(frames["mood"], "calm");
    EXPECT_EQ(movie->attributeForKey(LVMovieDisplayNameAttribute), Value("Song"));
}

TEST(Metadata, HoldsArtworkAndDates)
{
    auto movie = openChanged([](Composition& composition) {
        composition.metadata.tags = {{"covr", MetadataEntry::PNG, Data::copying("picture")},
            MetadataEntry::withText("©day", "2009-06-01T10:00:00Z")};
    });
    EXPECT_EQ(movie->mediaHelper()->albumArtworkAttributes()[LVMovieAlbumArtworkData], Value(Data::copying("picture")));
    EXPECT_EQ(movie->mediaHelper()->creationTime(), ZKDate::withComponents(2009, 6, 1, 10));
}

TEST(Subtitles, ArePostedOnceChosen)
{
    for (const char* container : {"mp4", "mkv"}) {
        auto movie = openForPlayback(clip({.container = container, .subtitles = {"First", "Second"}}));
        movie->setCurrentTime(frames(5));
        Heard subtitles(movie, LVMovieSubtitleDidChangeNotification);
        movie->selectAlternateGroupTrack(movie->tracksOfMediaType(LVMediaTypeSubtitle).at(0));
        ASSERT_TRUE(subtitles.comesTo(1));
        auto text = subtitles[0][LVMovieSubtitleNotificationAttributedStringParameter].object<ZKAttributedString>();
        EXPECT_EQ(text->string(), "First");
        EXPECT_EQ(text->attributesAtIndex(0)[kLVSubtitleAttributeTextColorKey]
                      .dictionaryValue()[kLVSubtitleAttributeColorRedComponentKey],
            Value(255));

        movie->setCurrentTime(frames(20));
        ASSERT_TRUE(waitUntil([&] { return subtitles.back().empty(); }));
        movie->play();
        EXPECT_TRUE(waitUntil([&] { return std::ranges::count(subtitles, "Second", textOf) == 1; }));
    }
}

TEST(Subtitles, ForcedOnesAndTheirEndsAreAlwaysPosted)
{
    auto movie = openChanged([](Composition& composition) {
        TLFormatDescription format = *plainTextFormat(kTLMediaType_Subtitle);
        std::vector<std::uint8_t> configuration(format.configuration.begin(), format.configuration.end());
        configuration[0] = OxilSubtitleSample::SomeSamplesAreForced >> 24;
        format.configuration = configuration;
        Data forced = TLBlockBuffer({sampleWithText("Forced"), boxWithText("frcd", "")}).contiguous();
        composition.addTrack(trackWithSamples(format, {sampleWithText("Plain"), forced, sampleWithText("Plain")}));
    });
    Heard subtitles(movie, LVMovieSubtitleDidChangeNotification);
    movie->play();
    ASSERT_TRUE(subtitles.comesTo(2));
    EXPECT_EQ(textOf(subtitles[0]), "Forced");
    auto text = subtitles[0][LVMovieSubtitleNotificationAttributedStringParameter].object<ZKAttributedString>();
    EXPECT_TRUE(text->attributesAtIndex(0)[kLVSubtitleAttributeForcedKey].boolValue());
    EXPECT_TRUE(subtitles[1].empty());
}

TEST(TimedTracks, PostCaptionCommandsAndMetadata)
{
    auto movie = openChanged([](Composition& composition) {
        composition.addTrack(trackWithSamples({kTLMediaType_ClosedCaption, fourCC("c608")},
            {boxWithText("cdat", "\x80\x80"), boxWithText("cdat", "\x94\x20"), boxWithText("cdat", "\x94\x2F")}));
        composition.addTrack(
            trackWithSamples({kTLMediaType_Metadata, fourCC("mett")}, {Data::copying("a"), Data::copying("b")}));
    });
    Heard captions(movie, LVMovieClosedCaptionDidChangeNotification);
    Heard metadata(movie, LVMovieTimedMetadataNotification);
    movie->selectAlternateGroupTrack(movie->tracksOfMediaType(LVMediaTypeClosedCaption).at(0));
    movie->play();

    auto commandOf = [](const Dictionary& caption) {
        return caption[LVMovieClosedCaptionNotificationCommandParameter].to<OxilCaptionCommand>();
    };
    ASSERT_TRUE(
        waitUntil([&] { return !captions.empty() && commandOf(captions.back()) == OxilCaptionCommand::EndOfCaption; }));
    EXPECT_EQ(commandOf(captions.end()[-2]), OxilCaptionCommand::ResumeCaptionLoading);
    ASSERT_TRUE(metadata.comesTo(1));
    EXPECT_THAT(metadata.back()[LVMovieTimedMetadataNotificationParameter].arrayValue(),
        ElementsAre(Value(Dictionary {{LVMovieTimedMetadataNotificationDataParameter, Data::copying("b")}})));
}

TEST(FrameImages, ComeInTheTypeAndSizeAskedFor)
{
    auto movie = openForPlayback(clip());
    auto pixelsAt = [&](LVTime time, Dictionary attributes = {}) {
        attributes.set(LVMovieFrameImageType, LVMovieFrameImageTypePXPixelBufferRef);
        return std::dynamic_pointer_cast<PXPixelBuffer>(movie->frameImageAtTime(time, attributes));
    };
    auto between = pixelsAt(LVMakeTime(41, 60));
    EXPECT_EQ(readBarCode(*between), 20);
    Dictionary time = between->attachment(kPXBufferMovieTimeKey).dictionaryValue();
    EXPECT_EQ(time[kPXBufferTimeValueKey].integerValue() * 30, time[kPXBufferTimeScaleKey].integerValue() * 20);
    EXPECT_EQ(readBarCode(*pixelsAt(movie->duration())), 59);
    EXPECT_EQ(readBarCode(*pixelsAt(frames(20), {{LVMovieFrameImagePreviousKeyframeOK, true}})), 15);
    EXPECT_EQ(pixelsAt(frames(1), {{LVMovieFrameImageSize, DWSize {80, 80}}})->encodedSize(), (DWSize {80, 48}));
    EXPECT_FALSE(pixelsAt(frames(-1)) || pixelsAt(frames(61)));

    for (int number : {7, 3})
        EXPECT_EQ(readBarCode(*pixelsAt(
                      frames(number), {{LVMovieFrameImageCloneMovie, true}, {LVMovieFrameImageSessionMode, true}})),
            number);
    EXPECT_TRUE(movie->frameImageAtTime(frames(1))->representationOfClass<ZKBitmapImageRep>());
    EXPECT_FALSE(
        movie->frameImageAtTime(frames(1), {{LVMovieFrameImageType, LVMovieFrameImageTypePXOpenGLTextureRef}}));

    ASSERT_TRUE(pixelsAt(frames(1), {{LVMovieFrameImageSessionMode, true}}));
    EXPECT_EQ(movie->currentTime(), LVZeroTime);
    EXPECT_TRUE(std::weak_ptr(std::exchange(movie, nullptr)).use_count() == 1);
}

TEST(Apertures, ChangeTheNaturalSize)
{
    auto movie = openForPlayback(clip({.options = {"-aspect", "320:96"}}));
    Heard changes(movie, LVMovieNaturalSizeDidChangeNotification);
    EXPECT_EQ(movie->naturalSize(), (DWSize {320, 96}));
    movie->setAttribute(LVMovieApertureModeEncodedPixels, LVMovieApertureModeAttribute);
    EXPECT_EQ(movie->naturalSize(), (DWSize {160, 96}));
    EXPECT_EQ(movie->frameImageAtTime(LVZeroTime)->size(), (DWSize {160, 96}));
    EXPECT_TRUE(changes.comesTo(1));
}

} // namespace

} // namespace lumavex::test
