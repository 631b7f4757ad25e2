#include "TemplateSql.h"

#include "platform/base/RuntimeError.h"
#include "platform/db/SqlScanner.h"

#include <QStringList>

namespace wexo::tmpl {

namespace {

using db::SqlScanner;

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

} // namespace

void TemplateSql::checkQuery(const QString& sql)
{
    const QList<SqlScanner::Token> tokens = SqlScanner::tokens(sql);
    if (tokens.isEmpty() || !tokens.first().isWord(sql, u"SELECT"))
        refuse(QStringLiteral("Only a query may run from a template"), sql);
    if (hasComment(sql, tokens))
        refuse(QStringLiteral("A template query may hold no comment"), sql);
    for (const auto& token : tokens) {
        if (token.isSymbol(sql, u';'))
            refuse(QStringLiteral("A template query must be one statement"), sql);
        if (token.kind != SqlScanner::Kind::Word)
            continue;
        if (forbiddenWords().contains(token.text(sql).toString(), Qt::CaseInsensitive))
            refuse(QStringLiteral("A template query may not use ") + token.text(sql).toString(),
                   sql);
    }
}

void TemplateSql::checkStatement(const QString& sql)
{
    const QList<SqlScanner::Token> tokens = SqlScanner::tokens(sql);
    if (tokens.isEmpty())
        refuse(QStringLiteral("A template statement is empty"), sql);
    if (hasComment(sql, tokens))
        refuse(QStringLiteral("A template statement may hold no comment"), sql);
    for (const auto& token : tokens) {
        if (token.isSymbol(sql, u';'))
            refuse(QStringLiteral("A template may run one statement at a time"), sql);
    }
}

int TemplateSql::markerCount(const QString& sql)
{
    int count = 0;
    for (const auto& token : SqlScanner::tokens(sql)) {
        if (token.isSymbol(sql, u'?'))
            ++count;
    }
    return count;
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
