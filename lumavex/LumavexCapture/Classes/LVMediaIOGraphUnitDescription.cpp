/*
 * Ties a node to its graph without owning the graph. A description made from a shared pointer can
 * tell when the graph is gone, while one made from a reference relies on the caller to keep it
 * alive. Designation lookups go through graph(), so a graph known to be gone gives an error status
 * and isn't called.
 */
#include <lumavex/LumavexCapture/Classes/LVMediaIOGraphUnitDescription.h>
#include <lumavex/core/LVError.h>

namespace lumavex {

std::shared_ptr<LVMediaIOGraphUnitDescription> LVMediaIOGraphUnitDescription::graphUnitDescriptionWithGraphNode(
    GraphNode node, const std::shared_ptr<CaptureGraph>& graph)
{
    return std::make_shared<LVMediaIOGraphUnitDescription>(node, graph.get(), graph);
}

std::shared_ptr<LVMediaIOGraphUnitDescription> LVMediaIOGraphUnitDescription::graphUnitDescriptionWithGraphNode(
    GraphNode node, CaptureGraph& graph)
{
    return std::make_shared<LVMediaIOGraphUnitDescription>(node, &graph, std::weak_ptr<CaptureGraph>());
}

// _isShared reads the member _owner, as the parameter has been moved from by then. This needs
// _owner to be declared before _isShared.
LVMediaIOGraphUnitDescription::LVMediaIOGraphUnitDescription(
    GraphNode node, CaptureGraph* graph, std::weak_ptr<CaptureGraph> owner)
    : _graph(graph)
    , _owner(std::move(owner))
    , _isShared(!_owner.expired())
    , _graphNode(node)
{
}

CaptureGraph* LVMediaIOGraphUnitDescription::graph() const
{
    // A graph held through a shared pointer is known to be gone once that is.
    if (_isShared && _owner.expired())
        return nullptr;
    return _graph;
}

void LVMediaIOGraphUnitDescription::setGraph(CaptureGraph& graph)
{
    _graph = &graph;
    // A reference brings no owner. If the old one stayed, graph() would return null for the new
    // graph once the earlier graph was gone.
    _owner.reset();
    _isShared = false;
}

bool LVMediaIOGraphUnitDescription::getNodeFunctionalDesignation(
    std::uint32_t& designation, std::uint32_t& index, std::shared_ptr<ZKError>* error) const
{
    if (error)
        error->reset();
    auto* graph = this->graph();
    Errstat status = graph ? graph->getNodeDesignation(_graphNode, designation, index) : kGraphInvalidNodeError;
    if (status && error)
        *error = ZKError::errorWithDomain(ZKErrstatErrorDomain, status);
    return !status;
}

} // namespace lumavex
