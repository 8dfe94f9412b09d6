/*
 * Picks a movie file type by a path's extension and writes the box that names the type at the
 * start of a file. Both look in one table, and MOV, which has no row there, is what remains when
 * no extension matches.
 */
#include <lumavex/platform/container/MovieFileType.h>

#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/container/BoxWriter.h>

#include <algorithm>

namespace lumavex {
namespace {

struct Family {
    MovieFileType type;
    std::string_view extension;
    /// The first is the major brand.
    std::string_view brands;
};

constexpr Family families[] = {
    {MovieFileType::MP4, ".mp4", "mp42isomiso4"},
    {MovieFileType::M4V, ".m4v", "M4V mp42isom"},
    {MovieFileType::M4A, ".m4a", "M4A mp42isom"},
    {MovieFileType::ThreeGP, ".3gp", "3gp6isom"},
};

} // namespace

MovieFileType movieFileTypeForPath(std::string_view path)
{
    auto found = std::ranges::find_if(
        families, [&](const Family& family) { return lowercased(path).ends_with(family.extension); });
    return found == std::end(families) ? MovieFileType::MOV : found->type;
}

Data fileTypeBox(MovieFileType type)
{
    BoxWriter writer;
    if (auto family = std::ranges::find(families, type, &Family::type); family != std::end(families)) {
        writer.box("ftyp", [&] {
            // For MP4 this gives the major brand mp42, a version of 0, then mp42, isom and iso4.
            writer.text(family->brands.substr(0, 4));
            writer.u32(0);
            writer.text(family->brands);
        });
    }
    return writer.take();
}

} // namespace lumavex
