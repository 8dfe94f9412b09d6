#include <lumavex/platform/base/ZKProgress.h>

#include <lumavex/platform/base/KeyTable.h>

#include <algorithm>

namespace lumavex {
namespace {

struct Offer {
    std::weak_ptr<ZKProgress> parent;
    std::int64_t units = 0;
};

Offer& currentOffer()
{
    thread_local Offer offer;
    return offer;
}

} // namespace

std::shared_ptr<ZKProgress> ZKProgress::progressWithTotalUnitCount(std::int64_t total)
{
    auto progress = std::make_shared<ZKProgress>();
    progress->_total = total;
    if (auto parent = currentOffer().parent.lock())
        parent->addChild(progress, std::exchange(currentOffer().units, 0));
    return progress;
}

Subscription ZKProgress::becomeCurrentWithPendingUnitCount(std::int64_t units)
{
    return Subscription([outer = std::exchange(currentOffer(), {weak(this), units})] { currentOffer() = outer; });
}

void ZKProgress::addChild(const std::shared_ptr<ZKProgress>& child, std::int64_t units)
{
    changeFraction([&] {
        std::scoped_lock lock(_mutex, child->_mutex);
        child->_parent = weak(this);
        _children.push_back({child, units});
    });
    if (isCancelled())
        child->cancel();
}

void ZKProgress::setTotalUnitCount(std::int64_t total)
{
    ChangingKey changing(*this, "totalUnitCount");
    changeFraction([&] { _total = total; });
}

void ZKProgress::setCompletedUnitCount(std::int64_t completed)
{
    ChangingKey changing(*this, "completedUnitCount");
    changeFraction([&] { _completed = completed; });
}

double ZKProgress::fractionCompleted() const
{
    auto done = double(completedUnitCount());
    for (const Child& child : children())
        done += double(child.units) * child.progress->fractionCompleted();
    auto total = double(totalUnitCount());
    return total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0;
}

void ZKProgress::cancel()
{
    if (isCancelled())
        return;
    ChangingKey changing(*this, "cancelled");
    _isCancelled = true;
    for (const Child& child : children())
        child.progress->cancel();
}

std::vector<ZKProgress::Child> ZKProgress::children() const
{
    std::scoped_lock lock(_mutex);
    return _children;
}

/// Announces the change here and in every ancestor.
void ZKProgress::changeFraction(const std::function<void()>& change)
{
    ChangingKey changing(*this, "fractionCompleted");
    std::unique_lock lock(_mutex);
    auto parent = _parent.lock();
    lock.unlock();
    if (parent)
        parent->changeFraction(change);
    else
        change();
}

const KeyTable& ZKProgress::keyTable() const
{
    static const auto& table = *new KeyTable(&ZKObject::keyTable(),
        {key("fractionCompleted", &ZKProgress::fractionCompleted), key("cancelled", &ZKProgress::isCancelled),
            key("totalUnitCount", &ZKProgress::totalUnitCount, &ZKProgress::setTotalUnitCount),
            key("completedUnitCount", &ZKProgress::completedUnitCount, &ZKProgress::setCompletedUnitCount)});
    return table;
}

} // namespace lumavex
