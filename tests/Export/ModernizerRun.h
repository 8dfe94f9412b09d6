#pragma once

#include <lumavex/Export/LVMovieModernizer.h>

#include <gtest/gtest.h>

#include <condition_variable>

namespace lumavex::test {

/// Runs a modernizer of `source` into `destination` to its end; `during` may act on it meanwhile.
inline std::shared_ptr<LVMovieModernizer> modernizeToEnd(const std::string& source, const std::string& destination,
    const std::function<void(LVMovieModernizer&)>& during = {})
{
    auto modernizer
        = LVMovieModernizer::initWithSourceURL(ZKURL::fileURLWithPath(source), ZKURL::fileURLWithPath(destination));
    std::mutex mutex;
    std::condition_variable ended;
    bool isDone = false;
    modernizer->modernizeWithCompletionHandler([&] {
        std::lock_guard lock(mutex);
        isDone = true;
        ended.notify_all();
    });
    if (during)
        during(*modernizer);
    std::unique_lock lock(mutex);
    EXPECT_TRUE(ended.wait_for(lock, std::chrono::seconds(120), [&] { return isDone; }));
    return modernizer;
}

/// While it lives, temporary files go to a folder of its own.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::string& folder)
    {
        if (const char* usual = getenv("TMPDIR"))
            _usual = usual;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride()
    {
        if (_usual)
            setenv("TMPDIR", _usual->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    std::optional<std::string> _usual;
};

} // namespace lumavex::test
