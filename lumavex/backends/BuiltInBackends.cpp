/*
 * Supplies the built-in movie backends as a list, with the modern one before the legacy one.
 */
#include <lumavex/backends/legacy/LegacyBackend.h>
#include <lumavex/backends/modern/ModernBackend.h>
#include <lumavex/movie/MovieBackends.h>

namespace lumavex {

std::vector<std::shared_ptr<MovieBackend>> MovieBackends::builtIn()
{
    return {std::make_shared<ModernBackend>(), makeLegacyBackend()};
}

} // namespace lumavex
