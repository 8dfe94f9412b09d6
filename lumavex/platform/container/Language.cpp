/*
 * Converts between three-letter language names and the 16-bit codes of movie files. Codes below
 * 0x400 are looked up by position in two strings, and higher ones hold three letters of five bits
 * each. Reading accepts both forms, while a writer chooses one by the function it calls. What
 * can't be named becomes "und", except that a search for a classic code gives nothing.
 */
#include <lumavex/platform/container/Language.h>

#include <algorithm>

namespace lumavex {
namespace {

constexpr std::string_view undetermined = "und";

/// Classic codes are positions in these two runs, ten to a line.
constexpr std::string_view fromZero = "eng fra deu ita nld swe spa dan por nor "
                                      "heb jpn ara fin ell isl mlt tur hrv zho "
                                      "urd hin tha kor lit pol hun est lav sme "
                                      "fao fas rus zho nld gle sqi ron ces slk "
                                      "slv yid srp mkd bul ukr bel uzb kaz aze "
                                      "aze hye kat ron kir tgk tuk mon mon pus "
                                      "kur kas snd bod nep san mar ben asm guj "
                                      "pan ori mal kan tam tel sin mya khm lao "
                                      "vie ind tgl msa msa amh tir orm som swa "
                                      "kin run nya mlg epo ";
constexpr std::string_view from128 = "cym eus cat lat que grn aym tat uig dzo "
                                     "jav sun glg afr bre iku gla glv gle ton "
                                     "grc kal aze ";
// Three letters and a space. Every entry needs its space, the last of a line too, or all later
// positions shift.
constexpr std::size_t entryWidth = 4;

std::string_view classicLanguage(std::size_t code)
{
    std::string_view run = code < 128 ? fromZero : from128;
    // Code 11 gives position 44, "jpn", and code 130 gives position 8 of the second run, "cat".
    // Codes in the gap from 95 to 127, or above 150, fall past the end of their run.
    std::size_t position = (code < 128 ? code : code - 128) * entryWidth;
    return position < run.size() ? run.substr(position, 3) : undetermined;
}

bool isLanguage(std::string_view text)
{
    return text.size() == 3 && std::ranges::all_of(text, [](char letter) { return letter >= 'a' && letter <= 'z'; });
}

} // namespace

std::string languageFromCode(std::uint16_t code)
{
    if (isClassicLanguageCode(code))
        return std::string(classicLanguage(code));
    std::string letters;
    // 0x15C7 splits into 5, 14 and 7, which are "eng". Five bits can also hold 0 and 27 to 31,
    // which are no letters, so the result is checked.
    for (int shift : {10, 5, 0})
        letters += char(0x60 + (code >> shift & 31));
    return isLanguage(letters) ? letters : std::string(undetermined);
}

std::uint16_t packedLanguageCode(std::string_view language)
{
    int code = 0;
    // "und" is 21, 14 and 4, packed as 0x55C4.
    for (char letter : isLanguage(language) ? language : undetermined)
        code = code << 5 | (letter - 0x60);
    return std::uint16_t(code);
}

std::optional<std::uint16_t> classicLanguageCode(std::string_view language)
{
    // Without this check an empty text would be found at position 0 and taken for English.
    if (!isLanguage(language))
        return std::nullopt;
    // The spaces let three letters match only at the start of an entry, so the division is exact.
    // A repeated language gets its lowest code: "zho" gives 19, not 33.
    if (auto position = fromZero.find(language); position != std::string_view::npos)
        return position / entryWidth;
    if (auto position = from128.find(language); position != std::string_view::npos)
        return 128 + position / entryWidth;
    return std::nullopt;
}

} // namespace lumavex
