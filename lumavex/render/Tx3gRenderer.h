#pragma once

#include <lumavex/platform/graphics/ZKAttributedString.h>
#include <lumavex/render/TextRendererBase.h>

namespace lumavex {

/// A renderer of 3GPP timed text: it shows one string, styled with the keys of LVSubtitleAttributes.h.
class Tx3gRenderer : public TextRendererBase {
public:
    /// Null shows nothing.
    virtual void SetAttributedString(ZKAttributedStringRef string);

    /// Even a key that it doesn't know makes the display dirty.
    Errstat SetProperty(std::string_view key, const Value& value) override;
    [[nodiscard]] bool IsDisplayDirty() const override { return _isDirty; }

protected:
    [[nodiscard]] const ZKAttributedStringRef& string() const { return _string; }
    /// Whether the display is on, or the string begins with forced text.
    [[nodiscard]] bool shouldShowString() const;
    void setDirty(bool isDirty) { _isDirty = isDirty; }

private:
    ZKAttributedStringRef _string;
    bool _isDirty = false;
};

} // namespace lumavex
