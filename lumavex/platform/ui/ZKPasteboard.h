#pragma once

#include <lumavex/platform/base/ZKObject.h>
#include <lumavex/platform/window/DataOffer.h>

namespace lumavex {

/// An array of paths.
inline constexpr std::string_view ZKFilenamesPboardType = "ZKFilenamesPboardType";
inline constexpr std::string_view ZKStringPboardType = "ZKStringPboardType";
inline constexpr std::string_view ZKURLPboardType = "ZKURLPboardType";
inline constexpr std::string_view ZKTIFFPboardType = "ZKTIFFPboardType";
/// An array of the types of the files that a drag's source will write where it is dropped.
inline constexpr std::string_view ZKFilesPromisePboardType = "ZKFilesPromisePboardType";

/// One thing that is copied or dragged, in each of the forms that its owner offers. For the main thread.
///
/// Other programs see paths and URLs as `text/uri-list`, text and TIFF under their media types, and the
/// data of any other type under a name of ours.
class ZKPasteboard : public ZKObject {
public:
    using Provider = std::function<Value(std::string_view type)>;

    /// The clipboard as it is now. What is put on it reaches other programs.
    [[nodiscard]] static std::shared_ptr<ZKPasteboard> generalPasteboard();
    /// What another program offers.
    [[nodiscard]] static std::shared_ptr<ZKPasteboard> withOffer(const DataOffer& offer);
    /// The contents for other programs.
    [[nodiscard]] DataOffer offer() const;

    [[nodiscard]] bool offers(std::string_view type) const;
    /// The first of `wanted` that it offers.
    [[nodiscard]] std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& wanted) const;

    /// Nil or empty for a type that it doesn't offer. What another program put there may be of any kind.
    [[nodiscard]] Value propertyListForType(std::string_view type) const;
    [[nodiscard]] Data dataForType(std::string_view type) const { return propertyListForType(type).dataValue(); }
    [[nodiscard]] std::optional<ZKURL> URL() const { return propertyListForType(ZKURLPboardType).as<ZKURL>(); }

    void clearContents();
    /// Nil withdraws the type.
    void setPropertyList(Value value, std::string_view type);
    /// Offers types whose values are made only when somebody first asks for them.
    void addTypes(const std::vector<std::string>& types, const Provider& provider);

private:
    struct Form {
        std::string type;
        Value value;
        Provider provider;
    };

    void adopt(const DataOffer& offer);
    void adoptURIList(std::string_view list);
    void withdraw(std::string_view type);
    [[nodiscard]] std::optional<Data> dataForMediaType(std::string_view mediaType) const;
    void publish() const;

    std::vector<std::shared_ptr<Form>> _forms;
    bool _isGeneral = false;
};

/// Those URLs in the form of `text/uri-list`.
[[nodiscard]] Data uriListOf(const std::vector<ZKURL>& urls);

} // namespace lumavex
