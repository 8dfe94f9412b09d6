#pragma once

#include <lumavex/backends/legacy/protocol/WireTypes.h>

namespace lumavex {

/// The properties that travel through the typed calls. Codes are numbered apart for each type, and
/// a getter shares its code with its setter. They are a movie's, unless the row names other objects;
/// the server itself is proxy 0.
namespace selector {

using namespace wire;

inline constexpr BoolSelector isIdling {0};
inline constexpr BoolSelector muted {1}; // track, movie
inline constexpr BoolSelector canUpdateMovieFile {2};
inline constexpr BoolSelector hasChapters {3};
inline constexpr BoolSelector draggable {4};
inline constexpr BoolSelector editable {5};
inline constexpr BoolSelector enabled {6}; // hotspot, track
inline constexpr BoolSelector idleTimer {12}; // server
inline constexpr BoolSelector isPlaying {13};
inline constexpr BoolSelector hasAudio {14}; // track, movie
inline constexpr BoolSelector hasDuration {15};
inline constexpr BoolSelector hasVideo {16};
inline constexpr BoolSelector isActive {17};
inline constexpr BoolSelector isInteractive {18};
inline constexpr BoolSelector isLinear {19};
inline constexpr BoolSelector isMIAM {20};
inline constexpr BoolSelector isVRMovie {23};
inline constexpr BoolSelector rateChangePreservesPitch {27};
inline constexpr BoolSelector originalDontInteractFlag {28};
inline constexpr BoolSelector originalDontResolveDataRefsFlag {29};
inline constexpr BoolSelector originalDontAskUnresolvedDataRefsFlag {30};
inline constexpr BoolSelector saveable {31};
inline constexpr BoolSelector isFlashMovie {36};
inline constexpr BoolSelector canCut {37};
inline constexpr BoolSelector canCopy {38};
inline constexpr BoolSelector canPaste {39};
inline constexpr BoolSelector canUndo {40};
inline constexpr BoolSelector loops {41};
inline constexpr BoolSelector loopsBackAndForth {42};
inline constexpr BoolSelector isSteppable {43};
inline constexpr BoolSelector activeAndVisible {44};
inline constexpr BoolSelector controllerVisible {46}; // view
inline constexpr BoolSelector originalPreventExternalURLLinksFlag {47};
inline constexpr BoolSelector hasWiredActions {48}; // track, movie
inline constexpr BoolSelector hotspotsVisible {49};
inline constexpr BoolSelector hasEqualizer {50};
inline constexpr BoolSelector hasFrameRate {51};
inline constexpr BoolSelector autoCloseWhenDone {52};
inline constexpr BoolSelector autoQuitWhenDone {53};
inline constexpr BoolSelector isChanged {54};
inline constexpr BoolSelector isLoopable {55};
inline constexpr BoolSelector isMPEG {56};
inline constexpr BoolSelector hasMorivaComposer {57};
inline constexpr BoolSelector isStreaming {58};
inline constexpr BoolSelector playsAllFrames {59};
inline constexpr BoolSelector playsSelectionOnly {60};
inline constexpr BoolSelector originalKeepInactiveFlag {61};
inline constexpr BoolSelector frequentTimer {63}; // server
inline constexpr BoolSelector hasSkin {64};
inline constexpr BoolSelector allowDynamicResize {65};
inline constexpr BoolSelector idlingEnabled {66}; // server
inline constexpr BoolSelector isIdlingEnabledForNonLumavexMovies {67}; // server
inline constexpr BoolSelector autoAlternates {68};
inline constexpr BoolSelector visualDrawsMovieBoxBackgroundColor {69};
inline constexpr BoolSelector hasApertureModeDimensions {70}; // track, movie
inline constexpr BoolSelector visualMovieBoxIsOpaque {71};
inline constexpr BoolSelector wouldUseVisualContext {72};
inline constexpr BoolSelector usesPreferredLanguage {74};
inline constexpr BoolSelector isAutoPlay {75};
inline constexpr BoolSelector usesAudioContext {76};
inline constexpr BoolSelector hasSubtitles {77};
inline constexpr BoolSelector previewMode {78};
inline constexpr BoolSelector preferredMuted {79};
inline constexpr BoolSelector done {80};
inline constexpr BoolSelector doneConsideringPlaySelectionOnly {81};
inline constexpr BoolSelector isBuffering {82};
inline constexpr BoolSelector conformed {83};
inline constexpr BoolSelector isMovieMarkedNonSerializable {84};
inline constexpr BoolSelector hasLanguages {85};
inline constexpr BoolSelector isTimeCode {86}; // track
inline constexpr BoolSelector isTimeCodeDropFrame {87}; // track
inline constexpr BoolSelector hasMPEGCharacteristics {88}; // track
inline constexpr BoolSelector hasMask {89}; // track
inline constexpr BoolSelector isExcludedFromAutoSelection {90}; // track
inline constexpr BoolSelector isAudioVariableRate {91}; // track
inline constexpr BoolSelector isVisual {92}; // track
inline constexpr BoolSelector usageInMovie {93}; // track
inline constexpr BoolSelector usageInPoster {94}; // track
inline constexpr BoolSelector usageInPreview {95}; // track
inline constexpr BoolSelector highQualityVideo {96}; // track
inline constexpr BoolSelector deinterlaceVideo {97}; // track
inline constexpr BoolSelector singleFieldVideo {98}; // track
inline constexpr BoolSelector neverPurgeHint {99}; // track
inline constexpr BoolSelector preloadHint {100}; // track
inline constexpr BoolSelector canSerialize {101};
inline constexpr BoolSelector legacyCodecsEnabled {102}; // server
inline constexpr BoolSelector isAutoTransport {103}; // server
inline constexpr BoolSelector hasClosedCaptions {104};
inline constexpr BoolSelector hasPosterImage {105};
inline constexpr BoolSelector areSubtitlesVisible {106};
inline constexpr BoolSelector areClosedCaptionsVisible {107};
inline constexpr BoolSelector blocksAllWiredActions {108};
inline constexpr BoolSelector allMediaDataReferencesReferenceAllowedFileSystemEntities {109};
inline constexpr BoolSelector allMediaDataReferencesSatisfyMovieSecurityPolicy {110};

inline constexpr LongSelector timeScale {0}; // track, movie
inline constexpr LongSelector loadState {1};
inline constexpr LongSelector language {2}; // track, movie
inline constexpr LongSelector audioRenderQuality {3};
inline constexpr LongSelector editOperation {4};
inline constexpr LongSelector playerApertureMode {5};
inline constexpr LongSelector movieType {6};
inline constexpr LongSelector dataRate {7}; // track, movie
inline constexpr LongSelector transferMode {8}; // track
inline constexpr LongSelector depth {10}; // stream, track
inline constexpr LongSelector audioChannelCount {11}; // stream, track
inline constexpr LongSelector audioSampleSize {12}; // stream, track
inline constexpr LongSelector trackID {13}; // track
inline constexpr LongSelector layer {14}; // track
inline constexpr LongSelector isoLanguageCode {15}; // track
inline constexpr LongSelector languageAsTarnOrMP4Code {16}; // track
inline constexpr LongSelector classicVolume {17};
inline constexpr LongSelector trackIndex {18}; // track
inline constexpr LongSelector droppedVideoFrameCount {19};
inline constexpr LongSelector bassGain {20}; // track
inline constexpr LongSelector trebleGain {21}; // track
inline constexpr LongSelector currentChapterIndex {22};
inline constexpr LongSelector chapterMode {23};
inline constexpr LongSelector transportProtocol {24}; // server
inline constexpr LongSelector transportPort {25}; // server
inline constexpr LongSelector chunksPlayed {26}; // stream
inline constexpr LongSelector chunksReceived {27}; // stream
inline constexpr LongSelector chunksSkipped {28}; // stream
inline constexpr LongSelector packetsLost {29}; // stream
inline constexpr LongSelector queueSize {30}; // stream
inline constexpr LongSelector queueDuration {31}; // stream
inline constexpr LongSelector streamIndex {32}; // stream
inline constexpr LongSelector streamingBitsPerSecond {33}; // track
inline constexpr LongSelector hotspotIndex {34}; // hotspot
inline constexpr LongSelector hotspotUniqueID {35}; // hotspot
inline constexpr LongSelector hotspotCount {36}; // node
inline constexpr LongSelector nodeIndex {37}; // node
inline constexpr LongSelector nodeUniqueID {38}; // node
inline constexpr LongSelector movieEditState {39};
inline constexpr LongSelector trackCount {40};

inline constexpr FloatSelector rate {0};
inline constexpr FloatSelector volume {1}; // track, movie
inline constexpr FloatSelector panAngle {3};
inline constexpr FloatSelector tiltAngle {4};
inline constexpr FloatSelector fieldOfView {5};
inline constexpr FloatSelector panTiltSpeed {6};
inline constexpr FloatSelector zoomRate {7};
inline constexpr FloatSelector staticFrameRate {8};
inline constexpr FloatSelector visualHue {9};
inline constexpr FloatSelector visualSaturation {10};
inline constexpr FloatSelector visualBrightness {11};
inline constexpr FloatSelector visualContrast {12};
inline constexpr FloatSelector balance {13}; // track, movie
inline constexpr FloatSelector bass {14}; // track, movie
inline constexpr FloatSelector gain {16}; // track, movie
inline constexpr FloatSelector treble {17}; // track, movie
inline constexpr FloatSelector pitch {18};
inline constexpr FloatSelector preferredVolume {19};
inline constexpr FloatSelector preferredRate {20};
inline constexpr FloatSelector horizontalOffset {21}; // track
inline constexpr FloatSelector verticalOffset {22}; // track
inline constexpr FloatSelector naturalWidth {23}; // track
inline constexpr FloatSelector naturalHeight {24}; // track
inline constexpr FloatSelector playerTransparency {25}; // track
inline constexpr FloatSelector displayedWidth {26}; // track
inline constexpr FloatSelector displayedHeight {27}; // track
inline constexpr FloatSelector audioSampleRate {28}; // stream, track
inline constexpr FloatSelector streamingPercentLost {29}; // track
inline constexpr FloatSelector streamingBufferDuration {30}; // track

inline constexpr FixedSelector averageFrameRate {0}; // stream
inline constexpr FixedSelector chunksSkippedPercent {1}; // stream
inline constexpr FixedSelector expectedFrameRate {2}; // stream
inline constexpr FixedSelector packetsLostPercent {3}; // stream
inline constexpr FixedSelector frameRate {4}; // track

inline constexpr StringSelector author {0};
inline constexpr StringSelector artist {1};
inline constexpr StringSelector fullName {2}; // track, movie
inline constexpr StringSelector copyright {3};
inline constexpr StringSelector information {4};
inline constexpr StringSelector metaDataDescription {5};
inline constexpr StringSelector album {6};
inline constexpr StringSelector comments {7};
inline constexpr StringSelector genre {8};
inline constexpr StringSelector movieFormat {9};
inline constexpr StringSelector controllerType {10};
inline constexpr StringSelector displayName {11}; // track, movie
inline constexpr StringSelector fileName {12};
inline constexpr StringSelector MIMEType {13};
inline constexpr StringSelector href {14}; // track, movie
inline constexpr StringSelector apertureMode {15};
inline constexpr StringSelector timeCodeDurationForInfoPanel {16};
inline constexpr StringSelector currentTimeCodeForInfoPanel {17};
inline constexpr StringSelector sourceString {18};
inline constexpr StringSelector videoFormatString {19}; // stream, track
inline constexpr StringSelector audioFormatString {20}; // stream, track
inline constexpr StringSelector trackFormat {21}; // track
inline constexpr StringSelector channels {22}; // track
inline constexpr StringSelector sampleSizeString {23}; // track
inline constexpr StringSelector sampleRateString {24}; // track
inline constexpr StringSelector depthString {25}; // track
inline constexpr StringSelector metaDataDisplayName {26}; // track
inline constexpr StringSelector subtitlesLanguageString {27}; // track
inline constexpr StringSelector displayNameShort {28}; // track
inline constexpr StringSelector codecName {29}; // track
inline constexpr StringSelector mediaName {30}; // track
inline constexpr StringSelector mediaType {31}; // track
inline constexpr StringSelector mediaTypeInMedia {32}; // track
inline constexpr StringSelector formatSummary {33}; // track
inline constexpr StringSelector internetLocation {34};
inline constexpr StringSelector streamName {35}; // stream
inline constexpr StringSelector streamType {36}; // stream
inline constexpr StringSelector mediaTypeString {37}; // stream
inline constexpr StringSelector streamKind {38}; // stream
inline constexpr StringSelector hotspotComments {39}; // hotspot
inline constexpr StringSelector hotspotLink {40}; // hotspot
inline constexpr StringSelector hotspotName {41}; // hotspot
inline constexpr StringSelector hotspotType {42}; // hotspot
inline constexpr StringSelector nodeComments {43}; // node
inline constexpr StringSelector nodeName {44}; // node
inline constexpr StringSelector nodeType {45}; // node
inline constexpr StringSelector currentChapterName {46};
inline constexpr StringSelector mediaSubType {47}; // track
inline constexpr StringSelector dataFormat {48}; // track
inline constexpr StringSelector extendedLanguageTagString {49}; // track

inline constexpr DateSelector creationTime {0}; // track, movie
inline constexpr DateSelector modificationTime {1}; // track, movie

inline constexpr TimeSelector duration {0};
inline constexpr TimeSelector currentTime {1};
inline constexpr TimeSelector maxTimeLoaded {2};
inline constexpr TimeSelector posterTime {3};
inline constexpr TimeSelector offset {5}; // track
inline constexpr TimeSelector selectionStart {8};
inline constexpr TimeSelector selectionEnd {9};
inline constexpr TimeSelector selectionDuration {10};
inline constexpr TimeSelector executeWiredActionsAtTime {11};
inline constexpr TimeSelector executeFrameLoadedActionsAtTime {12};

inline constexpr TimeQuerySelector frameStartTime {0}; // track, movie
inline constexpr TimeQuerySelector frameEndTime {1}; // track, movie
inline constexpr TimeQuerySelector keyframeStartTime {2}; // track, movie
inline constexpr TimeQuerySelector mediaTimeForTrackTime {3}; // track

inline constexpr RangeSelector previewRange {0};
inline constexpr RangeSelector activeSegment {1};
inline constexpr RangeSelector minimumRangeForEdit {2};
inline constexpr RangeSelector selection {3};
inline constexpr RangeSelector range {4}; // track
inline constexpr RangeSelector preloadRange {5}; // track
inline constexpr RangeSelector playbackRange {6};

inline constexpr TracksSelector tracks {0};
inline constexpr TracksSelector alternateTracks {1};
inline constexpr TracksSelector subtitleTracks {2};
inline constexpr TracksSelector audioLanguageTracks {3};

} // namespace selector

} // namespace lumavex
