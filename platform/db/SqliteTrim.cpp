#include "SqliteTrim.h"

#include <limits>
#include <new>
#include <sqlite3.h>

namespace wexo::db {

namespace {

// Which ends a form strips, passed to the library as the function's data.
const int StripFront = 1;
const int StripBack = 2;
const int StripBoth = StripFront | StripBack;

bool continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

bool lead(char byte)
{
    return static_cast<unsigned char>(byte) >= 0xC0;
}

} // namespace

SqliteTrim::SqliteTrim(std::string_view characters)
{
    for (size_t at = 0; at < characters.size();) {
        size_t end = at + 1;
        if (lead(characters[at]))
            while (end < characters.size() && continuation(characters[end]))
                ++end;
        const std::string_view character = characters.substr(at, end - at);
        m_places.try_emplace(character, m_places.size());
        if (character.size() > 1)
            m_longLengths.insert(character.size());
        at = end;
    }
}

void SqliteTrim::consider(Match& match, std::string_view character) const
{
    const auto found = m_places.find(character);
    if (found != m_places.end() && found->second < match.place)
        match = {found->second, character.size()};
}

// A character of several bytes is a lead byte and continuation bytes: one
// that text begins with lies within the lead byte's run of them, and the
// runs of two lead bytes never overlap, so each byte of text is read here
// once for the runs and once for each length of the set's long characters.
size_t SqliteTrim::front(std::string_view text) const
{
    Match match{std::numeric_limits<size_t>::max(), 0};
    consider(match, text.substr(0, 1));
    if (!lead(text[0]))
        return match.length;
    size_t run = 1;
    while (run < text.size() && continuation(text[run]))
        ++run;
    for (const size_t length : m_longLengths) {
        if (length > run)
            break;
        consider(match, text.substr(0, length));
    }
    return match.length;
}

// A character of several bytes that text ends with begins at the last byte
// of text that is no continuation byte: one candidate besides the last
// byte. That start stays while only continuation bytes go.
size_t SqliteTrim::back(std::string_view text, size_t& start) const
{
    if (start >= text.size()) {
        start = text.size() - 1;
        while (start > 0 && continuation(text[start]))
            --start;
    }
    Match match{std::numeric_limits<size_t>::max(), 0};
    consider(match, text.substr(text.size() - 1));
    const size_t length = text.size() - start;
    if (length > 1 && lead(text[start]) && m_longLengths.contains(length))
        consider(match, text.substr(start));
    return match.length;
}

void SqliteTrim::call(sqlite3_context* context, int, sqlite3_value** arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    if (!bytes)
        return;
    std::string_view text(bytes, static_cast<size_t>(sqlite3_value_bytes(arguments[0])));
    const auto* characters = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    if (!characters)
        return;
    try {
        const SqliteTrim set{std::string_view(characters)};
        const int sides = *static_cast<const int*>(sqlite3_user_data(context));
        for (size_t stripped;
             (sides & StripFront) && !text.empty() && (stripped = set.front(text));)
            text.remove_prefix(stripped);
        size_t start = text.size();
        for (size_t stripped;
             (sides & StripBack) && !text.empty() && (stripped = set.back(text, start));)
            text.remove_suffix(stripped);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool SqliteTrim::install(sqlite3* handle)
{
    const std::pair<const char*, const int*> forms[] = {
        {"trim", &StripBoth}, {"ltrim", &StripFront}, {"rtrim", &StripBack}};
    for (const auto& [name, sides] : forms)
        if (sqlite3_create_function_v2(
                handle, name, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                const_cast<int*>(sides), &SqliteTrim::call, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return true;
}

} // namespace wexo::db
