/*
 * Maps media type, format and kind to the factory that makes a renderer, starting with the
 * built-in ones. Registering and looking up share one mutex, while the factory itself runs outside
 * it.
 */
#include <lumavex/render/CEA608CustomRenderer.h>
#include <lumavex/render/CEA608FCCMorivaRenderer.h>
#include <lumavex/render/SubtitleTx3gCustomRenderer.h>
#include <lumavex/render/SubtitleTx3gMorivaRenderer.h>

#include <mutex>
#include <tuple>

namespace lumavex {
namespace {

struct Registry {
    std::mutex mutex;
    /// By media type, format and kind.
    std::map<std::tuple<Tetrakind, Tetrakind, Tetrakind>, TextRendererBase::Factory> factories {
        {{fourCC("clcp"), fourCC("c608"), 0}, CEA608FCCMorivaRenderer::CreateRenderer},
        {{fourCC("clcp"), fourCC("c708"), 0}, CEA608FCCMorivaRenderer::CreateRenderer},
        {{fourCC("clcp"), fourCC("c608"), kTextRendererKind_Custom}, CEA608CustomRenderer::CreateRenderer},
        {{fourCC("sbtl"), fourCC("tx3g"), 0}, SubtitleTx3gMorivaRenderer::CreateRenderer},
        {{fourCC("sbtl"), fourCC("tx3g"), kTextRendererKind_Custom}, SubtitleTx3gCustomRenderer::CreateRenderer},
    };
};

// Built on first use, which the language makes safe across threads, so a call during static
// initialisation finds the built-in entries too.
Registry& registry()
{
    static Registry registry;
    return registry;
}

} // namespace

void TextRendererBase::RegisterRendererFactory(Tetrakind mediaType, Tetrakind format, Tetrakind kind, Factory factory)
{
    const std::scoped_lock lock(registry().mutex);
    // The swap moves the replaced factory into the parameter, which outlives the lock, so whatever
    // it captured is destroyed after the mutex is free.
    registry().factories[{mediaType, format, kind}].swap(factory);
}

std::unique_ptr<TextRendererBase> TextRendererBase::CreateTextRenderer(
    Tetrakind mediaType, Tetrakind format, Tetrakind kind)
{
    std::unique_lock lock(registry().mutex);
    const auto found = registry().factories.find({mediaType, format, kind});
    // Copied under the lock, so another thread may replace the entry while this copy runs, and a
    // factory may itself use the registry without deadlock.
    const Factory factory = found == registry().factories.end() ? nullptr : found->second;
    lock.unlock();
    return factory ? factory() : nullptr;
}

} // namespace lumavex
