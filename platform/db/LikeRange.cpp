#include "LikeRange.h"

namespace wexo::db {

namespace {

bool isWildcard(QChar c)
{
    return c == u'%' || c == u'_';
}

// A character that matches only itself in a LIKE of either engine, and
// whose successor is a character of the same kind of encoding.
bool matchesOnlyItself(QChar c)
{
    const char16_t code = c.unicode();
    return code >= 0x20 && code < 0x7F && code != u'\\';
}

} // namespace

std::optional<LikeRange> LikeRange::of(const QString& pattern)
{
    qsizetype length = 0;
    while (length < pattern.size() && !isWildcard(pattern[length])) {
        if (!matchesOnlyItself(pattern[length]))
            return std::nullopt;
        ++length;
    }
    if (length == 0)
        return std::nullopt;
    LikeRange range{pattern.left(length), pattern.left(length)};
    range.upper.back() = QChar(char16_t(range.upper.back().unicode() + 1));
    return range;
}

} // namespace wexo::db
