#pragma once

#include "Book.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wexo::sheet {

// The places of the keys that approximate lookups search by halves in lines
// of cells (see LookupHalves), kept while one calculation lasts: a lookup
// reads its whole line once to learn which places hold keys of the lookup
// value's kind, and the many lookups over one line (a form's hundreds of
// MATCHes over one sorted list) then read only the few keys each compares.
// What is kept belongs to the book's generation and row visibility it was
// read in and is dropped once either changes; at most MaxLines lines and
// MaxPlaces places in all are kept, the lines kept first dropped first.
class LookupKeys
{
public:
    using Places = std::shared_ptr<const std::vector<int>>;

    // Which values of a line are keys: those of the lookup value's kind.
    enum class Kind { Numbers, Texts, TruthValues, None };

    // A row or column of cells searched for keys of one kind.
    struct Line
    {
        SheetArea area;
        Kind kind = Kind::None;

        bool operator==(const Line&) const = default;
    };

    static constexpr std::size_t MaxLines = 64;
    // About four megabytes of places.
    static constexpr std::size_t MaxPlaces = std::size_t(1) << 20;

    // Whether the line was read before in this calculation; notes it as
    // read. A line read once (a form's load reads one lookup at a time) is
    // not worth keeping.
    bool readBefore(const Line& line);
    // The places kept for the line in that generation and visibility, null
    // when none are.
    Places find(const Line& line, std::uint64_t generation, std::uint64_t visibility) const;
    void keep(const Line& line, std::uint64_t generation, std::uint64_t visibility, Places places);

private:
    struct Kept
    {
        Line line;
        std::uint64_t generation = 0;
        std::uint64_t visibility = 0;
        Places places;
    };
    std::vector<Kept> m_kept;
    std::size_t m_places = 0;
    // The last MaxLines lines read, m_readNext the place of the next.
    std::vector<Line> m_read;
    std::size_t m_readNext = 0;
};

} // namespace wexo::sheet
