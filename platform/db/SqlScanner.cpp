#include "SqlScanner.h"

#include <algorithm>

namespace wexo::db {

namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Index just past a quoted run that opens at start and closes with close; a
// doubled closing character stands for itself.
qsizetype skipQuoted(const QString& sql, qsizetype start, QChar close)
{
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (i + 1 < sql.size() && sql[i + 1] == close && close != u']') {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// Index just past a block or line comment that starts at i. PostgreSQL's
// block comments nest; SQLite's end at the first "*/".
qsizetype skipComment(const QString& sql, qsizetype i, SqlScanner::Dialect dialect)
{
    if (sql[i] == u'-') {
        const qsizetype end = sql.indexOf(u'\n', i);
        return end < 0 ? sql.size() : end + 1;
    }
    if (dialect == SqlScanner::Dialect::SQLite) {
        const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    int depth = 0;
    while (i + 1 < sql.size()) {
        if (sql[i] == u'/' && sql[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return sql.size();
}

bool startsComment(const QString& sql, qsizetype i)
{
    if (i + 1 >= sql.size())
        return false;
    return (sql[i] == u'-' && sql[i + 1] == u'-') || (sql[i] == u'/' && sql[i + 1] == u'*');
}

// PostgreSQL: index just past an escape string whose quote stands at start;
// a backslash escapes the character after it, two quotes stand for one.
qsizetype skipEscapeString(const QString& sql, qsizetype start)
{
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == u'\\') {
            i += 2;
        } else if (sql[i] == u'\'') {
            if (i + 1 < sql.size() && sql[i + 1] == u'\'') {
                i += 2;
                continue;
            }
            return i + 1;
        } else {
            ++i;
        }
    }
    return sql.size();
}

// PostgreSQL: the length of the dollar-quote delimiter ($$ or $tag$) that
// starts at i, or 0 when none does ($1 is a parameter).
qsizetype dollarTagLength(const QString& sql, qsizetype i)
{
    qsizetype end = i + 1;
    if (end < sql.size() && isNameStart(sql[end])) {
        while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_'))
            ++end;
    }
    return end < sql.size() && sql[end] == u'$' ? end - i + 1 : 0;
}

} // namespace

QList<SqlScanner::Token> SqlScanner::tokens(const QString& sql, Dialect dialect)
{
    const bool postgres = dialect == Dialect::PostgreSQL;
    QList<Token> result;
    int depth = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (startsComment(sql, i)) {
            i = skipComment(sql, i, dialect);
        } else if (c == u'\'') {
            const qsizetype end = skipQuoted(sql, i, u'\'');
            result.append({Kind::Literal, i, end - i, depth});
            i = end;
        } else if (postgres && (c == u'E' || c == u'e') && i + 1 < sql.size() &&
                   sql[i + 1] == u'\'') {
            const qsizetype end = skipEscapeString(sql, i + 1);
            result.append({Kind::Literal, i, end - i, depth});
            i = end;
        } else if (postgres && c == u'$' && dollarTagLength(sql, i) > 0) {
            const qsizetype tag = dollarTagLength(sql, i);
            const qsizetype close = sql.indexOf(QStringView(sql).mid(i, tag), i + tag);
            const qsizetype end = close < 0 ? sql.size() : close + tag;
            result.append({Kind::Literal, i, end - i, depth});
            i = end;
        } else if (c == u'"' || (!postgres && (c == u'`' || c == u'['))) {
            const qsizetype end = skipQuoted(sql, i, c == u'[' ? QChar(u']') : c);
            result.append({Kind::QuotedName, i, end - i, depth});
            i = end;
        } else if (isNameChar(c)) {
            qsizetype end = i + 1;
            while (end < sql.size() &&
                   (isNameChar(sql[end]) || (!isNameStart(c) && sql[end] == u'.')))
                ++end;
            result.append({Kind::Word, i, end - i, depth});
            i = end;
        } else {
            if (c == u')')
                depth = qMax(0, depth - 1);
            result.append({Kind::Symbol, i, 1, depth});
            if (c == u'(')
                ++depth;
            ++i;
        }
    }
    return result;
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
