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
                query.params << texts.at(nextText++);
            }
            query.sql += c;
            ++i;
        }
    }
    if (nextText != texts.size())
        refuse(QStringLiteral("The query's ? markers do not match the cells it names"), sql);
    return query;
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
