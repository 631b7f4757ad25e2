#include "TemplateSql.h"

#include "PostgresCallBounds.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/SqlScanner.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace wexo::tmpl {

namespace {

using db::SqlScanner;

QString english(qsizetype number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

[[noreturn]] void refuse(const QString& what, const QString& text)
{
    throw RuntimeError(TemplateSql::Refused, what + QStringLiteral(": ") + text,
                       QStringLiteral("Template"));
}

// Words a query of a template may not hold: they write, change the schema or
// the session, lock rows or name a second statement.
const QStringList& forbiddenWords()
{
    static const QStringList words{
        QStringLiteral("INSERT"),   QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),
        QStringLiteral("DROP"),     QStringLiteral("ALTER"),   QStringLiteral("CREATE"),
        QStringLiteral("INTO"),     QStringLiteral("REPLACE"), QStringLiteral("MERGE"),
        QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),
        QStringLiteral("ATTACH"),   QStringLiteral("DETACH"),  QStringLiteral("PRAGMA"),
        QStringLiteral("VACUUM"),   QStringLiteral("COPY"),    QStringLiteral("CALL"),
        QStringLiteral("EXECUTE"),  QStringLiteral("EXEC"),    QStringLiteral("SET"),
        QStringLiteral("LOCK"),     QStringLiteral("FOR"),     QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("BEGIN"),   QStringLiteral("SAVEPOINT"),
        QStringLiteral("RELEASE"),  QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"),
        QStringLiteral("NOTIFY"),   QStringLiteral("LISTEN"),  QStringLiteral("LOAD"),
    };
    return words;
}

// Whether anything but blanks stands between the scanned tokens: the
// scanner skips comments, so a gap holding text is a comment.
bool hasComment(const QString& sql, const QList<SqlScanner::Token>& tokens)
{
    qsizetype at = 0;
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (!sql[i].isSpace())
                return false;
        }
        return true;
    };
    for (const auto& token : tokens) {
        if (!blank(at, token.start))
            return true;
        at = token.start + token.length;
    }
    return !blank(at, sql.size());
}

// Whether each parenthesis the text opens is closed, and no other: a ")"
// with none open before it would close what the engine or a guard puts
// around the statement, and what follows would stand outside it.
bool parenthesesMatch(const QString& sql, const QList<SqlScanner::Token>& tokens)
{
    qsizetype open = 0;
    for (const SqlScanner::Token& token : tokens) {
        if (token.isSymbol(sql, u'('))
            ++open;
        else if (token.isSymbol(sql, u')') && --open < 0)
            return false;
    }
    return open == 0;
}

// Whether a function acts outside the statement's transaction, or on the
// session, other sessions or the server: advisory locks, signals to other
// sessions and the engine's other "pg_" functions, large objects, settings,
// links to other servers, and loading code; or runs SQL text of its own,
// which no check of the statement's text reads (the XML exports of a query
// or cursor, the text-search statistics and rewriting). On SQLite, whose
// authorizer allows only the functions on its list as well.
bool isRefusedFunction(QStringView name)
{
    static const QStringList prefixes{QStringLiteral("pg_"), QStringLiteral("lo_"),
                                      QStringLiteral("dblink"), QStringLiteral("query_to_xml"),
                                      QStringLiteral("cursor_to_xml")};
    static const QStringList names{QStringLiteral("set_config"), QStringLiteral("load_extension"),
                                   QStringLiteral("ts_stat"), QStringLiteral("ts_rewrite")};
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return names.contains(name.toString(), Qt::CaseInsensitive);
}

// The functions a template statement may call on PostgreSQL, by the name
// the server reads (an unquoted name in lower case): those the SQLite
// authorizer allows, under their PostgreSQL names (repeat builds a text of a
// length as zeroblob does), and what the sample templates use. Each works on its arguments alone:
// none acts on the session, other sessions, files, large objects or settings, or runs SQL text of
// its own. In the order of std::string_view, for a binary search.
constexpr auto PostgresFunctions = std::to_array<std::string_view>({
    "abs",         "ascii",      "avg",           "btrim",        "ceil",       "ceiling",
    "char_length", "chr",        "coalesce",      "count",        "cume_dist",  "date",
    "date_part",   "date_trunc", "degrees",       "dense_rank",   "exp",        "extract",
    "first_value", "floor",      "greatest",      "lag",          "last_value", "lead",
    "least",       "length",     "like",          "ln",           "log",        "log10",
    "lower",       "ltrim",      "max",           "min",          "mod",        "now",
    "nth_value",   "ntile",      "nullif",        "percent_rank", "pg_typeof",  "pi",
    "position",    "power",      "quote_literal", "radians",      "random",     "rank",
    "repeat",      "replace",    "round",         "row_number",   "rtrim",      "sign",
    "sqrt",        "strpos",     "substr",        "substring",    "sum",        "to_char",
    "to_date",     "to_hex",     "to_number",     "to_timestamp", "trim",       "trunc",
    "upper",
});
static_assert(std::is_sorted(PostgresFunctions.begin(), PostgresFunctions.end()));

// The functions of PostgreSQL that take a row as their one argument (or
// any value, or any number of values), which "row.name" calls as well.
// In the order of std::string_view.
constexpr auto RowFunctions = std::to_array<std::string_view>({
    "any_value",
    "array_agg",
    "concat",
    "count",
    "hash_record",
    "json_agg",
    "json_agg_strict",
    "json_build_array",
    "json_build_object",
    "jsonb_agg",
    "jsonb_agg_strict",
    "jsonb_build_array",
    "jsonb_build_object",
    "num_nonnulls",
    "num_nulls",
    "pg_collation_for",
    "pg_column_compression",
    "pg_column_size",
    "pg_typeof",
    "quote_literal",
    "quote_nullable",
    "record_out",
    "record_send",
    "row_to_json",
    "to_json",
    "to_jsonb",
});
static_assert(std::is_sorted(RowFunctions.begin(), RowFunctions.end()));

template <std::size_t Size>
bool listed(const std::array<std::string_view, Size>& list, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    return std::binary_search(list.begin(), list.end(),
                              std::string_view(utf8.constData(), size_t(utf8.size())));
}

bool isPostgresFunction(const QString& name)
{
    return listed(PostgresFunctions, name);
}

bool isRowFunction(const QString& name)
{
    return listed(RowFunctions, name);
}

// Unquoted words that PostgreSQL reads as syntax when a parenthesis follows
// them, never as a function's name: reserved words, and the type names a
// length or precision follows.
const QStringList& syntaxWords()
{
    static const QStringList words{
        QStringLiteral("all"),
        QStringLiteral("and"),
        QStringLiteral("any"),
        QStringLiteral("array"),
        QStringLiteral("as"),
        QStringLiteral("between"),
        QStringLiteral("bit"),
        QStringLiteral("by"),
        QStringLiteral("case"),
        QStringLiteral("cast"),
        QStringLiteral("char"),
        QStringLiteral("character"),
        QStringLiteral("current_time"),
        QStringLiteral("current_timestamp"),
        QStringLiteral("dec"),
        QStringLiteral("decimal"),
        QStringLiteral("distinct"),
        QStringLiteral("else"),
        QStringLiteral("except"),
        QStringLiteral("exists"),
        QStringLiteral("float"),
        QStringLiteral("from"),
        QStringLiteral("group"),
        QStringLiteral("having"),
        QStringLiteral("in"),
        QStringLiteral("intersect"),
        QStringLiteral("interval"),
        QStringLiteral("lateral"),
        QStringLiteral("limit"),
        QStringLiteral("localtime"),
        QStringLiteral("localtimestamp"),
        QStringLiteral("nchar"),
        QStringLiteral("not"),
        QStringLiteral("numeric"),
        QStringLiteral("offset"),
        QStringLiteral("on"),
        QStringLiteral("or"),
        QStringLiteral("order"),
        QStringLiteral("returning"),
        QStringLiteral("row"),
        QStringLiteral("select"),
        QStringLiteral("some"),
        QStringLiteral("then"),
        QStringLiteral("time"),
        QStringLiteral("timestamp"),
        QStringLiteral("to"),
        QStringLiteral("union"),
        QStringLiteral("using"),
        QStringLiteral("values"),
        QStringLiteral("varchar"),
        QStringLiteral("when"),
        QStringLiteral("where"),
        QStringLiteral("window"),
        QStringLiteral("with"),
    };
    return words;
}

// Words that PostgreSQL reads as syntax before a parenthesis only after the
// word (or ")") that stands before them; elsewhere each may name a function.
bool isSyntaxAfter(QStringView word, QStringView before)
{
    static const std::pair<const char16_t*, const char16_t*> pairs[] = {
        {u"over", u")"},        {u"filter", u")"},
        {u"join", u")"},        {u"varying", u"character"},
        {u"varying", u"char"},  {u"varying", u"bit"},
        {u"zone", u"time"},     {u"conflict", u"on"},
        {u"sets", u"grouping"}, {u"first", u"fetch"},
        {u"next", u"fetch"},
    };
    for (const auto& [second, first] : pairs) {
        if (word.compare(QStringView(second), Qt::CaseInsensitive) == 0 &&
            before.compare(QStringView(first), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The name a word or quoted name gives (a doubled quote read as one);
// empty for anything else, and for a name written with escapes, which only
// the server decodes.
QString nameOf(const QString& sql, const SqlScanner::Token& token)
{
    if (token.kind == SqlScanner::Kind::Word)
        return token.text(sql).toString();
    if (token.kind != SqlScanner::Kind::QuotedName || token.isEscaped(sql))
        return {};
    const QStringView quoted = token.text(sql);
    const QChar quote = quoted.front();
    const QChar close = quote == u'[' ? QChar(u']') : quote;
    QString name = quoted.mid(1, quoted.size() - 2).toString();
    return name.replace(QString(2, close), QString(close));
}

// The "(" that calls the name at t: the one after it, or after the
// UESCAPE and its text that PostgreSQL reads as part of a name written with
// escapes (U&"..." UESCAPE '!' (...) is a call); -1 when the name is not
// called. Blanks and comments between them are no tokens.
qsizetype callOpen(const QString& sql, const QList<SqlScanner::Token>& tokens, qsizetype t)
{
    qsizetype next = t + 1;
    if (next + 1 < tokens.size() && tokens[next].isWord(sql, u"UESCAPE") &&
        tokens[next + 1].kind == SqlScanner::Kind::Literal)
        next += 2;
    return next < tokens.size() && tokens[next].isSymbol(sql, u'(') ? next : -1;
}

bool isCalled(const QString& sql, const QList<SqlScanner::Token>& tokens, qsizetype t)
{
    return callOpen(sql, tokens, t) >= 0;
}

// The token after the table keyword of an INSERT, UPDATE or DELETE: after
// INSERT [OR x] INTO, UPDATE [OR x] [ONLY], DELETE FROM [ONLY].
qsizetype targetToken(const QString& sql, const QList<SqlScanner::Token>& tokens)
{
    qsizetype t = 1;
    const auto skipWord = [&](QStringView word) {
        if (t < tokens.size() && tokens[t].isWord(sql, word))
            ++t;
    };
    if (t + 1 < tokens.size() && tokens[t].isWord(sql, u"OR"))
        t += 2;
    if (tokens.first().isWord(sql, u"INSERT"))
        skipWord(u"INTO");
    if (tokens.first().isWord(sql, u"DELETE"))
        skipWord(u"FROM");
    skipWord(u"ONLY");
    return t;
}

bool isName(const SqlScanner::Token& token)
{
    return token.kind == SqlScanner::Kind::Word || token.kind == SqlScanner::Kind::QuotedName;
}

// PostgreSQL: a word as the server reads it, its ASCII letters in lower
// case (it leaves every other letter as written).
QString foldedWord(QStringView word)
{
    QString folded = word.toString();
    for (QChar& c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// The name written inside U&"..." with the given escape character: a
// doubled escape stands for itself, the escape and four hexadecimal digits
// or "+" and six for a character. Nothing where the server refuses the
// escapes.
std::optional<QString> unescapedName(QStringView inner, QChar escape)
{
    QString name;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != escape) {
            name += inner[i];
            continue;
        }
        if (i + 1 < inner.size() && inner[i + 1] == escape) {
            name += escape;
            ++i;
            continue;
        }
        const bool wide = i + 1 < inner.size() && inner[i + 1] == u'+';
        const qsizetype from = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 6 : 4;
        if (from + digits > inner.size())
            return std::nullopt;
        char32_t code = 0;
        for (const QChar c : inner.mid(from, digits)) {
            const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
            if (digit < 0)
                return std::nullopt;
            code = code * 16 + char32_t(digit);
        }
        if (code == 0 || code > 0x10FFFF)
            return std::nullopt;
        // A pair of escapes may give the two halves of a character.
        if (QChar::requiresSurrogates(code))
            name += QString::fromUcs4(&code, 1);
        else
            name += QChar(char16_t(code));
        i = from + digits - 1;
    }
    // A half of a character left alone is refused by the server.
    if (!QStringView(name).isValidUtf16())
        return std::nullopt;
    return name;
}

// PostgreSQL: the name a word or quoted name at t gives as the server reads
// it; a name written with escapes decoded by the escape character its
// UESCAPE gives (a backslash without one). Nothing where the server
// refuses the escapes.
std::optional<QString> postgresName(const QString& sql, const QList<SqlScanner::Token>& tokens,
                                    qsizetype t)
{
    const SqlScanner::Token& token = tokens[t];
    if (token.kind == SqlScanner::Kind::Word)
        return foldedWord(token.text(sql));
    if (!token.isEscaped(sql))
        return nameOf(sql, token);
    QChar escape = u'\\';
    if (t + 2 < tokens.size() && tokens[t + 1].isWord(sql, u"UESCAPE")) {
        // One character in plain quotes, none that an escape is made of.
        const QStringView given = tokens[t + 2].text(sql);
        if (tokens[t + 2].kind != SqlScanner::Kind::Literal || given.size() != 3 ||
            given.front() != u'\'' || given[1].isSpace() || given[1] == u'+' || given[1] == u'"' ||
            given[1] == u'\'' || QStringLiteral("0123456789abcdefABCDEF").contains(given[1]))
            return std::nullopt;
        escape = given[1];
    }
    const QStringView quoted = token.text(sql);
    const QString inner = quoted.mid(3, quoted.size() - 4)
                              .toString()
                              .replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return unescapedName(inner, escape);
}

// PostgreSQL: the names of the qualified name that ends at t, first to
// last (a database and a schema before the name).
QList<qsizetype> qualifiedParts(const QString& sql, const QList<SqlScanner::Token>& tokens,
                                qsizetype t)
{
    QList<qsizetype> parts{t};
    while (parts.first() >= 2 && tokens[parts.first() - 1].isSymbol(sql, u'.')) {
        qsizetype before = parts.first() - 2;
        // A name written with escapes carries its UESCAPE with it.
        if (before >= 2 && tokens[before].kind == SqlScanner::Kind::Literal &&
            tokens[before - 1].isWord(sql, u"UESCAPE"))
            before -= 2;
        if (!isName(tokens[before]))
            break;
        parts.prepend(before);
    }
    return parts;
}

// PostgreSQL: the names a parenthesis follows that name no function but a
// table and its columns: each query of a WITH and the table an INSERT
// fills.
QList<qsizetype> tablesWithColumns(const QString& sql, const QList<SqlScanner::Token>& tokens)
{
    QList<qsizetype> tables;
    const auto closing = [&](qsizetype open) {
        qsizetype i = open + 1;
        while (i < tokens.size() &&
               !(tokens[i].isSymbol(sql, u')') && tokens[i].depth == tokens[open].depth))
            ++i;
        return i;
    };
    const auto is = [&](qsizetype i, QStringView word) {
        return i < tokens.size() && tokens[i].isWord(sql, word);
    };
    const auto opens = [&](qsizetype i) {
        return i < tokens.size() && tokens[i].isSymbol(sql, u'(');
    };
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        if (!tokens[t].isWord(sql, u"WITH"))
            continue;
        // WITH [RECURSIVE] name [(columns)] AS [[NOT] MATERIALIZED] (query) [, ...]
        qsizetype i = is(t + 1, u"RECURSIVE") ? t + 2 : t + 1;
        while (i < tokens.size() && isName(tokens[i])) {
            tables.append(i++);
            if (opens(i))
                i = closing(i) + 1;
            if (!is(i, u"AS"))
                break;
            i += is(i + 1, u"NOT") ? 2 : 1;
            if (is(i, u"MATERIALIZED"))
                ++i;
            if (!opens(i))
                break;
            i = closing(i) + 1;
            if (i >= tokens.size() || !tokens[i].isSymbol(sql, u','))
                break;
            ++i;
        }
    }
    if (!tokens.isEmpty() && tokens.first().isWord(sql, u"INSERT")) {
        qsizetype t = targetToken(sql, tokens);
        if (t + 2 < tokens.size() && tokens[t + 1].isSymbol(sql, u'.'))
            t += 2;
        tables.append(t);
    }
    return tables;
}

// PostgreSQL: whether the name from start to t, a parenthesis after it, is
// a function called: not a table and its columns, not a type (after "::"
// or AS in CAST) or an alias and its columns (after AS), not a reserved
// word or a type's length.
bool isFunctionCall(const QString& sql, const QList<SqlScanner::Token>& tokens, qsizetype start,
                    qsizetype t, const QList<qsizetype>& tables)
{
    if (tables.contains(t))
        return false;
    // "::" is one token to the server; a lone ":" parts an array's bounds.
    const bool afterCast = start > 1 && tokens[start - 1].isSymbol(sql, u':') &&
                           tokens[start - 2].isSymbol(sql, u':') &&
                           tokens[start - 2].start + 1 == tokens[start - 1].start;
    if (afterCast || (start > 0 && tokens[start - 1].isWord(sql, u"AS")))
        return false;
    if (start != t || tokens[t].kind != SqlScanner::Kind::Word)
        return true;
    const QString word = foldedWord(tokens[t].text(sql));
    if (syntaxWords().contains(word))
        return false;
    if (t == 0)
        return true;
    const SqlScanner::Token& before = tokens[t - 1];
    // JOIN after a table, its alias or the kind of join; before an
    // operator word or at the start of a value it would name a function.
    static const QStringList operatorWords{QStringLiteral("like"),     QStringLiteral("ilike"),
                                           QStringLiteral("similar"),  QStringLiteral("is"),
                                           QStringLiteral("isnull"),   QStringLiteral("notnull"),
                                           QStringLiteral("overlaps"), QStringLiteral("escape"),
                                           QStringLiteral("collate"),  QStringLiteral("operator")};
    if (word == u"join" && isName(before) &&
        (before.kind == SqlScanner::Kind::QuotedName ||
         (!syntaxWords().contains(foldedWord(before.text(sql))) &&
          !operatorWords.contains(foldedWord(before.text(sql))))))
        return false;
    return !isSyntaxAfter(word, before.text(sql));
}

// PostgreSQL: refuses a call of a function that is not on the list, its
// name read as the server reads it; qualified, only by pg_catalog.
void checkPostgresCall(const QString& sql, const QList<SqlScanner::Token>& tokens, qsizetype t,
                       const QList<qsizetype>& tables, const QString& what)
{
    const QList<qsizetype> parts = qualifiedParts(sql, tokens, t);
    if (!isFunctionCall(sql, tokens, parts.first(), t, tables))
        return;
    for (const qsizetype part : parts) {
        if (!postgresName(sql, tokens, part))
            refuse(what + QStringLiteral(" names a function with escapes the database does not "
                                         "read"),
                   sql);
    }
    const QString name = *postgresName(sql, tokens, t);
    if (parts.size() > 1 &&
        (parts.size() > 2 || *postgresName(sql, tokens, parts.first()) != u"pg_catalog"))
        refuse(what + QStringLiteral(" may call a function of no schema but pg_catalog: ") + name,
               sql);
    if (!isPostgresFunction(name))
        refuse(what + QStringLiteral(" may not call ") + name, sql);
    if (const auto fault =
            PostgresCallBounds::callFault(sql, tokens, name, callOpen(sql, tokens, t)))
        refuse(what + u' ' + *fault, sql);
}

// PostgreSQL reads "x.f", where x is a row and f none of its columns, as
// the call f(x): the functions that take a row are called so as well. A
// name after a dot that is one of them is checked as their call.
void checkAttributeCall(const QString& sql, const QList<SqlScanner::Token>& tokens, qsizetype t,
                        const QString& what)
{
    if (t == 0 || !tokens[t - 1].isSymbol(sql, u'.'))
        return;
    const std::optional<QString> name = postgresName(sql, tokens, t);
    if (name && isRowFunction(*name) && !isPostgresFunction(*name))
        refuse(what + QStringLiteral(" may not call ") + *name, sql);
}

// SQLite: refuses a call of a refused function, and of a name written as
// PostgreSQL's escapes are (it reads U&"..." as "&" and a quoted name).
void checkSqliteCall(const QString& sql, const QList<SqlScanner::Token>& tokens, qsizetype t,
                     const QString& what)
{
    const SqlScanner::Token& token = tokens[t];
    const bool afterAmpersand =
        token.kind == SqlScanner::Kind::QuotedName && t > 0 && tokens[t - 1].isSymbol(sql, u'&');
    if (token.isEscaped(sql) || afterAmpersand)
        refuse(what + QStringLiteral(" may not call a function named with escapes"), sql);
    const QString name = nameOf(sql, token);
    if (isRefusedFunction(name))
        refuse(what + QStringLiteral(" may not call ") + name, sql);
}

// The characters a text constant as written gives, at least: what stands
// between its quotes (after E, U&, B, X or N, inside $tag$ and $tag$), a
// doubled quote one and, in an escape string (E'...'), a backslash and the
// character after it one. A text that goes on in the next quote counts the
// quotes and blanks between them as well.
qsizetype givenCharacters(QStringView written)
{
    qsizetype open = 0;
    while (open < written.size() && written[open] != u'\'' && written[open] != u'$')
        ++open;
    const bool escapes = open > 0 && (written[0] == u'E' || written[0] == u'e');
    QStringView inner = written.mid(open);
    const qsizetype frame = inner.startsWith(u'$') ? inner.indexOf(u'$', 1) + 1 : 1;
    if (inner.size() < 2 * frame)
        return inner.size();
    inner = inner.mid(frame, inner.size() - 2 * frame);
    if (frame > 1)
        return inner.size();
    qsizetype given = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (i + 1 < inner.size() &&
            ((c == u'\'' && inner[i + 1] == u'\'') || (escapes && c == u'\\')))
            ++i;
        ++given;
    }
    return given;
}

// Refuses a constant longer than a cell holds: a value of that length is
// one the count of what a statement builds does not know.
void checkConstants(const QString& sql, const QList<SqlScanner::Token>& tokens, const QString& what)
{
    for (const SqlScanner::Token& token : tokens) {
        if (token.kind != SqlScanner::Kind::Literal && token.kind != SqlScanner::Kind::Number)
            continue;
        const qsizetype given = token.kind == SqlScanner::Kind::Literal
                                    ? givenCharacters(token.text(sql))
                                    : token.length;
        if (given > TemplateSql::ValueLength)
            refuse(what + QStringLiteral(" writes a constant of %1 characters, and a value a "
                                         "template sends may hold at most %2, as a cell does")
                              .arg(english(given), english(TemplateSql::ValueLength)),
                   sql.left(200));
    }
}

// Refuses the text's one statement when the engine would not read it to its
// end as the scanner does, when it is more than one, holds a comment, or
// calls a function it may not: on PostgreSQL any not on the list, on SQLite
// a refused one.
void checkShape(const QString& sql, const QList<SqlScanner::Token>& tokens, const QString& what,
                SqlScanner::Dialect dialect)
{
    for (const SqlScanner::Token& token : tokens) {
        if (token.kind == SqlScanner::Kind::Unreadable)
            refuse(what + QStringLiteral(" cannot be read as the database reads it (a quote, "
                                         "name or comment left open, or a character it does "
                                         "not read)"),
                   sql);
    }
    if (hasComment(sql, tokens))
        refuse(what + QStringLiteral(" may hold no comment"), sql);
    if (!parenthesesMatch(sql, tokens))
        refuse(what + QStringLiteral(" must close each parenthesis it opens, and no other"), sql);
    checkConstants(sql, tokens, what);
    const bool postgres = dialect == SqlScanner::Dialect::PostgreSQL;
    const QList<qsizetype> tables = postgres ? tablesWithColumns(sql, tokens) : QList<qsizetype>();
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        if (tokens[t].isSymbol(sql, u';'))
            refuse(what + QStringLiteral(" must be one statement"), sql);
        if (!isName(tokens[t]))
            continue;
        if (!isCalled(sql, tokens, t)) {
            if (postgres)
                checkAttributeCall(sql, tokens, t, what);
            continue;
        }
        if (postgres)
            checkPostgresCall(sql, tokens, t, tables, what);
        else
            checkSqliteCall(sql, tokens, t, what);
    }
    if (!postgres)
        return;
    for (const auto check : {&PostgresCallBounds::operatorFault, &PostgresCallBounds::reachFault,
                             &PostgresCallBounds::buildFault, &PostgresCallBounds::rowFault,
                             &PostgresCallBounds::holdingFault}) {
        if (const auto fault = check(sql, tokens))
            refuse(what + u' ' + *fault, sql);
    }
}

// The bare name of the table a statement changes, when it names it bare or
// after the owner prefix; empty otherwise.
QString targetTable(const QString& sql, const QList<SqlScanner::Token>& tokens,
                    const QString& owner)
{
    qsizetype t = targetToken(sql, tokens);
    const auto nameAt = [&](qsizetype at) {
        return at < tokens.size() ? nameOf(sql, tokens[at]) : QString();
    };
    if (t + 2 < tokens.size() && tokens[t + 1].isSymbol(sql, u'.')) {
        if (owner.isEmpty() || nameAt(t).compare(owner.chopped(1), Qt::CaseInsensitive) != 0)
            return {};
        t += 2;
    }
    return nameAt(t);
}

} // namespace

void TemplateSql::checkQuery(const QString& sql, SqlScanner::Dialect dialect)
{
    const QList<SqlScanner::Token> tokens = SqlScanner::tokens(sql, dialect);
    if (tokens.isEmpty() || !tokens.first().isWord(sql, u"SELECT"))
        refuse(QStringLiteral("Only a query may run from a template"), sql);
    checkShape(sql, tokens, QStringLiteral("A template query"), dialect);
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const SqlScanner::Token& token = tokens[t];
        if (token.kind != SqlScanner::Kind::Word)
            continue;
        // The function replace, on both engines' lists; as a statement
        // (REPLACE INTO) it is followed by INTO, itself forbidden.
        if (token.isWord(sql, u"REPLACE") && isCalled(sql, tokens, t))
            continue;
        if (forbiddenWords().contains(token.text(sql).toString(), Qt::CaseInsensitive))
            refuse(QStringLiteral("A template query may not use ") + token.text(sql).toString(),
                   sql);
    }
}

void TemplateSql::checkStatement(const QString& sql, const QString& owner,
                                 SqlScanner::Dialect dialect)
{
    const QList<SqlScanner::Token> tokens = SqlScanner::tokens(sql, dialect);
    if (tokens.isEmpty())
        refuse(QStringLiteral("A template statement is empty"), sql);
    const SqlScanner::Token& first = tokens.first();
    if (!first.isWord(sql, u"INSERT") && !first.isWord(sql, u"UPDATE") &&
        !first.isWord(sql, u"DELETE"))
        refuse(QStringLiteral("A template statement may only insert, update or delete rows"), sql);
    checkShape(sql, tokens, QStringLiteral("A template statement"), dialect);
    if (!writableTables().contains(targetTable(sql, tokens, owner), Qt::CaseInsensitive))
        refuse(QStringLiteral("A template statement may change only the rows of ") +
                   writableTables().join(QStringLiteral(" and ")),
               sql);
}

const QStringList& TemplateSql::writableTables()
{
    return db::GuardRoles::writableTables();
}

TemplateSql::BoundQuery TemplateSql::bind(const QString& sql, const QString& owner,
                                          const QList<std::pair<QString, QString>>& placeholders,
                                          const QStringList& texts)
{
    const QString ownerPlaceholder = QStringLiteral("{DBOwner}");
    const auto placeholderAt = [&](const QString& text, qsizetype at) -> const QString* {
        for (const auto& [name, value] : placeholders) {
            if (name != ownerPlaceholder && QStringView(text).mid(at).startsWith(name))
                return &name;
        }
        return nullptr;
    };
    const auto valueOf = [&](const QString& name) {
        for (const auto& [placeholder, value] : placeholders) {
            if (placeholder == name)
                return value;
        }
        return QString();
    };
    const QString text = QString(sql).replace(ownerPlaceholder, owner);
    BoundQuery query;
    qsizetype nextText = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') { // a literal or a quoted name, copied whole
            qsizetype end = i + 1;
            while (end < text.size() &&
                   (text[end] != c || (end + 1 < text.size() && text[end + 1] == c)))
                end += text[end] == c ? 2 : 1;
            const QString quoted = text.mid(i, end - i + 1);
            const QString inner = quoted.mid(1, quoted.size() - 2);
            const QString* name = placeholderAt(inner, 0);
            if (c == u'\'' && name && *name == inner) {
                query.sql += u'?';
                query.params << valueOf(*name);
            } else {
                for (qsizetype k = 0; k < inner.size(); ++k) {
                    if (placeholderAt(inner, k))
                        refuse(QStringLiteral("A placeholder in a query must stand alone in its "
                                              "quotes, so that its value is passed as a value"),
                               sql);
                }
                query.sql += quoted;
            }
            i = end + 1;
        } else if (const QString* name = placeholderAt(text, i)) {
            query.sql += u'?';
            query.params << valueOf(*name);
            i += name->size();
        } else {
            if (c == u'?') {
                if (nextText >= texts.size())
                    refuse(QStringLiteral("The query's ? markers do not match the cells it names"),
                           sql);
                // An empty cell holds no value: it is bound as NULL, which
                // both engines read alike wherever it stands, where an
                // empty text is a number on one and refused as one on the
                // other.
                const QString& cellText = texts.at(nextText++);
                query.params << (cellText.isEmpty() ? QVariant() : QVariant(cellText));
            }
            query.sql += c;
            ++i;
        }
    }
    if (nextText != texts.size())
        refuse(QStringLiteral("The query's ? markers do not match the cells it names"), sql);
    for (const QVariant& value : std::as_const(query.params)) {
        if (value.toString().size() > ValueLength)
            refuse(QStringLiteral("A value bound to the query holds %1 characters, and a value a "
                                  "template sends may hold at most %2, as a cell does")
                       .arg(english(value.toString().size()), english(ValueLength)),
                   sql);
    }
    return query;
}

const QString& TemplateSql::checkCellText(const QString& text, const QString& cell)
{
    if (text.size() > ValueLength)
        throw RuntimeError(Refused,
                           QStringLiteral("The cell %1, bound to a ? marker of the statement, "
                                          "holds %2 characters, and a value a template sends may "
                                          "hold at most %3, as a cell does")
                               .arg(cell, english(text.size()), english(ValueLength)),
                           QStringLiteral("Template"));
    return text;
}

void TemplateSql::checkTable(const QString& table, const QString& owner)
{
    static const QStringList tables{QStringLiteral("UserGL"), QStringLiteral("StateGL"),
                                    QStringLiteral("UserElement"), QStringLiteral("StateElement")};
    for (const QString& name : tables) {
        if (table.compare(owner + name, Qt::CaseInsensitive) == 0)
            return;
    }
    refuse(QStringLiteral("A template may read only the ledger and element tables"), table);
}

} // namespace wexo::tmpl
