#pragma once

#include <lumavex/platform/container/ByteSource.h>
#include <services/server/ServerObject.h>

namespace lumavex {

/// Where a movie's data lives: a path, a URL or bytes, as its type says.
struct ServerDataReference final : ServerObject {
    std::string type;
    Data contents;
    wire::Text name;
    wire::Text MIMEType;

    [[nodiscard]] static std::shared_ptr<ServerDataReference> ofType(std::string_view type, Data contents);
    [[nodiscard]] static std::shared_ptr<ServerDataReference> toFile(const std::string& path);
    [[nodiscard]] static std::shared_ptr<ServerDataReference> toURL(const ZKURL& url);
    [[nodiscard]] static std::shared_ptr<ServerDataReference> initWithCoder(ZKDecoder& coder);

    /// A file has both; bytes have neither.
    [[nodiscard]] std::optional<ZKURL> url() const;
    [[nodiscard]] std::optional<std::string> path() const;
    [[nodiscard]] std::shared_ptr<ByteSource> open(std::shared_ptr<ZKError>* error) const;

    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
};

} // namespace lumavex
