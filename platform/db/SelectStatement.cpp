/*
 * Decides whether a query is a single-table SELECT that write-back can target, and if so gives the
 * table as written, the name its columns are qualified by, and where the select list begins.
 * singleTable tokenizes the text with SqlScanner and scans only top-level tokens for refused words
 * and for aggregate calls before FROM. It then reads the table (optionally schema-qualified) and
 * an optional alias. The token after them must start a clause or end the statement.
 */
#include "SelectStatement.h"

#include "SqlScanner.h"

#include <QStringList>

namespace wexo::db {

namespace {

using Token = SqlScanner::Token;

// Only bare words count; a literal or quoted name spelling one of the words never matches.
bool isOneOf(const QString& sql, const Token& token, const QStringList& words)
{
    if (token.kind != SqlScanner::Kind::Word)
        return false;
    for (const QString& word : words)
        if (token.isWord(sql, word))
            return true;
    return false;
}

// Words that end the FROM clause of a single-table query.
const QStringList& clauseWords()
{
    static const QStringList words = {QStringLiteral("WHERE"), QStringLiteral("ORDER"),
                                      QStringLiteral("LIMIT"), QStringLiteral("FOR")};
    return words;
}

// Words anywhere at the top level that make a query unwritable.
const QStringList& refusedWords()
{
    static const QStringList words = {QStringLiteral("DISTINCT"),  QStringLiteral("GROUP"),
                                      QStringLiteral("HAVING"),    QStringLiteral("UNION"),
                                      QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
                                      QStringLiteral("JOIN"),      QStringLiteral("INTO")};
    return words;
}

const QStringList& aggregateWords()
{
    static const QStringList words = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                      QStringLiteral("MIN"), QStringLiteral("MAX"),
                                      QStringLiteral("AVG"), QStringLiteral("TOTAL")};
    return words;
}

} // namespace

std::optional<SelectStatement> SelectStatement::singleTable(const QString& sql)
{
    const QList<Token> tokens = SqlScanner::tokens(sql);
    if (tokens.isEmpty() || !tokens.first().isWord(sql, u"SELECT"))
        return std::nullopt;
    qsizetype from = -1;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        // Tokens inside parentheses, such as subqueries, are skipped, so a refused word or
        // aggregate there does not disqualify the query.
        if (token.depth != 0)
            continue;
        // Checked after FROM as well, so a JOIN after the table refuses the query just as DISTINCT
        // in the list does.
        if (isOneOf(sql, token, refusedWords()))
            return std::nullopt;
        if (from < 0 && token.isWord(sql, u"FROM"))
            from = i;
        const bool inList = from < 0;
        // Only a call before FROM counts: "SELECT COUNT(*) FROM t" is refused, while a column
        // named count passes.
        if (inList && isOneOf(sql, token, aggregateWords()) && i + 1 < tokens.size() &&
            tokens[i + 1].isSymbol(sql, u'('))
            return std::nullopt;
    }
    if (from < 0 || from + 1 >= tokens.size())
        return std::nullopt;

    // table, or schema "." table
    qsizetype i = from + 1;
    // A quoted table name is not a Word token, so it is refused.
    if (tokens[i].kind != SqlScanner::Kind::Word)
        return std::nullopt;
    const qsizetype tableStart = tokens[i].start;
    qsizetype tableEnd = tokens[i].start + tokens[i].length;
    // For "FROM s.t", tableEnd moves to the end of t, so table becomes "s.t".
    if (i + 2 < tokens.size() && tokens[i + 1].isSymbol(sql, u'.') &&
        tokens[i + 2].kind == SqlScanner::Kind::Word) {
        i += 2;
        tableEnd = tokens[i].start + tokens[i].length;
    }
    SelectStatement result;
    result.table = sql.mid(tableStart, tableEnd - tableStart);
    result.qualifier = result.table;
    result.listStart = tokens.first().start + tokens.first().length;
    ++i;

    if (i < tokens.size() && tokens[i].isWord(sql, u"AS"))
        ++i;
    // A clause word is not an alias: in "FROM t WHERE ...", qualifier stays "t".
    if (i < tokens.size() && tokens[i].kind == SqlScanner::Kind::Word &&
        !isOneOf(sql, tokens[i], clauseWords())) {
        result.qualifier = tokens[i].text(sql).toString();
        ++i;
    }
    // A comma (several tables) or a second word here refuses the query; running out of tokens is
    // accepted.
    if (i < tokens.size() && !isOneOf(sql, tokens[i], clauseWords()) &&
        !tokens[i].isSymbol(sql, u';'))
        return std::nullopt;
    return result;
}

} // namespace wexo::db
