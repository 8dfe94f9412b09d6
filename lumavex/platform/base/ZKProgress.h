#pragma once

#include <lumavex/platform/base/ZKObject.h>

#include <mutex>

namespace lumavex {

/// How far some work has come, as a tree in which each child stands for a share of its parent's
/// units. Any thread may use it. The keys "fractionCompleted", "completedUnitCount",
/// "totalUnitCount" and "cancelled" can be observed.
class ZKProgress final : public ZKObject {
public:
    /// A child of the calling thread's current progress, if it has one.
    [[nodiscard]] static std::shared_ptr<ZKProgress> progressWithTotalUnitCount(std::int64_t total);
    /// Until the subscription ends, the first progress that this thread makes takes over that many units.
    Subscription becomeCurrentWithPendingUnitCount(std::int64_t units);
    /// The child of a cancelled progress is cancelled too.
    void addChild(const std::shared_ptr<ZKProgress>& child, std::int64_t units);

    [[nodiscard]] std::int64_t totalUnitCount() const { return _total; }
    void setTotalUnitCount(std::int64_t total);
    /// Without the units that children stand for.
    [[nodiscard]] std::int64_t completedUnitCount() const { return _completed; }
    void setCompletedUnitCount(std::int64_t completed);
    /// From 0 to 1, children included; 0 while there is no total.
    [[nodiscard]] double fractionCompleted() const;

    /// Cancels all below it too. The work is expected to look at `isCancelled`.
    void cancel();
    [[nodiscard]] bool isCancelled() const { return _isCancelled; }

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    struct Child {
        std::shared_ptr<ZKProgress> progress;
        std::int64_t units;
    };

    [[nodiscard]] std::vector<Child> children() const;
    void changeFraction(const std::function<void()>& change);

    std::atomic<std::int64_t> _total = 0;
    std::atomic<std::int64_t> _completed = 0;
    std::atomic<bool> _isCancelled = false;
    mutable std::mutex _mutex;
    std::weak_ptr<ZKProgress> _parent;
    std::vector<Child> _children;
};

} // namespace lumavex
