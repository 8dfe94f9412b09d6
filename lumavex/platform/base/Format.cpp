/*
 * Expands a format by scanning for percent signs and matching each directive to one argument. The
 * reader rebuilds a layout from the parts it recognises, and the argument is converted to the
 * conversion's type before fmt prints it, so the two agree whatever the format asks for.
 */
#include <lumavex/platform/base/Format.h>

#include <fmt/printf.h>

namespace lumavex {
namespace {

constexpr std::string_view digits = "0123456789";

/// Takes up to `most` leading characters that are among `characters`.
std::string_view take(std::string_view& text, std::string_view characters, std::size_t most)
{
    auto taken = text.substr(0, std::min(text.find_first_not_of(characters), most));
    text.remove_prefix(taken.size());
    return taken;
}

struct Directive {
    std::optional<std::size_t> position;
    /// "%", the flags, the width and the precision.
    std::string layout = "%";
    char conversion = 0;

    /// Reads what follows a percent sign, and moves `text` past it if it is a directive.
    static std::optional<Directive> read(std::string_view& text)
    {
        Directive directive;
        auto rest = text;
        // Digits count as a position only before "$": "%2$@" gives index 1. In "%10d" they are the
        // width, so reading starts over.
        if (auto number = take(rest, digits, 2); !number.empty() && !take(rest, "$", 1).empty())
            directive.position = Value(number).unsignedValue() - 1;
        else
            rest = text;
        directive.layout += take(rest, "-+ #0", 5);
        directive.layout += take(rest, digits, 3);
        // The added 0 keeps a bare point valid: "%.f" becomes "%.0f", and "%.2f" becomes "%.02f",
        // still two places.
        if (!take(rest, ".", 1).empty())
            directive.layout += ".0" + std::string(take(rest, digits, 2));
        // Length modifiers are dropped, since `apply` settles the argument's type itself.
        take(rest, "hlqzjt", 2);
        auto conversion = take(rest, "@sdiuxXocpfeEgG", 1);
        if (conversion.empty())
            return std::nullopt;
        directive.conversion = conversion[0];
        text = rest;
        return directive;
    }

    std::string apply(const Value& argument) const
    {
        switch (conversion) {
        case '@':
        case 's':
            return fmt::sprintf(layout + 's', argument.description());
        case 'd':
        case 'i':
            return fmt::sprintf(layout + 'd', argument.integerValue());
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            return fmt::sprintf(layout + conversion, argument.unsignedValue());
        case 'c':
            // A string comes out whole here, and width and flags are ignored.
            return argument.isString() ? argument.stringValue() : std::string(1, char(argument.integerValue()));
        case 'p':
            return fmt::sprintf("0x%x", argument.unsignedValue());
        default:
            return fmt::sprintf(layout + conversion, argument.doubleValue());
        }
    }
};

} // namespace

std::string formatValues(std::string_view format, const Array& arguments)
{
    std::string text;
    std::size_t next = 0;
    for (auto percent = format.find('%'); percent != format.npos; percent = format.find('%')) {
        text += format.substr(0, percent);
        format.remove_prefix(percent + 1);
        if (auto directive = Directive::read(format)) {
            // A numbered directive doesn't advance `next`, so "%2$@ %@" takes the second argument,
            // then the first.
            std::size_t index = directive->position ? *directive->position : next++;
            text += directive->apply(index < arguments.size() ? arguments[index] : Value());
        } else {
            // "%%" isn't a directive either: one percent is written and the second skipped.
            text += '%';
            take(format, "%", 1);
        }
    }
    return text += format;
}

} // namespace lumavex
