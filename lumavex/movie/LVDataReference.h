#pragma once

#include <lumavex/movie/MovieTypes.h>

namespace lumavex {

inline constexpr std::string_view LVDataReferenceTypeFile = "alis";
/// Bytes in memory.
inline constexpr std::string_view LVDataReferenceTypeHandle = "hndl";
inline constexpr std::string_view LVDataReferenceTypeURL = "url ";

/// Where a movie's data lives: a file, a URL or memory. The legacy engine makes and keeps these, so
/// the functions that make one answer null when it can't be reached.
class LVDataReference : public ZKObject {
public:
    static constexpr std::string_view archiveTypeKey = "kCoderDataReferenceType";
    static constexpr std::string_view archiveDataKey = "kCoderDataReferenceData";
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithReferenceToFile(const std::string& path);
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithReferenceToURL(const ZKURL& url);
    /// The name and the MIME type are hints at the data's format.
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithReferenceToData(
        const Data& data, std::string_view name = {}, std::string_view MIMEType = {});

    /// From what another reference answers to `dataRefData` and `dataRefType`.
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithDataRefData(
        const Data& contents, std::string_view type);
    /// From the bytes of a platform data reference of that type. Null without a type.
    [[nodiscard]] static std::shared_ptr<LVDataReference> dataReferenceWithDataRef(
        const Data& handle, std::string_view type);
    [[nodiscard]] static std::shared_ptr<LVDataReference> initWithCoder(ZKDecoder& coder);

    /// One of the `LVDataReferenceType…` values.
    [[nodiscard]] virtual std::optional<std::string> dataRefType() const = 0;
    [[nodiscard]] virtual std::optional<std::string> referenceFile() const = 0;
    [[nodiscard]] virtual std::optional<ZKURL> referenceURL() const = 0;
    [[nodiscard]] virtual std::optional<Data> referenceData() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<std::string> name() const { return std::nullopt; }
    [[nodiscard]] virtual std::optional<std::string> MIMEType() const { return std::nullopt; }
    /// The reference itself, in the form of its type.
    [[nodiscard]] virtual std::optional<Data> dataRefData() const { return std::nullopt; }
    /// The bytes of the platform's data reference.
    [[nodiscard]] virtual std::optional<Data> dataRef() const { return std::nullopt; }
    virtual void setDataRef(const Data& /*contents*/) { }
    virtual void setDataRefType(std::string_view /*type*/) { }
    [[nodiscard]] virtual LVProxy proxy() const { return 0; }

    [[nodiscard]] std::string className() const override { return "LVDataReference"; }
    [[nodiscard]] std::string description() const override;
    [[nodiscard]] std::size_t hash() const override;
    void encodeWithCoder(ZKCoder& coder) const override;
};

} // namespace lumavex
