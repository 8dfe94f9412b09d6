#pragma once

#include <lumavex/platform/container/OpenMovie.h>
#include <lumavex/platform/container/SaveMovie.h>
#include <tests/support/Clips.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

namespace lumavex::test {

inline const OpenOptions anyReference {.allowsReference = [](const ZKURL&) { return true; }};

class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const std::string& path)
        : _file(withFile(path))
    {
    }
    std::optional<std::uint64_t> size() const override { return _file->size(); }
    std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const override
    {
        bytesRead += buffer.size();
        return _file->readSome(offset, buffer, error);
    }

    mutable std::uint64_t bytesRead = 0;

private:
    std::shared_ptr<ByteSource> _file;
};

/// These throw if they fail.
[[nodiscard]] Composition opened(const std::string& path, const OpenOptions& options = {});
std::string saved(const Composition& movie, const std::string& path, const SaveOptions& options = {});
[[nodiscard]] std::vector<Data> sampleBytes(const Media& media);

/// Frames `first` to `last` of a clip with 30 a second.
[[nodiscard]] TLTimeRange frames(int first, int last);
[[nodiscard]] std::vector<int> joined(std::initializer_list<std::vector<int>> lists);
/// The bar code that our own decoder finds at each thirtieth of a second; -1 in an empty edit.
[[nodiscard]] std::vector<int> presentedBarCodes(const Composition& movie);

} // namespace lumavex::test
