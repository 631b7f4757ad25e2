#pragma once

#include <set>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace wexo::db {

// trim(x, y), ltrim(x, y) and rtrim(x, y) in place of SQLite's own, with
// the same results in time that grows with the lengths of x and y added,
// not multiplied: the library's own compares every character it strips
// with every character of y, and a template statement that calls it on two
// long texts a few hundred times in one row (where the command timeout
// never looks) would work for minutes.
//
// As the library reads them, the characters of y are its bytes up to the
// first zero, a byte from 0xC0 on taking the continuation bytes (0x80 to
// 0xBF) after it along; x is stripped byte by byte at either end of every
// character of y it begins (ends) with, the first such character of y
// deciding how many bytes go. A NULL x or y gives NULL.
class SqliteTrim
{
public:
    // Overrides the two-argument forms on handle.
    static bool install(sqlite3* handle);

private:
    explicit SqliteTrim(std::string_view characters);

    // Bytes stripped from the front or back of text, which is not empty:
    // those of the first character of the set that text begins or ends
    // with, 0 for none. start is where the character that ends text begins
    // (past text for not yet known), kept from one call to the next.
    size_t front(std::string_view text) const;
    size_t back(std::string_view text, size_t& start) const;

    // The first of the characters of the set considered so far.
    struct Match
    {
        size_t place;
        size_t length;
    };
    void consider(Match& match, std::string_view character) const;

    static void call(sqlite3_context* context, int count, sqlite3_value** arguments);

    // Each character by the place of its first appearance in the set.
    std::unordered_map<std::string_view, size_t> m_places;
    // The lengths of the characters of two bytes or more.
    std::set<size_t> m_longLengths;
};

} // namespace wexo::db
