#pragma once

#include <lumavex/backends/legacy/protocol/Routine.h>

namespace lumavex {

/// The interface of LumavexServer. Each row is the client's stub and the server's key for dispatch.
/// A leading proxy is the object addressed; where it has no name, it may be of several kinds.
namespace routine {

using namespace wire;

// The server, and the typed calls that selector codes travel through.
inline constexpr Routine<void()> shutdownServer {0};
inline constexpr Routine<OneWay(Text name)> setParentAppName {1};
inline constexpr Routine<OneWay(Proxy, bool, BoolSelector)> setBOOL {2};
inline constexpr Routine<bool(Proxy, BoolSelector)> getBOOL {3};
inline constexpr Routine<OneWay(Proxy, Int32, LongSelector)> setLong {4};
inline constexpr Routine<Int32(Proxy, LongSelector)> getLong {5};
inline constexpr Routine<OneWay(Proxy, double, FloatSelector)> setFloat {6};
inline constexpr Routine<float(Proxy, FloatSelector)> getFloat {7};
inline constexpr Routine<void(Proxy, StringSelector, Text)> setZKString {8};
inline constexpr Routine<Text(Proxy, StringSelector)> getZKString {9};
inline constexpr Routine<void(Proxy, DateSelector, Date)> setZKDate {10};
inline constexpr Routine<Date(Proxy, DateSelector)> getZKDate {11};
inline constexpr Routine<OneWay(Proxy, TimeSelector, LVTime)> setLVTime {12};
inline constexpr Routine<LVTime(Proxy, TimeSelector)> getLVTime {13};
inline constexpr Routine<LVTime(Proxy, TimeQuerySelector, LVTime)> getLVTimeWithLVTime {14};
inline constexpr Routine<OneWay(Proxy, RangeSelector, LVTimeRange)> setLVTimeRange {15};
inline constexpr Routine<LVTimeRange(Proxy, RangeSelector)> getLVTimeRange {16};
inline constexpr Routine<OneWay(Proxy, UInt32, FixedSelector)> setFixed {17};
inline constexpr Routine<UInt32(Proxy, FixedSelector)> getFixed {18};
inline constexpr Routine<Proxies(Proxy, TracksSelector)> getArrayOfTracks {19};

// Opening and identity.
inline constexpr Routine<UInt32(Proxy movie, Int64 token, Int64 mask)> setDelegate {20};
inline constexpr Routine<bool(Data pasteboard)> canInitWithPasteboard {21};
inline constexpr Routine<bool(Proxy dataReference, Int32 fileTypeMask)> canInitWithDataReferenceAndTypes {22};
inline constexpr Routine<List(Int32 options)> movieFileTypes {23};
inline constexpr Routine<List(
    List types, UInt32 typeSelector, bool useExtension, bool useNewFileImporters, bool useAggressive)>
    addTypesToArray {24};
inline constexpr Routine<Proxy()> init {25};
inline constexpr Routine<Results<Error, Proxy>()> initWithError {26};
inline constexpr Routine<Results<Error, Proxy>(Proxy sourceMovie, LVTimeRange)> initWithMovie {27};
inline constexpr Routine<Results<Error, Proxy>(Attributes)> initWithAttributes {28};
inline constexpr Routine<Results<Error, Proxy>(Proxy dataReference)> initToWritableDataReference {29};
inline constexpr Routine<OneWay(Proxy)> deallocProxy {30};
inline constexpr Routine<OneWay(Proxy)> invalidate {31};
inline constexpr Routine<Int32(Proxy movie)> objectToken {32};
inline constexpr Routine<Int32(Proxy movie)> movieControllerObjectToken {33};
inline constexpr Routine<Int32(Proxy movie)> movieStatus {34};

// Attributes, tracks and images.
inline constexpr Routine<Attributes(Proxy)> objectAttributes {35};
inline constexpr Routine<void(Proxy, Attributes)> setObjectAttributes {36};
inline constexpr Routine<Value(Proxy, Text key)> attributeForKey {37};
inline constexpr Routine<void(Proxy, Value, Text key)> setAttributeForKey {38};
inline constexpr Routine<Proxies(Proxy movie, Text mediaType)> tracksOfMediaType {39};
inline constexpr Routine<Proxies(Proxy movie, Text characteristic)> tracksOfMediaCharacteristic {40};
inline constexpr Routine<Proxy(Proxy movie, UInt32 index)> trackOfIndex {41};
inline constexpr Routine<Proxy(Proxy movie, UInt32 index, UInt32 type, UInt32 flags)> trackOfIndexAndType {42};
inline constexpr Routine<Proxy(Proxy movie, UInt32 trackID)> trackOfID {43};
inline constexpr Routine<Text(Proxy)> description {44};
inline constexpr Routine<Blob(Proxy movie)> posterImageData {45};
inline constexpr Routine<bool(Proxy movie, LVTime)> hasFrameImageAtTime {46};
inline constexpr Routine<FrameImage(Proxy movie, LVTime, Attributes)> frameImageAtTimeWithAttributes {47};

// Saving.
inline constexpr Routine<Blob(Proxy movie)> movieFormatRepresentation {48};
inline constexpr Routine<Attributes(Proxy movie)> movieFormatRepresentationAndAnchor {49};
inline constexpr Routine<Results<Error, bool>(Proxy movie, Text path, Attributes)> writeToFileWithError {50};
inline constexpr Routine<Results<Error, bool>(Proxy movie, Proxy dataReference, Attributes)>
    writeToDataReferenceWithError {51};
inline constexpr Routine<Results<Error, bool>(Proxy movie, Proxy dataReference)>
    saveSourceDataToDataReferenceWithError {52};
inline constexpr Routine<bool(Proxy movie)> updateMovieFile {53};

// Playback.
inline constexpr Routine<OneWay(Proxy movie)> autoplay {54};
inline constexpr Routine<OneWay(Proxy movie, double rate)> autoplayAtRate {55};
inline constexpr Routine<OneWay(Proxy movie)> play {56};
inline constexpr Routine<OneWay(Proxy movie)> stop {57};
inline constexpr Routine<OneWay(Proxy movie, MoviePosition)> setPos {58};
inline constexpr Routine<OneWay(Proxy movie, LVTime, LVTimeRange)> setCurrentTimeInRange {59};

// Editing.
inline constexpr Routine<OneWay(Proxy movie, Proxy sourceMovie)> replaceSelectionWithSelectionFromMovie {60};
inline constexpr Routine<OneWay(Proxy movie, Proxy sourceMovie)> appendSelectionFromMovie {61};
inline constexpr Routine<OneWay(Proxy, Proxy, LVTimeRange sourceRange, LVTime atTime)> insertSegmentOfObjectAtTime {62};
inline constexpr Routine<OneWay(Proxy, Proxy, LVTimeRange sourceRange, LVTimeRange destinationRange)>
    insertSegmentOfObjectScaledToRange {63};
inline constexpr Routine<OneWay(Proxy movie, Proxy sourceMovie)> addMovieScaledToSelection {64};
inline constexpr Routine<OneWay(Proxy movie, Proxy track)> removeTrack {65};
inline constexpr Routine<OneWay(Proxy, LVTimeRange)> insertEmptySegmentAt {66};
inline constexpr Routine<OneWay(Proxy, LVTimeRange)> deleteSegment {67};
inline constexpr Routine<OneWay(Proxy, LVTimeRange, LVTime newDurationTime)> scaleSegment {68};
inline constexpr Routine<void(Proxy track, Image, Attributes, LVTime durationTime)> addImageWithAttributes {69};
inline constexpr Routine<void(Proxy, Image, Attributes, LVTime durationTime, LVTime atTime)>
    addImageAtTimeWithAttributes {70};
inline constexpr Routine<OneWay(Proxy)> generateApertureModeDimensions {71};
inline constexpr Routine<OneWay(Proxy)> removeApertureModeDimensions {72};

// Frames and the drawing port.
/// The port and the context of the movie's image sender.
inline constexpr Routine<Results<MovedRight, Int64>(Proxy movie)> imageSenderPortAndContext {73};
inline constexpr Routine<void(Proxy movie, bool uses)> setUsesPenCanvass {74};
inline constexpr Routine<void(Proxy movie, Data clipRegion, DWPoint, DWPoint, DWPoint, DWPoint)>
    setCornersAndDisplayClipRgn {75};
inline constexpr Routine<void(Proxy movie, Int64 windowNumber)> displayInWindowWithID {76};
inline constexpr Routine<void(Proxy movie)> synchronizePortWithWindow {77};
inline constexpr Routine<void(Proxy movie)> invalidatePort {78};

// Chapters and artwork.
inline constexpr Routine<UInt32(Proxy movie)> chapterCount {79};
inline constexpr Routine<List(Proxy movie)> chapters {80};
inline constexpr Routine<Error(Proxy movie, List chapters, Attributes)> addChapters {81};
inline constexpr Routine<bool(Proxy movie)> removeChapters {82};
/// Unanswered, a time of no scale, unlike the typed time calls.
inline constexpr Routine<LVTime(Proxy movie, UInt32 index)> startTimeOfChapter {83, [] { return LVTime {0, 0, 0}; }};
inline constexpr Routine<UInt32(Proxy movie, LVTime)> chapterIndexForTime {84};
inline constexpr Routine<List(Proxy movie)> chapterList {85};
inline constexpr Routine<Proxy(Proxy movie)> chapterTrack {86};
inline constexpr Routine<OneWay(Proxy movie, Proxy track, Text referenceType)> deleteReferencesToTrack {87};
inline constexpr Routine<bool(Proxy movie)> usesVisualContext {88};
inline constexpr Routine<Proxy(Proxy movie)> albumArtworkMovie {89};
inline constexpr Routine<Attributes(Proxy movie)> albumArtworkAttributes {90};

// Sound.
inline constexpr Routine<bool(Proxy movie, UInt32 mix)> volumeMeteringEnabledOnMix {91};
inline constexpr Routine<OneWay(Proxy movie, bool enabled, UInt32 mix)> setVolumeMeteringEnabledOnMix {92};
inline constexpr Routine<Blob(Proxy movie, UInt32 channelCount, UInt32 mix)> powerLevelsOnMix {93};
inline constexpr Routine<Blob(Proxy movie, UInt32 channelCount, UInt32 mix)> peakLevelsOnMix {94};
inline constexpr Routine<Error(Proxy movie, Text deviceIdentifier)> setAudioDevice {95};
inline constexpr Routine<Error(Proxy movie, Blob layout)> setAudioChannelLayout {96};
inline constexpr Routine<Blob(Proxy)> audioChannelLayout {97};

// Transforms.
inline constexpr Routine<OneWay(Proxy, MatrixRecord)> setMatrix {98};
inline constexpr Routine<MatrixRecord(Proxy)> matrix {99};
inline constexpr Routine<MatrixRecord(Proxy movie)> matrixWithoutTranslation {100};
inline constexpr Routine<MatrixRecord(Proxy movie)> originalMovieMatrix {101};
inline constexpr Routine<OneWay(Proxy track, DWAffineTransform)> setAffineTransform {102};
inline constexpr Routine<DWAffineTransform(Proxy track)> affineTransform {103};
inline constexpr Routine<DWPoint(Proxy movie)> centerPoint {104};
inline constexpr Routine<OneWay(Proxy, double angle, DWPoint center)> rotateAround {105};
inline constexpr Routine<OneWay(Proxy, double scale, DWPoint center)> scaleAround {106};
inline constexpr Routine<OneWay(Proxy, double skewX, double skewY, DWPoint center)> skewAround {107};
inline constexpr Routine<OneWay(Proxy movie, double dx, double dy)> translate {108};
inline constexpr Routine<OneWay(Proxy)> flipX {109};
inline constexpr Routine<OneWay(Proxy)> flipY {110};

// The classic controller and edit commands.
inline constexpr Routine<Results<Error, Proxy>(Proxy movie, Proxy track, bool copyMedia)> addTrackCopyMedia {111};
inline constexpr Routine<void(Proxy movie)> addToScrap {112};
inline constexpr Routine<UInt32(Proxy movie)> controllerTypeAsLong {113};
inline constexpr Routine<OneWay(Proxy movie, Int32 steps)> step {114};
inline constexpr Routine<OneWay(Proxy movie)> stepFrameForward {115};
inline constexpr Routine<OneWay(Proxy movie)> stepFrameBackward {116};
inline constexpr Routine<OneWay(Proxy movie, bool active)> setControllerActive {117};
inline constexpr Routine<OneWay(Proxy movie, Int32 width, Int32 height)> setControllerSize {118};
inline constexpr Routine<bool(Proxy movie, UInt32 button)> isControllerButtonVis {119};
inline constexpr Routine<OneWay(Proxy movie, UInt32 button, bool visible)> setControllerButtonVisible {120};
inline constexpr Routine<UInt32(Proxy movie)> movieControllerHgt {121};
/// 0, or the status of the failure.
inline constexpr Routine<Int32(Proxy movie, UInt32 command)> executeCommand {122};
inline constexpr Routine<OneWay(Proxy movie, Proxy destinationMovie)> copyAnnotationsAndUserDataToMovie {123};

// Panoramas.
inline constexpr Routine<UInt32(Proxy movie)> nodeCount {124};
inline constexpr Routine<Proxy(Proxy movie, UInt32 index)> nodeAtIndex {125};
inline constexpr Routine<Proxy(Proxy movie)> currentNode {126};
/// The minimum and the maximum.
inline constexpr Routine<Results<float, float>(Proxy movie, UInt32 kind)> constraintsOfKind {127};
inline constexpr Routine<OneWay(Proxy movie, double minimum, double maximum, UInt32 kind)> setConstraintsOfKind {128};
inline constexpr Routine<OneWay(Proxy movie, UInt32 direction)> nudge {129};
inline constexpr Routine<OneWay(Proxy movie, UInt32 nodeID)> goToNode {130};
inline constexpr Routine<OneWay(Proxy movie, double factor)> zoom {131};

// Levels, text search and visual settings.
inline constexpr Routine<UInt32(Proxy movie)> numDeviceChannels {132};
inline constexpr Routine<UInt32(Proxy movie)> numBandLevels {133};
inline constexpr Routine<OneWay(Proxy movie, UInt32 count)> setNumberOfEqualizerBandLevels {134};
inline constexpr Routine<Blob(Proxy movie, UInt32 channelCount, UInt32 bandCount)> eqBandLevels {135};
inline constexpr Routine<double(Proxy movie)> dynamicFrameRate {136};
inline constexpr Routine<Int32(
    Proxy movie, Text, UInt32 trackIndex, LVTime startTime, UInt32 offset, UInt32 flags, UInt32 retParamName)>
    findText {137};
inline constexpr Routine<DWSize(Proxy)> naturalSize {138};
inline constexpr Routine<DWSize(Proxy)> currentSize {139};
inline constexpr Routine<void(Proxy movie, Color)> setVisualBackgroundColor {140};
inline constexpr Routine<OneWay(Proxy movie, bool draws)> setVisualDrawsMovieBoxBackgroundColor {141};
inline constexpr Routine<void(Proxy movie, Color)> setVisualMovieBoxBackgroundColor {142};
inline constexpr Routine<Color(Proxy movie)> visualBackgroundColor {143};
inline constexpr Routine<Color(Proxy movie)> visualMovieBoxBackgroundColor {144};
inline constexpr Routine<UInt32(Proxy movie)> compositingMode {145};
inline constexpr Routine<void(Proxy, DWSize)> setCurrentSize {146};

// Annotations, data and user data.
inline constexpr Routine<Attributes(Proxy)> userDataAnnotations {147};
inline constexpr Routine<Attributes(Proxy)> annotations {148};
inline constexpr Routine<Attributes(Proxy movie)> annotationsExtended {149};
inline constexpr Routine<void(Proxy, UInt32 type, Text annotation)> setAnnotationOfType {150};
inline constexpr Routine<UInt32(Proxy movie, Data)> externalMovie {151};
inline constexpr Routine<Int64(Proxy)> dataSize {152};
inline constexpr Routine<Int64(Proxy movie, LVTime, LVTime durationTime)> sizeOfDataAtTimeWithDur {153};
inline constexpr Routine<Proxies(Proxy)> dataReferences {154};
inline constexpr Routine<Proxy(Proxy movie)> dataReference {155};
inline constexpr Routine<void(Proxy movie, Proxy dataReference)> setDataReference {156};
inline constexpr Routine<void(Proxy movie, Data dataReference, UInt32 subtype)> setDefaultDataReference {157};
inline constexpr Routine<Data(Proxy)> userDataReference {158};
inline constexpr Routine<Blob(Proxy, UInt32 type, UInt32 index)> userDataOfTypeAtIndex {159};
inline constexpr Routine<bool(Proxy, Blob, UInt32 type, UInt32 index)> setUserDataOfTypeAtIndex {160};
inline constexpr Routine<bool(Proxy, Blob, UInt32 type)> addUserDataOfType {161};
inline constexpr Routine<UInt32(Proxy, UInt32 type)> userDataCountOfType {162};

// Alternates, components and metadata.
inline constexpr Routine<Proxy(Proxy movie)> alternateTrack {163};
inline constexpr Routine<void(Proxy movie, Proxy track, bool flag)> setSubtitles {164};
inline constexpr Routine<void(Proxy movie, Proxy track, bool flag)> setMovieLanguage {165};
inline constexpr Routine<OneWay(Proxy movie, Proxy track)> setChapterTrack {166};
inline constexpr Routine<Proxy(Proxy)> timeCodeTrack {167};
inline constexpr Routine<void(UInt32 componentType, UInt32 subtype, UInt32 manufacturer, UInt32 flags, UInt32 flagsMask,
    UInt32 firstVersion, UInt32 lastVersion)>
    disableComponent {168};
inline constexpr Routine<List(Proxy movie)> interactivityFeaturesArray {169};
inline constexpr Routine<List(Proxy movie, Attributes options)> missingComponentsArray {170};
inline constexpr Routine<List(Proxy)> commonMetadata {171};
inline constexpr Routine<List(Proxy)> metadataFormats {172};
inline constexpr Routine<List(Proxy, Text format)> metadataForFormat {173};

// Sandbox access.
inline constexpr Routine<void(Data accessToken)> sendSandboxExtension {174};
inline constexpr Routine<void(Data accessToken)> releaseSandboxExtension {175};

// Tracks.
inline constexpr Routine<Proxy(Proxy track)> trackMovie {176};
inline constexpr Routine<Proxy(Proxy track)> trackMedia {177};
inline constexpr Routine<DWSize(Proxy track, Text mode)> apertureModeDimensionsForMode {178};
inline constexpr Routine<void(Proxy track, DWSize, Text mode)> setApertureModeDimensionsForMode {179};
inline constexpr Routine<void(Proxy track, UInt32 mode, Color)> setTransferMode {180};
inline constexpr Routine<DWSize(Proxy track)> dimensions {181};
inline constexpr Routine<DWSize(Proxy track)> sourceDimensions {182};
inline constexpr Routine<DWPoint(Proxy track)> position {183};
inline constexpr Routine<DWPoint(Proxy track)> sourcePosition {184};
inline constexpr Routine<DWRect(Proxy track)> trackBounds {185};
inline constexpr Routine<DWRect(Proxy track)> trackScaledBounds {186};
/// Red, green and blue, of 16 bits each.
inline constexpr Routine<Results<UInt32, UInt32, UInt32>(Proxy track)> operationColor {187};
inline constexpr Routine<Proxy(Proxy movie, Proxy sourceTrack)> targetTrackForInsertFromTrack {188};
inline constexpr Routine<Proxy(Proxy track)> chapterlist {189};
inline constexpr Routine<void(Proxy track, Proxy otherTrack)> setChapterlist {190};
inline constexpr Routine<Proxy(Proxy track)> alternate {191};
inline constexpr Routine<void(Proxy track, Proxy otherTrack)> setAlternate {192};
inline constexpr Routine<Proxy(Proxy track, UInt32 type, UInt32 index)> referenceByType {193};
inline constexpr Routine<void(Proxy track, Proxy referencedTrack, UInt32 type, UInt32 index)> setReferenceByType {194};
inline constexpr Routine<void(Proxy track, DWRect)> setBounds {195};
inline constexpr Routine<void(Proxy track, DWRect)> setScaledBounds {196};
inline constexpr Routine<void(Proxy track, DWSize)> setDimensions {197};
inline constexpr Routine<void(Proxy track, DWSize)> setSourceDimensions {198};
inline constexpr Routine<void(Proxy track, DWPoint)> setPosition {199};
inline constexpr Routine<void(Proxy track, DWPoint)> setSourcePosition {200};
inline constexpr Routine<void(Proxy track, UInt32 red, UInt32 green, UInt32 blue)> setOperationColor {201};
inline constexpr Routine<void(Proxy track, Color)> setOperationColorWithZKColor {202};
inline constexpr Routine<OneWay(Proxy track)> resetMatrix {203};
inline constexpr Routine<OneWay(Proxy track)> clearMask {204};
inline constexpr Routine<OneWay(Proxy track)> invertMask {205};
inline constexpr Routine<float(Proxy track, UInt32 sizeMode)> currentWidth {206};
inline constexpr Routine<float(Proxy track, UInt32 sizeMode)> currentHeight {207};
inline constexpr Routine<MatrixRecord(Proxy track)> defaultMatrix {208};
inline constexpr Routine<DWRect(Proxy track)> defaultRect {209};
inline constexpr Routine<OneWay(Proxy track, double angle)> rotate {210};
inline constexpr Routine<Text(Proxy track, LVTime)> timeCodeString {211};
inline constexpr Routine<OneWay(Proxy track, double width, UInt32 sizeMode, bool preserveAspect)> setCurrentWidth {212};
inline constexpr Routine<OneWay(Proxy track, double height, UInt32 sizeMode, bool preserveAspect)> setCurrentHeight {
    213};
inline constexpr Routine<OneWay(Proxy track, UInt32 width, UInt32 height)> setWidthAndHeight {214};
/// Version 1 is the sample description, and 2 the extended sound description.
inline constexpr Routine<Data(Proxy track, UInt32 index, UInt32 version)> sampleDescHandleWithVersion {215};
inline constexpr Routine<Proxy(Proxy track, UInt32 index)> streamAtIndex {216};
inline constexpr Routine<Blob(Proxy track)> audioStreamBasicDesc {217};
inline constexpr Routine<bool(Proxy track, Blob profile, Text type)> setColorProfile {218};

// Media, nodes and hotspots.
inline constexpr Routine<bool(Proxy media, Text characteristic)> hasCharacteristic {219};
inline constexpr Routine<Proxy(Proxy media)> mediaTrack {220};
inline constexpr Routine<UInt32(Proxy media)> dataRefCount {221};
inline constexpr Routine<Proxy(Proxy media, UInt32 index)> dataReferenceAtIndex {222};
inline constexpr Routine<Error(Proxy media, Proxy dataReference, UInt32 index)> setDataReferenceAtIndex {223};
inline constexpr Routine<void(Proxy media, UInt32 hints, UInt32 mask)> setPlayHintsWithMask {224};
inline constexpr Routine<Proxy(Proxy node, UInt32 index)> hotspotAtIndex {225};
inline constexpr Routine<OneWay(Proxy hotspot)> triggerHotspot {226};

// Edit states.
inline constexpr Routine<Proxy(Proxy movie)> createMovieEditState {227};
inline constexpr Routine<void(Proxy editState)> destroyMovieEditState {228};
inline constexpr Routine<Proxy(Proxy movie, Proxy editState)> swapMovieEditStates {229};

// Views.
inline constexpr Routine<Proxy()> initLVMovieViewServer {230};
/// Movie 0 detaches the view.
inline constexpr Routine<void(Proxy view, Proxy movie)> setMovie {231};
inline constexpr Routine<void(Proxy view, Int32 isFlipped, DWRect movieRect, DWRect controllerRect,
    DWAffineTransform viewToWindow, DWRect windowFrame, double scaleFactor)>
    updateGeometryOnLVMovieViewServer {232};
inline constexpr Routine<OneWay(Proxy view, Data eventRecord, UInt32 mouseDownView)> handleEvent {233};
inline constexpr Routine<Proxy(MadeRight callbackPort, Int64 context)> initWithNeedsDisplayCallbackPortAndContext {234};
/// The pixels, their width and their height.
inline constexpr Routine<Results<Data, Int64, Int64>(Proxy controllerView)> getControllerImage {235};

// Data references.
inline constexpr Routine<Proxy(Data dataReference, Text type)> initWithDataRef {236};
inline constexpr Routine<Proxy(Blob dataReference, Text type)> initWithDataRefData {237};
inline constexpr Routine<Proxy(Text path)> initWithReferenceToFile {238};
inline constexpr Routine<Proxy(URL)> initWithReferenceToURL {239};
inline constexpr Routine<Proxy(Blob)> initWithReferenceToData {240};
inline constexpr Routine<Proxy(Blob, Text name, Text mimeType)> initWithReferenceToDataNameType {241};
inline constexpr Routine<Data(Proxy dataReference)> dataRefHandle {242};
inline constexpr Routine<Blob(Proxy dataReference)> dataRefData {243};
inline constexpr Routine<Text(Proxy dataReference)> dataRefType {244};
inline constexpr Routine<Text(Proxy dataReference)> referenceFile {245};
inline constexpr Routine<Text(Proxy dataReference)> referenceURL {246};
inline constexpr Routine<Data(Proxy dataReference)> referenceData {247};
inline constexpr Routine<Text(Proxy dataReference)> dataRefName {248};
inline constexpr Routine<Text(Proxy dataReference)> mimeType {249};
inline constexpr Routine<void(Proxy dataReference, Data contents)> setDataRef {250};
inline constexpr Routine<void(Proxy dataReference, Text type)> setDataRefType {251};

// Time conversions, which the library does by itself.
inline constexpr Routine<LVTime(Int64 value, Int32 scale, UInt32 base)> timeWithTimeRecord {252};
inline constexpr Routine<Results<Int64, Int32, UInt32, bool>(LVTime)> timeRecordWithTime {253};
inline constexpr Routine<LVTime(double interval)> timeWithTimeInterval {254};
inline constexpr Routine<Results<double, bool>(LVTime)> timeIntervalWithTime {255};
inline constexpr Routine<LVTime(Int64 value, Int32 scale)> timeWithValue {256};
inline constexpr Routine<LVTime(LVTime, Int32 newScale)> scaleTime {257};
inline constexpr Routine<Int32(LVTime, LVTime)> compareTime {258};
inline constexpr Routine<LVTime(LVTime, LVTime incrementTime)> incrementTime {259};
inline constexpr Routine<LVTime(LVTime, LVTime decrementTime)> decrementTime {260};
inline constexpr Routine<Text(LVTime)> stringFromTime {261};
inline constexpr Routine<LVTime(Text)> timeFromString {262};
inline constexpr Routine<bool(LVTime)> timeIsIndefinite {263};
inline constexpr Routine<LVTimeRange(LVTime, LVTime durationTime)> rangeFromTimeandDur {264};
inline constexpr Routine<bool(LVTime, LVTimeRange)> timeInRange {265};
inline constexpr Routine<bool(LVTimeRange, LVTimeRange)> rangeIsEqualToRange {266};
inline constexpr Routine<LVTime(LVTimeRange)> rangeEnd {267};
inline constexpr Routine<LVTimeRange(LVTimeRange, LVTimeRange)> unionRange {268};
inline constexpr Routine<LVTimeRange(LVTimeRange, LVTimeRange)> intersectRange {269};
inline constexpr Routine<LVTimeRange(Text)> timeRangeFromString {270};
inline constexpr Routine<Text(LVTimeRange)> stringFromTimeRange {271};
inline constexpr Routine<Text(UInt32 code)> stringForTetrakind {272};
inline constexpr Routine<UInt32(Text)> tetrakindForString {273};

// Server-wide services and media keys.
inline constexpr Routine<List()> sitesInDLCache {276};
inline constexpr Routine<OneWay(Text site)> clearDLCacheForSite {277};
inline constexpr Routine<OneWay()> clearDLCache {278};
inline constexpr Routine<OneWay(UInt32 protocol, UInt32 port)> setTransportProtocolAndPort {279};
inline constexpr Routine<UInt32()> preferredLang {280};
inline constexpr Routine<bool()> isSorbethAvail {281};
inline constexpr Routine<bool()> isHighAudioQuality {282};
inline constexpr Routine<UInt32(Text name)> fontNumberFromName {283};
inline constexpr Routine<Text(UInt32 fontNumber)> fontNameFromNumber {284};
inline constexpr Routine<UInt32()> systemDirection {285};
inline constexpr Routine<UInt32()> applicationTextEncoding {286};
inline constexpr Routine<UInt32()> connectionSpeedFromPrefs {287};
inline constexpr Routine<UInt32()> languageFromPrefs {288};
inline constexpr Routine<OneWay(UInt32 panel)> openControlPanel {289};
inline constexpr Routine<OneWay(UInt32 property, UInt32 value)> setProcessProperty {290};
inline constexpr Routine<UInt32(UInt32 language)> textEncodingFromLang {291};
inline constexpr Routine<bool(Text type, bool defaultValue)> boolForType {292};
inline constexpr Routine<List(Text type)> mediaKeysForType {293};
inline constexpr Routine<OneWay(Text key, Text type)> addMediaKeyForType {294};
inline constexpr Routine<OneWay(Text key, Text type)> removeMediaKeyForType {295};

// The lifetime of objects.
inline constexpr Routine<void(Proxy)> retainProxy {296};
inline constexpr Routine<void(Proxy)> releaseProxy {297};
inline constexpr Routine<bool(Proxy, Proxy otherObject)> isEqualToObject {298};
inline constexpr Routine<void(Proxy track)> observeProxy {299};
inline constexpr Routine<void(Proxy track)> unobserveProxy {300};

} // namespace routine

} // namespace lumavex
