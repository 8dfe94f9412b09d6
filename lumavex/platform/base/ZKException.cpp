#include <lumavex/platform/base/ZKException.h>

#include <lumavex/platform/base/Log.h>

namespace lumavex {

ZKException::ZKException(std::string_view name, std::string_view reason)
    : _name(name)
    , _reason(reason)
{
}

bool runCatching(const std::function<void()>& work, std::string_view logPrefix) noexcept
{
    try {
        work();
        return true;
    } catch (const std::exception& exception) {
        logLine(std::string(logPrefix) + exception.what());
    } catch (...) {
        logLine(std::string(logPrefix) + "(unknown)");
    }
    return false;
}

} // namespace lumavex
