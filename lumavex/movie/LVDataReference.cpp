#include <lumavex/movie/LVDataReference.h>

#include <lumavex/movie/MovieBackends.h>

namespace lumavex {

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithReferenceToFile(const std::string& path)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceToFile(path) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithReferenceToURL(const ZKURL& url)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceToURL(url) : nullptr;
}

std::shared_ptr<LVDataReference> LVDataReference::dataReferenceWithReferenceToData(
    const Data& data, std::string_view name, std::string_view MIMEType)
{
    auto legacy = MovieBackends::legacy();
    return legacy ? legacy->dataReferenceToData(data, name, MIMEType) : nullptr;
}

} // namespace lumavex
