#pragma once

#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {

class ZKFont;
using ZKFontRef = std::shared_ptr<const ZKFont>;

/// A typeface at a size in points. A family that isn't installed is drawn with its usual substitute. Immutable.
class ZKFont final : public ZKObject {
public:
    struct Traits {
        bool isBold = false;
        bool isItalic = false;
        bool operator==(const Traits&) const = default;
    };
    /// In points; none is negative.
    struct Metrics {
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double xHeight = 0;
        /// Of the letter x, and so of every character of a monospaced font.
        double advance = 0;
    };
    static constexpr double systemFontSize = 13;

    /// A size that isn't positive gives the system font size.
    ZKFont(std::string_view familyName, double pointSize, Traits traits);

    [[nodiscard]] static ZKFontRef fontWithName(std::string_view familyName, double size);
    [[nodiscard]] static ZKFontRef systemFontOfSize(double size);
    [[nodiscard]] static ZKFontRef boldSystemFontOfSize(double size);
    [[nodiscard]] static ZKFontRef menuFontOfSize(double size) { return systemFontOfSize(size); }
    [[nodiscard]] static ZKFontRef monospacedSystemFontOfSize(double size);
    [[nodiscard]] static std::shared_ptr<ZKFont> initWithCoder(ZKDecoder& coder);

    [[nodiscard]] const std::string& familyName() const { return _familyName; }
    [[nodiscard]] double pointSize() const { return _pointSize; }
    [[nodiscard]] Traits traits() const { return _traits; }
    [[nodiscard]] Metrics metrics() const;
    [[nodiscard]] ZKFontRef withSize(double size) const;
    [[nodiscard]] ZKFontRef withTraits(Traits traits) const;

    [[nodiscard]] bool isEqual(const ZKObject& other) const override;
    [[nodiscard]] std::size_t hash() const override;
    void encodeWithCoder(ZKCoder& coder) const override;

private:
    const std::string _familyName;
    const double _pointSize;
    const Traits _traits;
};

} // namespace lumavex
