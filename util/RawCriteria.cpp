/*
 * Checks a condition written for a table and turns it into a statement's text. tokenize cuts it
 * into names, numbers, quoted texts and a short set of symbols, closed by an End token; Parser
 * reads these by recursive descent, accepting only columns of the given list compared with values,
 * and records each quoted text with the column on its left. Check returns the first reason for
 * refusal, Require and Bind throw it, and Bind also turns quoted texts into ? parameters.
 */
#include "RawCriteria.h"

#include "db/DatabaseSchema.h"
#include "platform/base/RuntimeError.h"

#include <QList>

namespace wexo {

namespace {

// from and to are set for quoted texts only: from at the opening quote, to just past the closing
// one; Bind cuts the condition by them.
struct Token
{
    enum Kind { Name, Text, Number, Symbol, End } kind = End;
    QString text;               // names in capitals, symbols as written, texts unquoted
    qsizetype from = 0, to = 0; // where it stands in the condition
};

bool isNameStart(QChar c)
{
    // ASCII letters only, so any other letter is refused as a character.
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Splits the condition into tokens; returns the reason for the first
// character that belongs to none.
QString tokenize(const QString& s, QList<Token>& tokens)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
        } else if (isNameStart(c)) {
            const qsizetype start = i;
            // Dots are taken into the name, so a qualified name such as T.FUND is one token; FUND.
            // and T..FUND are refused.
            while (i < s.size() && (isNamePart(s[i]) || s[i] == u'.')) {
                // A dot joins qualifier and name; it must be followed by a name.
                if (s[i] == u'.' && (i + 1 >= s.size() || !isNameStart(s[i + 1])))
                    return QStringLiteral("a name ends with a dot");
                ++i;
            }
            tokens.append({Token::Name, s.mid(start, i - start).toUpper()});
        } else if (isDigit(c)) {
            const qsizetype start = i;
            while (i < s.size() && isDigit(s[i]))
                ++i;
            // One fractional part is read: 12.5 and 12. are numbers; a letter right after, as in
            // 12abc, is refused.
            if (i < s.size() && s[i] == u'.') {
                ++i;
                while (i < s.size() && isDigit(s[i]))
                    ++i;
            }
            if (i < s.size() && isNameStart(s[i]))
                return QStringLiteral("a number runs into a name");
            tokens.append({Token::Number, s.mid(start, i - start)});
        } else if (c == u'\'') {
            const qsizetype start = i;
            ++i;
            for (;;) {
                if (i >= s.size())
                    return QStringLiteral("a quoted text is not closed");
                if (s[i] == QChar(0))
                    return QStringLiteral("a quoted text holds a NUL character");
                if (s[i] == u'\'') {
                    // Two quotes inside a text are one quote and do not close it: 'O''Neil' gives
                    // the text O'Neil.
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // The length i - start - 2 leaves out both quotes.
            tokens.append(
                {Token::Text,
                 s.mid(start + 1, i - start - 2).replace(QStringLiteral("''"), QStringLiteral("'")),
                 start, i});
        } else {
            // Two-character symbols are tried first, so <= is one token and not < followed by =.
            static const QString twoCharacter[] = {QStringLiteral("<>"), QStringLiteral("!="),
                                                   QStringLiteral("<="), QStringLiteral(">=")};
            bool matched = false;
            for (const QString& op : twoCharacter) {
                if (QStringView(s).mid(i, 2) == op) {
                    tokens.append({Token::Symbol, op});
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
            if (QStringLiteral("=<>(),-").contains(c)) {
                tokens.append({Token::Symbol, QString(c)});
                ++i;
                continue;
            }
            // Any other character, such as ; or *, ends tokenizing with its own reason.
            return QStringLiteral("\"%1\" is not allowed").arg(c);
        }
    }
    // With End last, peek always has a token to look at; no rule accepts End, so reading stops
    // there.
    tokens.append({Token::End, QString()});
    return QString();
}

bool isKeyword(const QString& name)
{
    // Names that cannot stand as a column; columnExpression returns false on them, so predicate
    // reports the missing column.
    static const QStringList keywords = {
        QStringLiteral("AND"),   QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("IN"),    QStringLiteral("BETWEEN"), QStringLiteral("LIKE"),
        QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),   QStringLiteral("TRIM")};
    return keywords.contains(name);
}

bool isTrim(const QString& name)
{
    return name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM") ||
           name == QLatin1String("TRIM");
}

// A recursive-descent reader of the grammar in the header; the first fault
// it meets is kept in error and ends the reading.
class Parser
{
public:
    Parser(const QList<Token>& tokens, const QStringList& columns)
        : m_tokens(tokens), m_columns(columns)
    {}

    QString run()
    {
        condition();
        if (m_error.isEmpty() && peek().kind != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(describe(peek())));
        return m_error;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    bool ok() const { return m_error.isEmpty(); }
    void fail(const QString& why)
    {
        // Only the first fault is kept; every rule checks ok() before going on, so reading ends
        // soon after it.
        if (m_error.isEmpty())
            m_error = why;
    }
    static QString describe(const Token& token)
    {
        switch (token.kind) {
        case Token::End:
            return QStringLiteral("end of the condition");
        case Token::Text:
            return QStringLiteral("quoted text");
        default:
            return token.text;
        }
    }
    bool atName(const char* name) const
    {
        return peek().kind == Token::Name && peek().text == QLatin1String(name);
    }
    bool atSymbol(const char* symbol) const
    {
        return peek().kind == Token::Symbol && peek().text == QLatin1String(symbol);
    }
    bool accept(bool at)
    {
        if (at)
            ++m_pos;
        return at;
    }
    void expectSymbol(const char* symbol)
    {
        if (!accept(atSymbol(symbol)))
            fail(QStringLiteral("expected \"%1\" before %2")
                     .arg(QLatin1String(symbol), describe(peek())));
    }

    // OR joins terms and AND joins factors, so AND binds tighter, as in SQL.
    void condition()
    {
        term();
        while (ok() && accept(atName("OR")))
            term();
    }
    void term()
    {
        factor();
        while (ok() && accept(atName("AND")))
            factor();
    }
    void factor()
    {
        if (!ok() || !deeper())
            return;
        // Each NOT counts a level of depth, as it recurses into factor.
        if (accept(atName("NOT"))) {
            factor();
        } else if (accept(atSymbol("("))) {
            condition();
            expectSymbol(")");
        } else {
            predicate();
        }
        --m_depth;
    }
    // Nesting is read by recursion: a bound keeps a very long condition from
    // exhausting the stack.
    bool deeper()
    {
        if (++m_depth > MaxDepth) {
            fail(QStringLiteral("it nests more than %1 levels deep").arg(MaxDepth));
            return false;
        }
        return true;
    }
    void predicate()
    {
        // The left side's column when it stands bare; a trim of it is text.
        m_left = peek().kind == Token::Name && !isTrim(peek().text) ? peek().text.section(u'.', -1)
                                                                    : QString();
        if (!columnExpression())
            fail(QStringLiteral("a condition must begin with a column of the table, not %1")
                     .arg(describe(peek())));
        if (!ok())
            return;
        if (accept(isComparison())) {
            operand();
            return;
        }
        // An optional NOT before IN, BETWEEN or LIKE; a NOT before a comparison sign reaches the
        // failure below.
        accept(atName("NOT"));
        if (accept(atName("IN"))) {
            expectSymbol("(");
            operand();
            while (ok() && accept(atSymbol(",")))
                operand();
            expectSymbol(")");
        } else if (accept(atName("BETWEEN"))) {
            // The AND of BETWEEN is taken here, so in A BETWEEN 1 AND 2 AND B = 3 only the second
            // AND joins factors.
            operand();
            if (ok() && !accept(atName("AND")))
                fail(QStringLiteral("BETWEEN needs AND"));
            operand();
        } else if (accept(atName("LIKE"))) {
            operand();
        } else {
            fail(QStringLiteral("expected a comparison after the column, not %1")
                     .arg(describe(peek())));
        }
    }
    bool isComparison() const
    {
        if (peek().kind != Token::Symbol)
            return false;
        static const QStringList operators = {
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        return operators.contains(peek().text);
    }
    // A column, or a trim function of one; false when the next token starts
    // neither (nothing consumed).
    bool columnExpression()
    {
        if (!ok() || peek().kind != Token::Name)
            return false;
        const QString name = peek().text;
        if (isTrim(name)) {
            // A trim opens a depth level of its own, since trims can nest, as in
            // TRIM(LTRIM(FUND)).
            ++m_pos;
            if (!deeper())
                return true;
            expectSymbol("(");
            if (ok() && !columnExpression())
                fail(QStringLiteral("%1 takes a column, not %2").arg(name, describe(peek())));
            expectSymbol(")");
            --m_depth;
            return true;
        }
        if (isKeyword(name))
            return false;
        const QString column = name.section(u'.', -1);
        // At most two dots, as in A.B.COLUMN; only the last part is matched against the columns,
        // case ignored.
        if (name.count(u'.') > 2 || !m_columns.contains(column, Qt::CaseInsensitive)) {
            fail(QStringLiteral("\"%1\" is not a column of the table").arg(name));
            return true;
        }
        ++m_pos;
        return true;
    }
    void operand()
    {
        if (!ok())
            return;
        if (peek().kind == Token::Text)
            m_texts.append({m_pos, m_left});
        if (accept(peek().kind == Token::Text || peek().kind == Token::Number))
            return;
        // A minus is taken only as the sign of a number, as in AMOUNT > -5.
        if (accept(atSymbol("-"))) {
            if (!accept(peek().kind == Token::Number))
                fail(QStringLiteral("\"-\" must come before a number"));
            return;
        }
        // A column, or a trim of one, may also stand as the value, as in FUND = RESOURCE.
        if (!columnExpression())
            fail(QStringLiteral("expected a value, not %1").arg(describe(peek())));
    }

public:
    // Each quoted text operand: its token, and the bare column on the left
    // of its predicate (empty for a trim of one).
    QList<std::pair<qsizetype, QString>> m_texts;

private:
    static constexpr int MaxDepth = 1000;

    const QList<Token>& m_tokens;
    const QStringList& m_columns;
    qsizetype m_pos = 0;
    int m_depth = 0;
    QString m_error;
    QString m_left;
};

} // namespace

QString RawCriteria::Check(const QString& condition, const QStringList& columns)
{
    QList<Token> tokens;
    const QString error = tokenize(condition, tokens);
    if (!error.isEmpty())
        return error;
    // Tokenizing faults come first; an empty result means the condition is accepted.
    return Parser(tokens, columns).run();
}

QStringList RawCriteria::ColumnsOf(const QString& table)
{
    QStringList names;
    const auto addColumns = [&names](const schema::TableDefinition& definition) {
        for (const schema::ColumnDefinition& column : definition.columns) {
            if (!names.contains(column.name, Qt::CaseInsensitive))
                names.append(column.name);
        }
    };
    // The table is found by its last part, trimmed: S.LEDGER gives LEDGER.
    if (const schema::TableDefinition* definition =
            schema::DatabaseSchema::table(table.section(u'.', -1).trimmed())) {
        addColumns(*definition);
        return names;
    }
    // An unknown table is checked against the columns of every table, each name once, in the
    // spelling first met.
    for (const schema::TableDefinition& definition : schema::DatabaseSchema::tables())
        addColumns(definition);
    return names;
}

void RawCriteria::Require(const QString& condition, const QStringList& columns)
{
    refuse(condition, Check(condition, columns));
}

void RawCriteria::refuse(const QString& condition, const QString& why)
{
    // Every refusal throws with code 5 and WexodBU; an empty reason returns without a throw.
    if (!why.isEmpty())
        throw RuntimeError(5,
                           QStringLiteral("The criterion \"%1\" is not an accepted condition: %2")
                               .arg(condition, why),
                           QStringLiteral("WexodBU"));
}

RawCriteria::Bound RawCriteria::Bind(const QString& condition, const QStringList& columns)
{
    QList<Token> tokens;
    refuse(condition, tokenize(condition, tokens));
    Parser parser(tokens, columns);
    refuse(condition, parser.run());
    // A bound text compares with a column of numbers as a number on SQLite
    // but not on every engine: such a text stays a literal.
    static const QStringList numeric = [] {
        QStringList names;
        for (const schema::TableDefinition& definition : schema::DatabaseSchema::tables()) {
            for (const schema::ColumnDefinition& column : definition.columns) {
                if (column.type != schema::ColumnType::Text)
                    names.append(column.name.toUpper());
            }
        }
        return names;
    }();
    Bound bound;
    qsizetype done = 0;
    // Texts come in the order the parser met them, left to right, so done only grows; each
    // literal, quotes included, becomes ? and its unquoted text a value. With FUND a text column
    // and AMOUNT not, FUND = 'A' AND AMOUNT > '5' becomes FUND = ? AND AMOUNT > '5' with the value
    // A.
    for (const auto& [index, left] : parser.m_texts) {
        if (numeric.contains(left.toUpper()))
            continue;
        const Token& text = tokens[index];
        bound.text += QStringView(condition).mid(done, text.from - done);
        bound.text += u'?';
        bound.values.append(text.text);
        done = text.to;
    }
    // The rest after the last bound text is copied as written.
    bound.text += QStringView(condition).mid(done);
    return bound;
}

} // namespace wexo
