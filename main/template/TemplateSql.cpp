#include "TemplateSql.h"

#include "MarkerValue.h"
#include "PostgresQuotedMarkers.h"
#include "PostgresStatementCheck.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/SqlScanner.h"
#include "platform/db/SqlText.h"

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

// SQLite: refuses the text's one statement when the engine would not read it
// to its end as the scanner does, when it is more than one, holds a comment,
// or calls a refused function.
void checkShape(const QString& sql, const QList<SqlScanner::Token>& tokens, const QString& what)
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
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        if (tokens[t].isSymbol(sql, u';'))
            refuse(what + QStringLiteral(" must be one statement"), sql);
        if (isName(tokens[t]) && isCalled(sql, tokens, t))
            checkSqliteCall(sql, tokens, t, what);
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

// Runs check on the text the engine reads (values in place of their
// markers on PostgreSQL); its refusal, which ends by quoting that text
// (whole, or its first characters), quotes the statement as the template
// wrote it instead, cut as the refusal cut the text.
template <typename Check>
void quotingWritten(const QString& read, const QString& written, const Check& check)
{
    try {
        check();
    } catch (const RuntimeError& refusal) {
        if (written.isEmpty() || written == read)
            throw;
        const QString dots = QStringLiteral("...");
        QString description = refusal.description();
        for (const qsizetype cut : {qsizetype(1000), qsizetype(200)}) {
            for (const bool ellipsis : {true, false}) {
                const QString quoted =
                    read.size() > cut ? read.left(cut) + (ellipsis ? dots : QString()) : read;
                if (!description.endsWith(u' ' + quoted))
                    continue;
                description.chop(quoted.size());
                description += written.size() > cut
                                   ? written.left(cut) + (ellipsis ? dots : QString())
                                   : written;
                throw RuntimeError(refusal.number(), description, refusal.source());
            }
        }
        throw;
    }
}

void checkQueryText(const QString& sql, const QString& owner, SqlScanner::Dialect dialect)
{
    if (dialect == SqlScanner::Dialect::PostgreSQL) {
        PostgresStatementCheck::checkQuery(sql, owner);
        return;
    }
    const QList<SqlScanner::Token> tokens = SqlScanner::tokens(sql, dialect);
    if (tokens.isEmpty() || !tokens.first().isWord(sql, u"SELECT"))
        refuse(QStringLiteral("Only a query may run from a template"), sql);
    checkShape(sql, tokens, QStringLiteral("A template query"));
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

void checkStatementText(const QString& sql, const QString& owner, SqlScanner::Dialect dialect)
{
    if (dialect == SqlScanner::Dialect::PostgreSQL) {
        PostgresStatementCheck::checkStatement(sql, owner);
        return;
    }
    const QList<SqlScanner::Token> tokens = SqlScanner::tokens(sql, dialect);
    if (tokens.isEmpty())
        refuse(QStringLiteral("A template statement is empty"), sql);
    const SqlScanner::Token& first = tokens.first();
    if (!first.isWord(sql, u"INSERT") && !first.isWord(sql, u"UPDATE") &&
        !first.isWord(sql, u"DELETE"))
        refuse(QStringLiteral("A template statement may only insert, update or delete rows"), sql);
    checkShape(sql, tokens, QStringLiteral("A template statement"));
    const QStringList& tables = TemplateSql::writableTables();
    if (!tables.contains(targetTable(sql, tokens, owner), Qt::CaseInsensitive))
        refuse(QStringLiteral("A template statement may change only the rows of ") +
                   tables.join(QStringLiteral(" and ")),
               sql);
}

} // namespace

void TemplateSql::checkQuery(const QString& sql, const QString& owner, SqlScanner::Dialect dialect,
                             const QString& written)
{
    quotingWritten(sql, written, [&] { checkQueryText(sql, owner, dialect); });
}

void TemplateSql::checkStatement(const QString& sql, const QString& owner,
                                 SqlScanner::Dialect dialect, const QString& written)
{
    quotingWritten(sql, written, [&] { checkStatementText(sql, owner, dialect); });
}

const QStringList& TemplateSql::writableTables()
{
    return db::GuardRoles::writableTables();
}

TemplateSql::BoundQuery TemplateSql::bind(const QString& sql, const QString& owner,
                                          const QList<std::pair<QString, QVariant>>& placeholders,
                                          const QVariantList& values, SqlScanner::Dialect dialect)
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
        return QVariant();
    };
    const QString text = QString(sql).replace(ownerPlaceholder, owner);
    BoundQuery query;
    qsizetype nextValue = 0;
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
                if (nextValue >= values.size())
                    refuse(QStringLiteral("The query's ? markers do not match the cells it names"),
                           sql);
                query.params << values.at(nextValue++);
            }
            query.sql += c;
            ++i;
        }
    }
    if (nextValue != values.size())
        refuse(QStringLiteral("The query's ? markers do not match the cells it names"), sql);
    for (const QVariant& value : std::as_const(query.params)) {
        if (value.toString().size() > ValueLength)
            refuse(QStringLiteral("A value bound to the query holds %1 characters, and a value a "
                                  "template sends may hold at most %2, as a cell does")
                       .arg(english(value.toString().size()), english(ValueLength)),
                   sql);
    }
    if (dialect == SqlScanner::Dialect::PostgreSQL) {
        const QList<bool> quoted = PostgresQuotedMarkers::of(query.sql);
        for (qsizetype i = 0; i < query.params.size() && i < quoted.size(); ++i) {
            if (quoted[i] && MarkerValue::isNumber(query.params[i]))
                query.params[i] = db::ValueText(query.params[i]);
        }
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
