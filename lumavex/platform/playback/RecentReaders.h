#pragma once

#include <lumavex/platform/container/Media.h>

#include <algorithm>
#include <list>

namespace lumavex {

/// The readers of the media that one track presented last. A track may cut between any number of
/// media, and each reader holds a decoder, so only a few are kept.
template <class Reader>
class RecentReaders {
public:
    /// A new reader is made from the media and `arguments`.
    template <class... Arguments>
    [[nodiscard]] Reader& readerOf(const MediaRef& media, const Arguments&... arguments)
    {
        if (auto found = std::ranges::find(_readers, media, &Reader::media); found != _readers.end())
            _readers.splice(_readers.begin(), _readers, found);
        else
            _readers.emplace_front(media, arguments...);
        if (_readers.size() > mostReaders)
            _readers.pop_back();
        return _readers.front();
    }

private:
    static constexpr std::size_t mostReaders = 2;
    std::list<Reader> _readers;
};

} // namespace lumavex
