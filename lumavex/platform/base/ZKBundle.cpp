/*
 * Finds resource files below a folder and looks up texts in string tables. The two shared bundles
 * derive their folders from where the executable and the library lie on disk. The first lookup in
 * a table parses its file from each language folder that has one and merges them into one
 * dictionary, which the bundle then keeps, so a later change of the preferred languages doesn't
 * reach a table that is already loaded.
 */
#include <lumavex/platform/base/ZKBundle.h>

#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/PropertyList.h>
#include <lumavex/platform/base/Text.h>
#include <lumavex/platform/base/ZKLocale.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <ranges>

namespace lumavex {
namespace {

namespace fs = std::filesystem;

fs::path executablePath()
{
    std::error_code ignored;
    return fs::read_symlink("/proc/self/exe", ignored);
}

/// The file that this code was loaded from.
fs::path modulePath()
{
    Dl_info info {};
    link_map* module = nullptr;
    dladdr1(reinterpret_cast<void*>(&modulePath), &info, reinterpret_cast<void**>(&module), RTLD_DL_LINKMAP);
    std::error_code ignored;
    // The dynamic linker gives the main program an empty name, so code that is linked into the
    // program itself takes the executable's path.
    return module && module->l_name[0] ? fs::canonical(module->l_name, ignored) : executablePath();
}

void skipBlanksAndComments(std::string_view& source)
{
    for (source = trimmed(source); source.starts_with("//") || source.starts_with("/*"); source = trimmed(source)) {
        std::string_view closing = source[1] == '/' ? "\n" : "*/";
        auto end = source.find(closing, 2);
        source.remove_prefix(end == source.npos ? source.size() : end + closing.size());
    }
}

bool takeCharacter(std::string_view& source, char character)
{
    skipBlanksAndComments(source);
    bool isThere = source.starts_with(character);
    // The flag counts as 0 or 1, so only a matching character is dropped. Blanks and comments
    // before it are gone either way.
    source.remove_prefix(isThere);
    return isThere;
}

std::optional<std::string> takeQuoted(std::string_view& source)
{
    if (!takeCharacter(source, '"'))
        return std::nullopt;
    std::string text;
    for (std::size_t index = 0; index < source.size(); ++index) {
        char character = source[index];
        if (character == '"') {
            source.remove_prefix(index + 1);
            return text;
        }
        // A backslash takes the next character literally, except that n and t give a newline and a
        // tab; an escaped quote therefore doesn't end the text.
        if (character == '\\' && ++index < source.size())
            character = source[index] == 'n' ? '\n' : source[index] == 't' ? '\t' : source[index];
        text += character;
    }
    return std::nullopt;
}

} // namespace

Dictionary parseStringTable(std::string_view source)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (source.starts_with(byteOrderMark))
        source.remove_prefix(byteOrderMark.size());
    Dictionary table;
    while (auto key = takeQuoted(source)) {
        auto text = takeCharacter(source, '=') ? takeQuoted(source) : std::nullopt;
        // Entries read before the fault are kept. Where a key is repeated, its last text wins.
        if (!text || !takeCharacter(source, ';'))
            break;
        table.set(*key, *text);
    }
    return table;
}

ZKBundle::ZKBundle(std::string resourcePath)
    : _resourcePath(std::move(resourcePath))
{
}

const ZKBundle& ZKBundle::mainBundle()
{
    // Never destroyed, so the reference stays valid while static objects are torn down at exit. An
    // executable /opt/app/bin/player gives /opt/app/share/player.
    static const auto& bundle
        = *new ZKBundle(executablePath().parent_path().parent_path() / "share" / executablePath().filename());
    return bundle;
}

std::string ZKBundle::libraryFolder() { return modulePath().parent_path(); }

const ZKBundle& ZKBundle::libraryBundle()
{
    static const auto& bundle = *new ZKBundle(modulePath().parent_path().parent_path() / "share/lumavex");
    return bundle;
}

std::optional<std::string> ZKBundle::pathForResource(std::string_view name, std::string_view type) const
{
    // `concat` adds no separator, so the dot is put in by hand, and only when there is a type.
    std::string path = (fs::path(_resourcePath) / name).concat(type.empty() ? "" : ".").concat(type);
    std::error_code ignored;
    return fs::exists(path, ignored) ? std::optional(path) : std::nullopt;
}

Dictionary ZKBundle::propertyListNamed(std::string_view name) const
{
    auto path = pathForResource(name, "plist");
    return path ? dictionaryWithContentsOfFile(*path) : Dictionary();
}

std::string ZKBundle::localizedStringForKey(std::string_view key, std::string_view table) const
{
    // Held while loading too, so that two threads don't load the same table twice.
    std::scoped_lock lock(_mutex);
    if (!_tables.contains(table))
        _tables.set(table, loadTable(table));
    return _tables[table].dictionaryValue()[key].as<std::string>().value_or(std::string(key));
}

Dictionary ZKBundle::loadTable(std::string_view table) const
{
    // From most to least wanted: each language's full locale before its bare language, and English
    // last.
    std::vector<std::string> folders;
    for (const auto& language : ZKUserDefaults::standardUserDefaults().preferredLanguages())
        folders.insert(folders.end(), {ZKLocale(language).localeIdentifier(), ZKLocale(language).languageCode()});
    folders.emplace_back("en");

    Dictionary texts;
    // Merging replaces existing entries, so the most wanted folder has to come last. A key that it
    // lacks keeps the text of a less wanted one.
    for (const auto& folder : std::views::reverse(folders)) {
        if (auto path = pathForResource(folder + ".lproj/" + std::string(table), "strings"))
            texts.merge(parseStringTable(contentsOfFile(*path).value_or(Data()).text()));
    }
    return texts;
}

} // namespace lumavex
