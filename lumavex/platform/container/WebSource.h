#pragma once

#include <lumavex/platform/container/ByteSource.h>

namespace lumavex {

class ZKThread;

/// An http or https resource. One thread downloads it into a nameless temporary file, and jumps with
/// a range request to wherever a reader is waiting, if the server allows that.
class WebSource final : public ByteSource {
public:
    [[nodiscard]] static std::shared_ptr<ByteSource> open(
        const ZKURL& url, const NetworkOptions& options, std::shared_ptr<ZKError>* error);
    ~WebSource() override;

    std::optional<ZKURL> url() const override;
    std::optional<std::uint64_t> size() const override;
    bool isRemote() const override { return true; }
    std::vector<ByteRange> loadedRanges() const override;
    std::shared_ptr<ZKError> failure() const override;
    void setLimitsReadAhead(bool limits) const override;
    std::optional<double> transferRate() const override;
    std::optional<std::size_t> readSome(
        std::uint64_t offset, std::span<std::uint8_t> buffer, std::shared_ptr<ZKError>* error) const override;

private:
    class Download;
    explicit WebSource(std::shared_ptr<Download> download);

    std::shared_ptr<Download> _download;
    std::shared_ptr<ZKThread> _thread;
};

} // namespace lumavex
