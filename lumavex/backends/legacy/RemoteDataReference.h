#pragma once

#include <lumavex/backends/legacy/RemoteObject.h>
#include <lumavex/movie/LVDataReference.h>

namespace lumavex {

/// A data reference that LumavexServer keeps.
class RemoteDataReference final : public LVDataReference {
public:
    explicit RemoteDataReference(wire::Proxy proxy)
        : _remote(proxy)
    {
    }

    /// These take over the references that came with the proxies. Null, or nothing, for proxy 0.
    [[nodiscard]] static std::shared_ptr<LVDataReference> withProxy(wire::Proxy proxy);
    [[nodiscard]] static std::vector<std::shared_ptr<LVDataReference>> withProxies(const wire::Proxies& proxies);

    LVProxy proxy() const override { return _remote.proxy(); }
    std::optional<std::string> dataRefType() const override { return _remote.call(routine::dataRefType); }
    std::optional<Data> dataRefData() const override { return _remote.call(routine::dataRefData); }
    std::optional<Data> dataRef() const override { return unlessEmpty(_remote.call(routine::dataRefHandle)); }
    std::optional<std::string> referenceFile() const override { return _remote.call(routine::referenceFile); }
    std::optional<ZKURL> referenceURL() const override
    {
        return ZKURL::URLWithString(_remote.call(routine::referenceURL).value_or(""));
    }
    std::optional<Data> referenceData() const override { return unlessEmpty(_remote.call(routine::referenceData)); }
    std::optional<std::string> name() const override { return _remote.call(routine::dataRefName); }
    std::optional<std::string> MIMEType() const override { return _remote.call(routine::mimeType); }
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    void setDataRef(const Data& contents) override { std::ignore = _remote.call(routine::setDataRef, contents); }
    // Reports nothing, as the method promises; a server that has gone is announced by the controller.
    void setDataRefType(std::string_view type) override
    {
        std::ignore = _remote.call(routine::setDataRefType, std::string(type));
    }

    bool isEqual(const ZKObject& other) const override;

private:
    RemoteObject _remote;
};

} // namespace lumavex
