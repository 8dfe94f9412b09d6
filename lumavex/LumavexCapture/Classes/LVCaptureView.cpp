/*
 * Shows a capture session's video in a view, with a fill colour behind the picture. The preview
 * attachment supplies the output and its connections; updateRendererView makes a renderer subview
 * while session and preview run and drops it when they stop, and the renderer's consumer is
 * registered with the output for the shown connection. previewBounds places the picture, and since
 * drawRect applies it, setNeedsDisplay is also how the class asks for a new layout. A delegate may
 * replace images on their way, and _mutex guards the delegate and the image size it leads to.
 */
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureVideoPreviewOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureView.h>
#include <lumavex/RenderingViews/LVRZLayerRendererView.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/KeyTable.h>
#include <lumavex/platform/base/ZKCoder.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/SBImage.h>
#include <lumavex/render/LVRZLayerRenderer.h>

#include <algorithm>
#include <cmath>

namespace lumavex {

// The callback is stored, not called, during construction, so it may refer to the unfinished view.
LVCaptureView::LVCaptureView(const DWRect& frame)
    : ZKView(frame)
    , _preview(*this, [this] { updateConnectionFromOutput(); })
{
}

LVCaptureView::~LVCaptureView()
{
    // The observations end before the members that their callbacks use are destroyed.
    _outputObservations.clear();
    _formatObservation.reset();
}

void LVCaptureView::setCaptureSession(const std::shared_ptr<LVCaptureSession>& session)
{
    _preview.setSession(session, [this](LVCaptureVideoPreviewOutput& output) {
        // Runs once, when the output is made, so later sessions do not add a second observer. The
        // flag can change on another thread, while subviews belong to the main one, so the update
        // is handed over when needed.
        _outputObservations.push_back(output.observe("_isPreviewRunning", {}, weakly(this, [](LVCaptureView& view) {
            if (ZKThread::isMainThread())
                view.updateRendererView();
            else
                ZKThread::mainThread()->perform(weakly(&view, &LVCaptureView::updateRendererView));
        })));
    });
}

void LVCaptureView::updateConnectionFromOutput() { setVideoPreviewConnection(_preview.connectionToShow(_connection)); }

// Null while there is no renderer view, which callers take as nothing to register.
std::shared_ptr<LVImageConsumer> LVCaptureView::rendererConsumer() const
{
    auto vendor = std::dynamic_pointer_cast<LVImageConsumerVendor>(_rendererView);
    return vendor ? vendor->imageConsumer() : nullptr;
}

// Moves the renderer's consumer from the old connection to the new one. Without an output, or with
// the connection already shown, it does nothing.
void LVCaptureView::setVideoPreviewConnection(const std::shared_ptr<LVCaptureConnection>& connection)
{
    auto& output = _preview.output();
    if (!output || connection == _connection)
        return;
    // Raises before anything changes, so the view keeps its old connection.
    _preview.requireAvailable(connection);
    // A connection that has left the output has lost its render helper, and asking the output
    // about it would raise, so the consumer is removed only from one still available.
    if (_connection && std::ranges::count(_preview.availableConnections(), _connection))
        if (auto consumer = rendererConsumer())
            output->removeImageConsumer(consumer, _connection, true);
    _formatObservation.reset();
    _connection = connection;
    if (connection) {
        // This may make the renderer and add its consumer to _connection, which must therefore be
        // set already. The check that follows keeps the consumer from being added twice.
        updateRendererView();
        if (auto consumer = rendererConsumer();
            consumer && !std::ranges::count(output->imageConsumersForConnection(connection), consumer))
            output->addImageConsumer(consumer, connection);
        // A new format can bring a new display size, so the redraw places the picture again.
        _formatObservation = ZKNotificationCenter::defaultCenter().addObserver(
            LVCaptureConnectionFormatDescriptionDidChangeNotification, connection,
            weakly(this, [](LVCaptureView& view) { view.setNeedsDisplay(); }));
    }
    setNeedsDisplay();
}

void LVCaptureView::setFillColor(std::optional<DWColor> color)
{
    _fillColor = color.value_or(DWColor::black());
    setNeedsDisplay();
}

void LVCaptureView::setPreservesAspectRatio(bool preserves)
{
    _preservesAspectRatio = preserves;
    setNeedsDisplay();
}

std::shared_ptr<LVCaptureViewDelegate> LVCaptureView::delegate() const
{
    std::lock_guard lock(_mutex);
    return _delegate.lock();
}

void LVCaptureView::setDelegate(const std::shared_ptr<LVCaptureViewDelegate>& delegate)
{
    {
        std::lock_guard lock(_mutex);
        _delegate = delegate;
    }
    // Called outside the lock, because it reads delegate(), which takes _mutex again.
    applyDelegateHelper();
}

// Gives the picture's place in the view: the delegate's image size if it overrides the aspect
// ratio, else the connection's clean aperture size, fitted into the bounds. An unknown size gives
// an empty rectangle.
DWRect LVCaptureView::previewBounds() const
{
    DWSize image;
    {
        std::lock_guard lock(_mutex);
        if (_usesDelegateImageAspectRatio)
            image = _delegateImageSize;
    }
    if (image.width <= 0 || image.height <= 0) {
        if (!_connection)
            return {};
        auto size = _connection->formatDescription()->attributeForKey(
            LVFormatDescriptionVideoCleanApertureDisplaySizeAttribute);
        image = size.as<DWSize>().value_or(DWSize {});
    }
    // Written as a negation so that NaN is turned away as well.
    if (!(image.width > 0) || !(image.height > 0))
        return {};
    auto area = bounds();
    if (!_preservesAspectRatio)
        return area;
    double across = area.size.width / image.width;
    double down = area.size.height / image.height;
    // The smaller scale wins, and the space left over is split evenly. For 1920 by 1080 in 800 by
    // 600, across is about 0.417 and down about 0.556, so the picture is 800 by 450 and starts 75
    // from the edge.
    DWRect fitted = down > across
        ? DWRect(area.origin.x, area.origin.y + (area.size.height - image.height * across) * 0.5, area.size.width,
              image.height * across)
        : DWRect(area.origin.x + (area.size.width - image.width * down) * 0.5, area.origin.y, image.width * down,
              area.size.height);
    // Rounding to whole units can reach past the view, so the result is cut back to the area.
    auto result = fitted.integral().intersection(area);
    result.size.width = std::max(result.size.width, 0.0);
    result.size.height = std::max(result.size.height, 0.0);
    return result;
}

// Brings the renderer view in line with whether video is running. It returns when nothing changed,
// so repeated calls cost little.
void LVCaptureView::updateRendererView()
{
    auto& session = _preview.session();
    auto& output = _preview.output();
    bool shows = session && session->isRunning() && output && output->_isPreviewRunning();
    if (shows == bool(_rendererView))
        return;
    if (_rendererView) {
        if (auto consumer = rendererConsumer()) {
            // The consumer is taken from the output while the renderer view still exists, since
            // rendererConsumer finds it through that view.
            if (_connection && std::ranges::count(output->imageConsumersForConnection(_connection), consumer))
                output->removeImageConsumer(consumer, _connection, true);
            if (auto renderer = std::dynamic_pointer_cast<LVRZLayerRenderer>(consumer))
                renderer->_setImageConsumerDelegateHelper({});
        }
        _rendererView->removeFromSuperview();
        _rendererView.reset();
    }
    if (shows) {
        auto frame = previewBounds();
        for (auto* component : {&frame.origin.x, &frame.origin.y, &frame.size.width, &frame.size.height})
            if (!std::isfinite(*component))
                *component = 0;
        _rendererView = std::make_shared<LVRZLayerRendererView>(frame);
        // Set before the consumer is registered, so that the first image already passes the
        // delegate.
        applyDelegateHelper();
        addSubview(_rendererView);
        if (auto consumer = rendererConsumer();
            consumer && _connection && !std::ranges::count(output->imageConsumersForConnection(_connection), consumer))
            output->addImageConsumer(consumer, _connection);
    }
    setNeedsDisplay();
}

// Installs the view as the renderer's helper only if the delegate has willDisplayImage at this
// moment. A function filled in later takes effect at the next setDelegate or new renderer.
void LVCaptureView::applyDelegateHelper()
{
    auto renderer = std::dynamic_pointer_cast<LVRZLayerRenderer>(rendererConsumer());
    if (!renderer)
        return;
    auto held = delegate();
    if (held && held->willDisplayImage)
        renderer->_setImageConsumerDelegateHelper(std::weak_ptr<LVImageConsumerDelegateHelper>(shared(this)));
    else
        renderer->_setImageConsumerDelegateHelper({});
}

// Lets the delegate replace an image, and falls back to the original when it returns none or an
// empty one. The delegate is called without the lock.
std::shared_ptr<const SBImage> LVCaptureView::_alteredImageForImage(const std::shared_ptr<const SBImage>& image)
{
    auto held = delegate();
    if (!held || !held->willDisplayImage || !image)
        return image;
    auto altered = held->willDisplayImage(*this, image);
    DWSize size = altered ? altered->extent().size : DWSize {};
    bool usable = altered && size.width > 0 && size.height > 0;
    // A replacement of another size takes over the layout. If 1920 by 1080 becomes 1080 by 1080,
    // the view turns square; a following 540 by 540 has the same ratio and needs no new layout.
    bool follows = usable && (size.width != image->extent().size.width || size.height != image->extent().size.height);
    bool relayout;
    {
        std::lock_guard lock(_mutex);
        // Both heights are checked first, so neither division is by zero.
        bool ratioChanged = _delegateImageSize.height > 0 && size.height > 0
            && _delegateImageSize.width / _delegateImageSize.height != size.width / size.height;
        relayout = follows != _usesDelegateImageAspectRatio || (follows && ratioChanged);
        _delegateImageSize = size;
        _usesDelegateImageAspectRatio = follows;
    }
    if (relayout)
        ZKThread::mainThread()->perform(weakly(this, [](LVCaptureView& view) { view.setNeedsDisplay(); }));
    return usable ? altered : image;
}

bool LVCaptureView::isOpaque() const { return _fillColor.isOpaque(); }

void LVCaptureView::resizeSubviewsWithOldSize(DWSize)
{
    if (_rendererView)
        _rendererView->setFrame(previewBounds());
}

void LVCaptureView::drawRect(const DWRect& dirtyRect)
{
    // Places the renderer again at each drawing, before the fill, so it happens even when the
    // colour is clear and nothing is painted.
    resizeSubviewsWithOldSize(bounds().size);
    if (_fillColor.alpha <= 0)
        return;
    auto& context = currentGraphicsPort();
    context.setFillColor(_fillColor);
    context.fillRect(dirtyRect);
}

namespace {

// Both texts are part of the archive format. If one changed, older archives would read as lacking
// the value and get the default without any error.
constexpr std::string_view archivedFillColorKey = "kLVCaptureViewCoderFillColor";
constexpr std::string_view archivedAspectKey = "kLVCaptureViewCoderPreservesAspectRatio";
constexpr int archiveVersion = 1;

} // namespace

void LVCaptureView::encodeWithCoder(ZKCoder& coder) const
{
    ZKView::encodeWithCoder(coder);
    coder.setVersionForClassName("LVCaptureView", archiveVersion);
    coder.encode(Value(_fillColor), archivedFillColorKey);
    coder.encode(_preservesAspectRatio, archivedAspectKey);
}

bool LVCaptureView::decodeWithCoder(ZKDecoder& coder)
{
    // Any version but 1 is refused before the view's own fields are touched.
    if (!ZKView::decodeWithCoder(coder) || coder.versionForClassName("LVCaptureView") != archiveVersion)
        return false;
    _fillColor = coder.decode(archivedFillColorKey).as<DWColor>().value_or(DWColor::black());
    _preservesAspectRatio = coder.decode(archivedAspectKey).as<bool>().value_or(true);
    return true;
}

const KeyTable& LVCaptureView::keyTable() const
{
    // Session and connection have getters only in this table, while the aspect setting can also be
    // written by key.
    static const KeyTable table(&ZKView::keyTable(),
        {
            key("captureSession", &LVCaptureView::captureSession),
            key("videoPreviewConnection", &LVCaptureView::videoPreviewConnection),
            key("preservesAspectRatio", &LVCaptureView::preservesAspectRatio, &LVCaptureView::setPreservesAspectRatio),
        });
    return table;
}

std::shared_ptr<LVCaptureView> LVCaptureView::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVCaptureView>(coder);
}

} // namespace lumavex
