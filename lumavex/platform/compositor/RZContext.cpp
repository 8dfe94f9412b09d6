/*
 * Connects a layer tree with the thread that draws it. Changes call setNeedsCommit, which signals
 * a source on the creating thread's run loop; its handler commits, which takes a snapshot of the
 * tree and passes it to the render loop. Layers that leave are remembered weakly and told at the
 * next commit.
 */
#include <lumavex/platform/compositor/RZContext.h>

#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/compositor/RenderLoop.h>

namespace lumavex {

RZContext::RZContext(std::shared_ptr<DWSurface> surface)
    : _loop(std::make_shared<RenderLoop>(std::move(surface)))
    , _thread(ZKThread::start("RZCompositor",
          [loop = _loop] {
              const Subscription releaseWaiters([&] { loop->stop(); });
              loop->run();
          }))
    , _commitSource(std::make_shared<SignalledSource>([this] {
        // While a transaction is open, the commit is put off until it closes and the source is
        // signalled again.
        if (!RZTransaction::whenClosed([source = _commitSource] { source->signal(); }) && _needsCommit)
            commit();
    }))
{
    ZKRunLoop::currentRunLoop()->add(_commitSource, ZKRunLoopCommonModes);
}

RZContext::~RZContext()
{
    // The handler uses this, so it goes first. The thread is joined before the layer is let go,
    // and as no commit will follow, the departed layers are told here.
    _commitSource->invalidate();
    _loop->stop();
    _thread->join();
    setLayer(nullptr);
    dismissDepartedLayers();
}

void RZContext::setLayer(RZLayerRef layer)
{
    if (layer == _layer)
        return;
    if (layer) {
        layer->detach();
        layer->_context = this;
    }
    if (const RZLayerRef former = std::exchange(_layer, std::move(layer))) {
        former->_context = nullptr;
        layerDidLeave(former);
    }
    setNeedsCommit();
}

void RZContext::setScale(double scale)
{
    if (scale > 0 && std::exchange(_scale, scale) != scale)
        setNeedsCommit();
}

void RZContext::setVisible(bool isVisible)
{
    if (std::exchange(_isVisible, isVisible) != isVisible)
        setNeedsCommit();
}

void RZContext::setDisplay(std::uint32_t number, std::uint32_t mask)
{
    _displayNumber = number;
    _displayMask = mask;
    setNeedsCommit();
}

void RZContext::setNeedsCommit()
{
    // Many changes before a commit lead to one signal.
    if (!std::exchange(_needsCommit, true))
        _commitSource->signal();
}

void RZContext::flush()
{
    commit();
    _loop->waitUntilDrawn();
}

void RZContext::layerDidLeave(const RZLayerRef& layer) { _departedLayers.push_back(layer); }

void RZContext::dismissDepartedLayers()
{
    // The list is emptied before the calls, so a layer that leaves during one is kept for the next
    // round.
    for (const auto& departed : std::exchange(_departedLayers, {})) {
        if (const RZLayerRef layer = departed.lock(); layer && !layer->context())
            layer->updatePresence(false, nullptr);
    }
}

void RZContext::commit()
{
    if (std::exchange(_isCommitting, true))
        return;
    const Subscription whenDone([this] { _isCommitting = false; });
    // Cleared before the work, so that a change made during the commit asks for another one.
    _needsCommit = false;
    dismissDepartedLayers();

    const RZLayerRef root = _layer;
    auto scene = _isVisible ? std::make_shared<RenderLoop::Scene>() : nullptr;
    if (scene && root) {
        *scene = {root->createSnapshot(_scale), _scale};
        scene->tree.forEachLayer([this](const LayerSnapshot& layer) {
            if (layer.queue)
                layer.queue->setDisplayMask(_displayMask);
        });
    }
    _loop->show(std::move(scene));
    // Taking the snapshot may have replaced the root, and a layer that has left mustn't be told
    // that it is present.
    if (root && root == _layer)
        root->updatePresence(_isVisible, this);
}

} // namespace lumavex
