/*
 * Carries out the geometry, drawing and editing calls of LVTrack by passing them to its helper.
 * Most methods are a single forward. Calls go either through helper() or through
 * unrestrictedHelper(), which also receives the operation's name with one colon for each argument.
 * In this file the changing calls take the second way, except for the three video quality flags.
 * The last group builds its answers from matrix() and operationColor() instead of asking the
 * helper for a finished value, so these stay in step with the matrix and colour that the helper
 * reports.
 */
#include <lumavex/core/ColorConversions.h>
#include <lumavex/movie/LVMovie.h>
#include <lumavex/movie/LVTrack.h>
#include <lumavex/movie/LVTrackHelper.h>

namespace lumavex {

// Size and place

DWSize LVTrack::dimensions() const { return helper().dimensions(); }
// A getter and its setter may take different ways to the helper: dimensions() uses helper(), while
// this uses unrestrictedHelper(). Keep the string in step with the method when copying a line,
// since the compiler can't tell a wrong name from a right one.
void LVTrack::setDimensions(DWSize dimensions) { unrestrictedHelper("setDimensions:").setDimensions(dimensions); }
// The getters here are const, yet the helper's accessors are not, so an engine may do work or
// change its own state while it answers.
DWSize LVTrack::naturalSize() const { return helper().naturalSize(); }
DWSize LVTrack::currentSize() const { return helper().currentSize(); }
void LVTrack::setCurrentSize(DWSize size) { unrestrictedHelper("setCurrentSize:").setCurrentSize(size); }
DWSize LVTrack::sourceDimensions() const { return helper().sourceDimensions(); }
void LVTrack::setSourceDimensions(DWSize dimensions)
{
    unrestrictedHelper("setSourceDimensions:").setSourceDimensions(dimensions);
}
DWPoint LVTrack::position() const { return helper().position(); }
void LVTrack::setPosition(DWPoint position) { unrestrictedHelper("setPosition:").setPosition(position); }
DWPoint LVTrack::sourcePosition() const { return helper().sourcePosition(); }
void LVTrack::setSourcePosition(DWPoint position)
{
    unrestrictedHelper("setSourcePosition:").setSourcePosition(position);
}
DWRect LVTrack::bounds() const { return helper().bounds(); }
void LVTrack::setBounds(const DWRect& bounds) { unrestrictedHelper("setBounds:").setBounds(bounds); }
DWRect LVTrack::scaledBounds() const { return helper().scaledBounds(); }
void LVTrack::setScaledBounds(const DWRect& bounds) { unrestrictedHelper("setScaledBounds:").setScaledBounds(bounds); }
// Unlike the other getters in this group, this one goes through unrestrictedHelper(), as the
// matrix getters further down do.
Rect LVTrack::defaultRect() const { return unrestrictedHelper("defaultRect").defaultRect(); }
std::int16_t LVTrack::layer() const { return helper().layer(); }
void LVTrack::setLayer(std::int16_t layer) { unrestrictedHelper("setLayer:").setLayer(layer); }
float LVTrack::horizontalOffset() const { return helper().horizontalOffset(); }
void LVTrack::setHorizontalOffset(float offset)
{
    unrestrictedHelper("setHorizontalOffset:").setHorizontalOffset(offset);
}
float LVTrack::verticalOffset() const { return helper().verticalOffset(); }
void LVTrack::setVerticalOffset(float offset) { unrestrictedHelper("setVerticalOffset:").setVerticalOffset(offset); }
float LVTrack::naturalWidth() const { return helper().naturalWidth(); }
float LVTrack::naturalHeight() const { return helper().naturalHeight(); }
float LVTrack::displayedWidth() const { return helper().displayedWidth(); }
float LVTrack::displayedHeight() const { return helper().displayedHeight(); }
float LVTrack::currentWidth(std::int64_t sizeMode) const { return helper().currentWidth(sizeMode); }
float LVTrack::currentHeight(std::int64_t sizeMode) const { return helper().currentHeight(sizeMode); }
void LVTrack::setCurrentWidth(float width, std::int64_t sizeMode, bool preservesAspect)
{
    unrestrictedHelper("setCurrentWidth:sizeMode:preserveAspect:").setCurrentWidth(width, sizeMode, preservesAspect);
}
void LVTrack::setCurrentHeight(float height, std::int64_t sizeMode, bool preservesAspect)
{
    unrestrictedHelper("setCurrentHeight:sizeMode:preserveAspect:").setCurrentHeight(height, sizeMode, preservesAspect);
}
void LVTrack::setWidth(int width, int height) { unrestrictedHelper("setWidth:height:").setWidth(width, height); }
bool LVTrack::hasApertureModeDimensions() const { return helper().hasApertureModeDimensions(); }
DWSize LVTrack::apertureModeDimensionsForMode(std::string_view mode) const
{
    return helper().apertureModeDimensionsForMode(mode);
}
void LVTrack::setApertureModeDimensions(DWSize dimensions, std::string_view mode)
{
    unrestrictedHelper("setApertureModeDimensions:forMode:").setApertureModeDimensions(dimensions, mode);
}
void LVTrack::generateApertureModeDimensions()
{
    unrestrictedHelper("generateApertureModeDimensions").generateApertureModeDimensions();
}
void LVTrack::removeApertureModeDimensions()
{
    unrestrictedHelper("removeApertureModeDimensions").removeApertureModeDimensions();
}

// Transforms

MatrixRecord LVTrack::matrix() const { return unrestrictedHelper("matrix").matrix(); }
// Passes the matrix on and nothing more. setTransformationMatrix() below ends in the same helper
// call but also marks the movie as changed.
void LVTrack::setMatrix(const MatrixRecord& matrix) { unrestrictedHelper("setMatrix:").setMatrix(matrix); }
MatrixRecord LVTrack::defaultMatrix() const { return unrestrictedHelper("defaultMatrix").defaultMatrix(); }
void LVTrack::resetMatrix() { unrestrictedHelper("resetMatrix").resetMatrix(); }
void LVTrack::setAffineTransform(const DWAffineTransform& transform)
{
    unrestrictedHelper("setAffineTransform:").setAffineTransform(transform);
}
std::optional<Data> LVTrack::matrixAsData() const { return unrestrictedHelper("matrixAsData").matrixAsData(); }
std::optional<Data> LVTrack::currentMatrixAsData() const
{
    return unrestrictedHelper("currentMatrixAsData").currentMatrixAsData();
}
std::optional<Data> LVTrack::defaultMatrixAsData() const
{
    return unrestrictedHelper("defaultMatrixAsData").defaultMatrixAsData();
}
void LVTrack::setMatrixData(const Data& data) { unrestrictedHelper("setMatrixData:").setMatrixData(data); }
LVPFixedQuad LVTrack::defaultQuad() const { return unrestrictedHelper("defaultQuad").defaultQuad(); }
LVPFixedQuad LVTrack::transformedQuad() const { return unrestrictedHelper("transformedQuad").transformedQuad(); }
void LVTrack::setTransformedQuad(const LVPFixedQuad& quad)
{
    unrestrictedHelper("setTransformedQuad:").setTransformedQuad(quad);
}
void LVTrack::flipX() { unrestrictedHelper("flipX").flipX(); }
void LVTrack::flipY() { unrestrictedHelper("flipY").flipY(); }
// The two forms reach different helper methods. This one doesn't supply a centre of its own, so
// which point stays fixed is up to the helper.
void LVTrack::rotate(double degrees) { unrestrictedHelper("rotate:").rotate(degrees); }
void LVTrack::rotate(double degrees, DWPoint center) { unrestrictedHelper("rotate:around:").rotate(degrees, center); }
void LVTrack::scale(float factor, DWPoint center) { unrestrictedHelper("scale:around:").scale(factor, center); }
void LVTrack::skew(DWPoint amount, DWPoint center) { unrestrictedHelper("skew:around:").skew(amount, center); }

// How it is drawn

bool LVTrack::highQualityVideo() const { return helper().highQualityVideo(); }
void LVTrack::setHighQualityVideo(bool flag) { helper().setHighQualityVideo(flag); }
bool LVTrack::deinterlaceVideo() const { return helper().deinterlaceVideo(); }
void LVTrack::setDeinterlaceVideo(bool flag) { helper().setDeinterlaceVideo(flag); }
bool LVTrack::singleFieldVideo() const { return helper().singleFieldVideo(); }
void LVTrack::setSingleFieldVideo(bool flag) { helper().setSingleFieldVideo(flag); }
// A helper without transfer modes answers -1, not 0, so compare with -1 before using the value as
// a mode.
std::int64_t LVTrack::transferMode() const { return unrestrictedHelper("transferMode").transferMode(); }
void LVTrack::setTransferMode(std::int64_t mode) { unrestrictedHelper("setTransferMode:").setTransferMode(mode); }
// Hands the optional colour on as it is. The helper's default sets the mode first and then the
// colour, with black for an absent one, so leaving the colour out replaces the old colour and
// doesn't keep it.
void LVTrack::setTransferMode(std::int64_t mode, const std::optional<ZKColor>& color)
{
    unrestrictedHelper("setTransferMode:withColor:").setTransferMode(mode, color);
}
RGBColor LVTrack::operationColor() const { return unrestrictedHelper("operationColor").operationColor(); }
void LVTrack::setOperationColor(RGBColor color) { unrestrictedHelper("setOperationColor:").setOperationColor(color); }
bool LVTrack::hasMask() const { return unrestrictedHelper("hasMask").hasMask(); }
std::shared_ptr<ZKObject> LVTrack::mask() const { return unrestrictedHelper("mask").mask(); }
void LVTrack::setMask(const std::shared_ptr<ZKObject>& mask) { unrestrictedHelper("setMask:").setMask(mask); }
std::shared_ptr<ZKImage> LVTrack::maskImage() const { return unrestrictedHelper("maskImage").maskImage(); }
void LVTrack::setMaskImage(const std::shared_ptr<ZKImage>& image)
{
    unrestrictedHelper("setMaskImage:").setMaskImage(image);
}
void LVTrack::setMaskWithDataRef(const std::shared_ptr<LVDataReference>& reference)
{
    unrestrictedHelper("setMaskWithDataRef:").setMaskWithDataRef(reference);
}
void LVTrack::invertMask() { unrestrictedHelper("invertMask").invertMask(); }
void LVTrack::clearMask() { unrestrictedHelper("clearMask").clearMask(); }
bool LVTrack::setColorProfile(const Value& profile, const Value& type)
{
    return unrestrictedHelper("setColorProfile:ofType:").setColorProfile(profile, type);
}

// Editing this track alone

void LVTrack::deleteSegment(LVTimeRange range) { unrestrictedHelper("deleteSegment:").deleteSegment(range); }
void LVTrack::insertEmptySegmentAt(LVTimeRange range)
{
    unrestrictedHelper("insertEmptySegmentAt:").insertEmptySegmentAt(range);
}
void LVTrack::scaleSegment(LVTimeRange range, LVTime newDuration)
{
    unrestrictedHelper("scaleSegment:newDuration:").scaleSegment(range, newDuration);
}
void LVTrack::insertSegmentOfTrack(const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTime time)
{
    unrestrictedHelper("insertSegmentOfTrack:timeRange:atTime:").insertSegmentOfTrack(source, range, time);
}
// An LVTimeRange as the last argument picks this form, and with it both the place and the length
// that the segment is scaled to: a 2 second range given a 4 second scaled range is to fill all 4
// seconds.
void LVTrack::insertSegmentOfTrack(const std::shared_ptr<LVTrack>& source, LVTimeRange range, LVTimeRange scaledRange)
{
    unrestrictedHelper("insertSegmentOfTrack:fromRange:scaledToRange:")
        .insertSegmentOfTrack(source, range, scaledRange);
}
void LVTrack::addImage(const std::shared_ptr<ZKImage>& image, LVTime duration, const Dictionary& attributes)
{
    unrestrictedHelper("addImage:forDuration:withAttributes:").addImage(image, duration, attributes);
}
// The duration comes before the time, and both are LVTime, so swapped arguments still compile. The
// form above has no time and leaves the place to the helper.
void LVTrack::addImage(
    const std::shared_ptr<ZKImage>& image, LVTime duration, LVTime time, const Dictionary& attributes)
{
    unrestrictedHelper("addImage:forDuration:atTime:withAttributes:").addImage(image, duration, time, attributes);
}
// Both the result and the error come from the helper. One without support for this fails through
// failAsUnsupported(), unlike addImage(), which has no result to show that nothing was added.
bool LVTrack::addPXImageBuffer(const std::shared_ptr<PXImageBuffer>& image, LVTimeRange range,
    const Dictionary& attributes, std::shared_ptr<ZKError>* error)
{
    return unrestrictedHelper("addPXImageBuffer:forRange:withAttributes:error:")
        .addPXImageBuffer(image, range, attributes, error);
}
void LVTrack::dispose() { unrestrictedHelper("dispose").dispose(); }
// The helper's default answers with the manager set here, or its movie's if none was set, so the
// result may be shared with other tracks. It may also be null.
std::shared_ptr<ZKUndoManager> LVTrack::undoManager() const { return unrestrictedHelper("undoManager").undoManager(); }
void LVTrack::setUndoManager(const std::shared_ptr<ZKUndoManager>& manager)
{
    unrestrictedHelper("setUndoManager:").setUndoManager(manager);
}
Dictionary LVTrack::undoAttributes() const { return unrestrictedHelper("undoAttributes").undoAttributes(); }
void LVTrack::setUndoAttributes(const Dictionary& attributes)
{
    unrestrictedHelper("setUndoAttributes:").setUndoAttributes(attributes);
}

// Made of other operations

DWAffineTransform LVTrack::affineTransform() const { return DWAffineTransformFromMatrixRecord(matrix()); }
// The value is the one that matrix() gives; only the operation name passed along differs.
// affineTransform() above goes through matrix(), so its request is made under the name "matrix".
MatrixRecord LVTrack::transformationMatrix() const { return unrestrictedHelper("transformationMatrix").matrix(); }

void LVTrack::setTransformationMatrix(const MatrixRecord& matrix)
{
    unrestrictedHelper("setTransformationMatrix:").setMatrix(matrix);
    // The matrix goes in first, so whoever reacts to the change mark finds the new matrix already
    // in place. A track without a movie has nothing to mark, and its matrix is still passed on.
    if (_movie)
        _movie->setChanged(true);
}

std::optional<ZKColor> LVTrack::operationColorAsZKColor() const
{
    return ZKColorFromRGBColor(unrestrictedHelper("operationColorAsZKColor").operationColor());
}
// An absent colour sets black; it doesn't keep the present one.
void LVTrack::setOperationColorWithZKColor(const std::optional<ZKColor>& color)
{
    unrestrictedHelper("setOperationColorWithZKColor:")
        .setOperationColor(RGBColorFromZKColor(color.value_or(ZKColor::black())));
}

float LVTrack::playerTransparency() const
{
    // Transparency is read from the operation colour as 1 minus the mean of the three components
    // over 65535. All at 65535 gives 0, all at 0 gives 1, and red alone at 65535 gives 1 - 1/3,
    // about 0.67. Dividing by 3.0 times the maximum keeps the fraction, which integer division
    // would drop.
    auto [red, green, blue] = unrestrictedHelper("playerTransparency").operationColor();
    return float(1 - (red + green + blue) / (3.0 * UINT16_MAX));
}

void LVTrack::setPlayerTransparency(float transparency)
{
    // The inverse of playerTransparency(): 0.25 gives 0.75 * 65535 = 49151.25, so 49151 in each
    // component, and reading it back gives about 0.250004. From 0 to 1 the level runs from 65535
    // down to 0. This overwrites any operation colour set before, since both share the one value.
    auto level = std::uint16_t(saturatingCast<std::int32_t>((1.0 - transparency) * UINT16_MAX));
    unrestrictedHelper("setPlayerTransparency:").setOperationColor({level, level, level});
}

} // namespace lumavex
