#include "SqlScanner.h"

#include <algorithm>

namespace wexo::db {

namespace {

using Dialect = SqlScanner::Dialect;
using Kind = SqlScanner::Kind;
using Token = SqlScanner::Token;

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Both engines read each byte above 0x7F as a letter of a name, so every
// character past ASCII is one.
bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || isDigit(c) || c == u'$';
}

// The characters of a dollar-quote tag: those of a name but "$".
bool isTagChar(char16_t c)
{
    return isNameStart(c) || isDigit(c);
}

bool oneOf(char16_t c, char16_t lower)
{
    return c == lower || c == lower - (u'a' - u'A');
}

// Reads one statement text as the engine's lexer does.
class Lexer
{
public:
    // Both engines end a text at a NUL character: what follows it is
    // unreadable.
    Lexer(const QString& sql, Dialect dialect)
        : m_sql(sql), m_size(textEnd(sql)), m_postgres(dialect == Dialect::PostgreSQL)
    {}

    QList<Token> tokens()
    {
        QList<Token> result;
        int depth = 0;
        qsizetype i = 0;
        while (i < m_size) {
            const char16_t c = at(i);
            if (isBlank(c)) {
                ++i;
                continue;
            }
            if (c == u'-' && at(i + 1) == u'-') {
                i = lineEnd(i);
                continue;
            }
            if (c == u'/' && at(i + 1) == u'*') {
                const qsizetype end = blockCommentEnd(i);
                if (end < 0) {
                    result.append({Kind::Unreadable, i, m_size - i, depth});
                    break;
                }
                i = end;
                continue;
            }
            Kind kind = Kind::Symbol;
            qsizetype end = tokenEnd(i, kind);
            if (end < 0) {
                kind = Kind::Unreadable;
                end = m_size;
            }
            if (c == u')' && kind == Kind::Symbol)
                depth = qMax(0, depth - 1);
            result.append({kind, i, end - i, depth});
            if (c == u'(' && kind == Kind::Symbol)
                ++depth;
            i = end;
        }
        if (m_size < m_sql.size())
            result.append({Kind::Unreadable, m_size, m_sql.size() - m_size, depth});
        return result;
    }

private:
    static qsizetype textEnd(const QString& sql)
    {
        const qsizetype nul = sql.indexOf(QChar(u'\0'));
        return nul < 0 ? sql.size() : nul;
    }

    // The character at i, or NUL past the end.
    char16_t at(qsizetype i) const { return i < m_size ? m_sql[i].unicode() : u'\0'; }

    bool isBlank(char16_t c) const
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' ||
               (!m_postgres && c == u'\v');
    }

    bool isLineBreak(char16_t c) const { return c == u'\n' || (m_postgres && c == u'\r'); }

    // Just past the line comment at i, before its line break.
    qsizetype lineEnd(qsizetype i) const
    {
        while (i < m_size && !isLineBreak(at(i)))
            ++i;
        return i;
    }

    // Just past the block comment at i; -1 when PostgreSQL finds it open
    // (SQLite ends it with the text).
    qsizetype blockCommentEnd(qsizetype i) const
    {
        if (!m_postgres) {
            const qsizetype end = m_sql.indexOf(QLatin1String("*/"), i + 2);
            return end < 0 ? m_size : end + 2;
        }
        int depth = 0;
        while (i < m_size) {
            if (at(i) == u'/' && at(i + 1) == u'*') {
                ++depth;
                i += 2;
            } else if (at(i) == u'*' && at(i + 1) == u'/') {
                i += 2;
                if (--depth == 0)
                    return i;
            } else {
                ++i;
            }
        }
        return -1;
    }

    // Just past the token that starts at i, its kind set; -1 when it is
    // left open to the end of the text.
    qsizetype tokenEnd(qsizetype i, Kind& kind) const
    {
        const char16_t c = at(i);
        if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            const qsizetype end = numberEnd(i);
            kind = runsIntoName(end) ? Kind::Unreadable : Kind::Number;
            return kind == Kind::Unreadable ? nameEnd(end) : end;
        }
        if (m_postgres)
            return postgresTokenEnd(i, kind);
        if (oneOf(c, u'x') && at(i + 1) == u'\'') {
            kind = Kind::Literal;
            return quotedEnd(i + 1, u'\'', true);
        }
        if (isNameStart(c)) {
            kind = Kind::Word;
            return nameEnd(i);
        }
        switch (c) {
        case u'\'':
            kind = Kind::Literal;
            return quotedEnd(i, u'\'', true);
        case u'"':
        case u'`':
            kind = Kind::QuotedName;
            return quotedEnd(i, c, true);
        case u'[':
            kind = Kind::QuotedName;
            return quotedEnd(i, u']', false);
        case u'$':
        case u'@':
        case u':':
        case u'#':
            return sqliteParameterEnd(i, kind);
        default:
            return symbolEnd(i, kind);
        }
    }

    qsizetype postgresTokenEnd(qsizetype i, Kind& kind) const
    {
        const char16_t c = at(i);
        const char16_t next = at(i + 1);
        kind = Kind::Literal;
        if (c == u'\'')
            return stringEnd(i, false);
        if (oneOf(c, u'e') && next == u'\'')
            return stringEnd(i + 1, true);
        if ((oneOf(c, u'b') || oneOf(c, u'x')) && next == u'\'')
            return stringEnd(i + 1, false);
        if (oneOf(c, u'u') && next == u'&' && at(i + 2) == u'\'')
            return stringEnd(i + 2, false);
        kind = Kind::QuotedName;
        if (c == u'"')
            return quotedEnd(i, u'"', true);
        if (oneOf(c, u'u') && next == u'&' && at(i + 2) == u'"')
            return quotedEnd(i + 2, u'"', true);
        if (isNameStart(c)) {
            kind = Kind::Word;
            return nameEnd(i);
        }
        if (c == u'$')
            return dollarEnd(i, kind);
        return symbolEnd(i, kind);
    }

    qsizetype nameEnd(qsizetype i) const
    {
        while (i < m_size && isNameChar(at(i)))
            ++i;
        return i;
    }

    // A name right after a number: PostgreSQL refuses it (or, before
    // version 15, reads a second token), SQLite refuses it ("$" included).
    bool runsIntoName(qsizetype i) const
    {
        return m_postgres ? isNameStart(at(i)) : isNameChar(at(i));
    }

    // Just past the number at i: digits with a point and an exponent, or
    // SQLite's hexadecimal 0x...
    qsizetype numberEnd(qsizetype i) const
    {
        if (!m_postgres && at(i) == u'0' && oneOf(at(i + 1), u'x') && isHexDigit(at(i + 2))) {
            i += 2;
            while (isHexDigit(at(i)))
                ++i;
            return i;
        }
        while (isDigit(at(i)))
            ++i;
        if (at(i) == u'.') {
            ++i;
            while (isDigit(at(i)))
                ++i;
        }
        const char16_t sign = at(i + 1);
        if (oneOf(at(i), u'e') &&
            (isDigit(sign) || ((sign == u'+' || sign == u'-') && isDigit(at(i + 2))))) {
            i += 2;
            while (isDigit(at(i)))
                ++i;
        }
        return i;
    }

    // Just past the run that opens at start and closes with close; with
    // doubling, a doubled close stands for itself. -1 when it stays open.
    qsizetype quotedEnd(qsizetype start, char16_t close, bool doubling) const
    {
        for (qsizetype i = start + 1; i < m_size; ++i) {
            if (at(i) != close)
                continue;
            if (!doubling || at(i + 1) != close)
                return i + 1;
            ++i;
        }
        return -1;
    }

    // PostgreSQL: just past the string whose quote stands at start, with
    // the parts that continue it; with escapes a backslash escapes the next
    // character. -1 when it stays open.
    qsizetype stringEnd(qsizetype start, bool escapes) const
    {
        qsizetype i = start + 1;
        while (i < m_size) {
            const char16_t c = at(i);
            if (escapes && c == u'\\') {
                i += 2;
            } else if (c != u'\'') {
                ++i;
            } else if (at(i + 1) == u'\'') {
                i += 2;
            } else {
                const qsizetype next = continuation(i + 1);
                if (next < 0)
                    return i + 1;
                i = next + 1;
            }
        }
        return -1;
    }

    // PostgreSQL: the quote that continues a string closed just before i,
    // or -1: blanks and line comments, a line break among them.
    qsizetype continuation(qsizetype i) const
    {
        bool lineBreak = false;
        while (i < m_size) {
            const char16_t c = at(i);
            if (c == u'-' && at(i + 1) == u'-') {
                i = lineEnd(i);
            } else if (isBlank(c)) {
                lineBreak = lineBreak || isLineBreak(c);
                ++i;
            } else {
                break;
            }
        }
        return lineBreak && at(i) == u'\'' ? i : -1;
    }

    // PostgreSQL at a "$": a dollar-quoted string ($tag$...$tag$), a
    // parameter ($1), or the symbol.
    qsizetype dollarEnd(qsizetype i, Kind& kind) const
    {
        qsizetype tagEnd = i + 1;
        if (isNameStart(at(tagEnd))) {
            while (isTagChar(at(tagEnd)))
                ++tagEnd;
        }
        if (at(tagEnd) == u'$') {
            kind = Kind::Literal;
            const QStringView tag = QStringView(m_sql).mid(i, tagEnd + 1 - i);
            const qsizetype close = m_sql.indexOf(tag, tagEnd + 1);
            return close < 0 ? -1 : close + tag.size();
        }
        if (isDigit(at(i + 1))) {
            qsizetype end = i + 1;
            while (isDigit(at(end)))
                ++end;
            kind = runsIntoName(end) ? Kind::Unreadable : Kind::Parameter;
            return kind == Kind::Unreadable ? nameEnd(end) : end;
        }
        return symbolEnd(i, kind);
    }

    // SQLite at "$", "@", ":" or "#": a named parameter, its name optionally
    // followed by "::" parts and a parenthesis that runs to the first ")"
    // or blank.
    qsizetype sqliteParameterEnd(qsizetype start, Kind& kind) const
    {
        kind = Kind::Parameter;
        bool named = false;
        qsizetype i = start + 1;
        while (i < m_size) {
            const char16_t c = at(i);
            if (isNameChar(c)) {
                named = true;
                ++i;
            } else if (c == u'(' && named) {
                ++i;
                while (i < m_size && at(i) != u')' && !isBlank(at(i)))
                    ++i;
                if (at(i) != u')')
                    kind = Kind::Unreadable;
                return at(i) == u')' ? i + 1 : i;
            } else if (c == u':' && at(i + 1) == u':') {
                i += 2;
            } else {
                break;
            }
        }
        if (!named)
            kind = Kind::Unreadable;
        return i;
    }

    // A character of its own: an operator or punctuation, unless it is a
    // control character, which neither engine reads.
    qsizetype symbolEnd(qsizetype i, Kind& kind) const
    {
        const char16_t c = at(i);
        kind = c < u' ' || c == 0x7f ? Kind::Unreadable : Kind::Symbol;
        return i + 1;
    }

    const QString& m_sql;
    const qsizetype m_size;
    const bool m_postgres;
};

} // namespace

QList<SqlScanner::Token> SqlScanner::tokens(const QString& sql, Dialect dialect)
{
    return Lexer(sql, dialect).tokens();
}

QString SqlScanner::replaceMarkers(const QString& sql, Dialect dialect,
                                   const std::function<QString(qsizetype)>& replacement)
{
    QString replaced;
    qsizetype copied = 0;
    qsizetype next = 0;
    for (const Token& token : tokens(sql, dialect)) {
        if (!token.isSymbol(sql, u'?'))
            continue;
        replaced += QStringView(sql).mid(copied, token.start - copied);
        replaced += replacement(next++);
        copied = token.start + token.length;
    }
    return replaced + sql.mid(copied);
}

QString SqlScanner::removeQualifier(const QString& sql, const QString& schema)
{
    if (schema.isEmpty())
        return sql;
    const QList<Token> all = tokens(sql);
    QString result;
    result.reserve(sql.size());
    qsizetype copied = 0;
    for (qsizetype t = 0; t + 1 < all.size(); ++t) {
        const Token& word = all[t];
        const Token& dot = all[t + 1];
        // Only a qualifier written against its dot, and not itself the part
        // after another qualifier ("x.WEXO.y" keeps its middle).
        const bool qualifies = word.isWord(sql, schema) && dot.isSymbol(sql, u'.') &&
                               dot.start == word.start + word.length &&
                               !(word.start > 0 && sql[word.start - 1] == u'.');
        if (!qualifies)
            continue;
        result += QStringView(sql).mid(copied, word.start - copied);
        copied = dot.start + 1;
    }
    result += QStringView(sql).mid(copied);
    return result;
}

static bool isBlankLiteral(const QString& sql, const SqlScanner::Token& token)
{
    if (token.kind != SqlScanner::Kind::Literal || token.length < 2)
        return false;
    const QStringView inside = token.text(sql).mid(1, token.length - 2);
    return std::all_of(inside.begin(), inside.end(), [](QChar c) { return c == u' '; });
}

QString SqlScanner::nullBlankComparisons(const QString& sql, QStringView column, Dialect dialect)
{
    const QList<Token> all = tokens(sql, dialect);
    QString result;
    qsizetype copied = 0;
    for (qsizetype t = 0; t + 2 < all.size(); ++t) {
        if (!all[t].isWord(sql, column) || !all[t + 1].isSymbol(sql, u'=') ||
            !isBlankLiteral(sql, all[t + 2]))
            continue;
        const Token& literal = all[t + 2];
        result += QStringView(sql).mid(copied, literal.start - copied);
        result += QLatin1String("NULL");
        copied = literal.start + literal.length;
    }
    if (copied == 0)
        return sql;
    result += QStringView(sql).mid(copied);
    return result;
}

} // namespace wexo::db
