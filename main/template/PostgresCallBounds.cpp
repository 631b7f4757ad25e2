#include "PostgresCallBounds.h"

#include <QLocale>
#include <QStringList>

namespace wexo::tmpl {

namespace {

using db::SqlScanner;
using Token = SqlScanner::Token;

// The tokens from one up to (not including) another.
struct Range
{
    qsizetype from;
    qsizetype to;
};

// The ")" that closes the "(" at open; the end when none does.
qsizetype closing(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    qsizetype i = open + 1;
    while (i < tokens.size() &&
           !(tokens[i].isSymbol(sql, u')') && tokens[i].depth == tokens[open].depth))
        ++i;
    return i;
}

// The arguments between the "(" at open and its ")", parted by the commas
// at their depth.
QList<Range> arguments(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const qsizetype end = closing(sql, tokens, open);
    QList<Range> found;
    qsizetype from = open + 1;
    for (qsizetype i = from; i < end; ++i) {
        if (tokens[i].depth == tokens[open].depth + 1 && tokens[i].isSymbol(sql, u',')) {
            found.append({from, i});
            from = i + 1;
        }
    }
    if (end > open + 1)
        found.append({from, end});
    return found;
}

// The first word within the call's parentheses, at their depth, that is
// word; the ")" when there is none.
qsizetype wordAt(const QString& sql, const QList<Token>& tokens, qsizetype open, QStringView word)
{
    const qsizetype end = closing(sql, tokens, open);
    for (qsizetype i = open + 1; i < end; ++i) {
        if (tokens[i].depth == tokens[open].depth + 1 && tokens[i].isWord(sql, word))
            return i;
    }
    return end;
}

// The bytes of a text literal's content as written: escapes and doubled
// quotes count as written, at least as many bytes as the text they give.
qsizetype writtenBytes(QStringView literal)
{
    qsizetype quote = 0;
    while (quote < literal.size() && literal[quote] != u'\'' && literal[quote] != u'$')
        ++quote;
    const QStringView quoted = literal.mid(quote);
    const qsizetype frame = quoted.startsWith(u'$') ? quoted.indexOf(u'$', 1) + 1 : 1;
    if (quoted.size() < 2 * frame)
        return quoted.toUtf8().size();
    return quoted.mid(frame, quoted.size() - 2 * frame).toUtf8().size();
}

// Just past a value at i and the casts by "::" that follow it (a type, its
// length in parentheses).
qsizetype castEnd(const QString& sql, const QList<Token>& tokens, qsizetype i)
{
    while (i + 2 < tokens.size() && tokens[i].isSymbol(sql, u':') &&
           tokens[i + 1].isSymbol(sql, u':') && tokens[i].start + 1 == tokens[i + 1].start &&
           tokens[i + 2].kind == SqlScanner::Kind::Word) {
        i += 3;
        if (i < tokens.size() && tokens[i].isSymbol(sql, u'('))
            i = closing(sql, tokens, i) + 1;
    }
    return i;
}

// The written bytes of a constant token (a text literal, a number or
// NULL): nothing when it is none of them.
std::optional<qsizetype> constantBytes(const QString& sql, const Token& token)
{
    if (token.kind == SqlScanner::Kind::Literal)
        return writtenBytes(token.text(sql));
    if (token.kind == SqlScanner::Kind::Number)
        return token.length;
    if (token.isWord(sql, u"NULL"))
        return 0;
    return std::nullopt;
}

// Whether the tokens of range are one constant of at most PatternLength
// bytes as written, bare or cast.
bool isShortConstant(const QString& sql, const QList<Token>& tokens, Range range)
{
    if (range.from >= range.to)
        return false;
    const auto bytes = constantBytes(sql, tokens[range.from]);
    return bytes && *bytes <= PostgresCallBounds::PatternLength &&
           castEnd(sql, tokens, range.from + 1) == range.to;
}

constexpr QStringView OperatorCharacters = u"+-*/<>=~!@#%^&|`?";

// The operator the symbols from i make (the server reads a run of operator
// characters as one operator).
QString operatorAt(const QString& sql, const QList<Token>& tokens, qsizetype i)
{
    QString op;
    for (qsizetype k = i;
         k < tokens.size() && tokens[k].kind == SqlScanner::Kind::Symbol && tokens[k].length == 1 &&
         OperatorCharacters.contains(sql[tokens[k].start]);
         ++k) {
        if (k > i && tokens[k - 1].start + 1 != tokens[k].start)
            break;
        op += sql[tokens[k].start];
    }
    return op;
}

// Whether what stands at i ends the operand before it: nothing, a word (AND,
// ESCAPE, THEN...), a closing parenthesis or bracket, a comma, or a
// comparison, which binds less tightly than the pattern operators; any
// other operator (||, +...) would join the operand.
bool endsOperand(const QString& sql, const QList<Token>& tokens, qsizetype i)
{
    if (i >= tokens.size() || tokens[i].kind == SqlScanner::Kind::Word)
        return true;
    if (tokens[i].isSymbol(sql, u')') || tokens[i].isSymbol(sql, u',') ||
        tokens[i].isSymbol(sql, u']'))
        return true;
    static const QStringList comparisons{
        QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"), QStringLiteral("<="),
        QStringLiteral(">="), QStringLiteral("<>"), QStringLiteral("!=")};
    return comparisons.contains(operatorAt(sql, tokens, i));
}

// Whether the pattern that begins at p is a short constant: bare or cast,
// or alone in parentheses; for like(text, pattern), its second argument.
bool isShortPattern(const QString& sql, const QList<Token>& tokens, qsizetype p)
{
    if (p >= tokens.size())
        return false;
    if (tokens[p].isSymbol(sql, u'(')) {
        const QList<Range> args = arguments(sql, tokens, p);
        if (args.size() > 1)
            return isShortConstant(sql, tokens, args[1]);
        return args.size() == 1 && isShortConstant(sql, tokens, args[0]) &&
               endsOperand(sql, tokens, closing(sql, tokens, p) + 1);
    }
    const qsizetype end = castEnd(sql, tokens, p + 1);
    return isShortConstant(sql, tokens, {p, end}) && endsOperand(sql, tokens, end);
}

QString patternFault(const QString& what)
{
    return QStringLiteral("may take as the pattern of %1 only a constant text of at most %2 bytes")
        .arg(what)
        .arg(PostgresCallBounds::PatternLength);
}

QString argumentFault(const QString& what)
{
    return QStringLiteral("may take as %1 only a constant text of at most %2 bytes")
        .arg(what)
        .arg(PostgresCallBounds::PatternLength);
}

QString english(qsizetype number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(number);
}

// trim([BOTH | LEADING | TRAILING] [characters] FROM text [, characters]),
// or the same with the text first and the characters after a comma: the
// server reads what follows FROM as the arguments of btrim, ltrim or rtrim,
// and puts the characters before it after them.
bool trimIsShort(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const QList<Range> args = arguments(sql, tokens, open);
    if (args.size() > 1 && !isShortConstant(sql, tokens, args[1]))
        return false;
    const qsizetype from = wordAt(sql, tokens, open, u"FROM");
    if (from == closing(sql, tokens, open))
        return true;
    qsizetype start = open + 1;
    if (start < from &&
        (tokens[start].isWord(sql, u"BOTH") || tokens[start].isWord(sql, u"LEADING") ||
         tokens[start].isWord(sql, u"TRAILING")))
        ++start;
    return start == from || isShortConstant(sql, tokens, {start, from});
}

// repeat(text, count): a constant text and a constant count that give at
// most TextLength bytes.
bool repeatIsShort(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const QList<Range> args = arguments(sql, tokens, open);
    if (args.size() != 2 || args[0].to != args[0].from + 1 || args[1].to != args[1].from + 1)
        return false;
    const Token& text = tokens[args[0].from];
    const Token& count = tokens[args[1].from];
    if (text.kind != SqlScanner::Kind::Literal || count.kind != SqlScanner::Kind::Number)
        return false;
    bool number = false;
    const qlonglong times = count.text(sql).toLongLong(&number);
    return number && times <= PostgresCallBounds::TextLength &&
           writtenBytes(text.text(sql)) * times <= PostgresCallBounds::TextLength;
}

} // namespace

std::optional<QString> PostgresCallBounds::callFault(const QString& sql, const QList<Token>& tokens,
                                                     const QString& name, qsizetype open)
{
    const QList<Range> args = arguments(sql, tokens, open);
    const bool second = args.size() < 2 || isShortConstant(sql, tokens, args[1]);
    if ((name == u"btrim" || name == u"ltrim" || name == u"rtrim") && !second)
        return argumentFault(QStringLiteral("the characters %1 removes").arg(name));
    if (name == u"trim" && !trimIsShort(sql, tokens, open))
        return argumentFault(QStringLiteral("the characters trim removes"));
    if (name == u"strpos" && !second)
        return argumentFault(QStringLiteral("the text strpos looks for"));
    if (name == u"position") {
        const qsizetype in = wordAt(sql, tokens, open, u"IN");
        const bool shortNeedle =
            in < closing(sql, tokens, open) ? isShortConstant(sql, tokens, {open + 1, in}) : second;
        if (!shortNeedle)
            return argumentFault(QStringLiteral("the text position looks for"));
    }
    if (name == u"replace" &&
        (!second || (args.size() > 2 && !isShortConstant(sql, tokens, args[2]))))
        return argumentFault(QStringLiteral("the search text and the replacement of replace"));
    if (name == u"repeat" && !repeatIsShort(sql, tokens, open))
        return QStringLiteral("may repeat only a constant text a constant number of times, "
                              "giving at most %1 bytes")
            .arg(english(TextLength));
    return std::nullopt;
}

std::optional<QString> PostgresCallBounds::operatorFault(const QString& sql,
                                                         const QList<Token>& tokens)
{
    static const QStringList padded{QStringLiteral("char"), QStringLiteral("character"),
                                    QStringLiteral("nchar"), QStringLiteral("bpchar"),
                                    QStringLiteral("bit")};
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        if ((token.isWord(sql, u"LIKE") || token.isWord(sql, u"ILIKE")) &&
            !isShortPattern(sql, tokens, t + 1))
            return patternFault(token.text(sql).toString().toUpper());
        if (token.isWord(sql, u"SIMILAR")) {
            const qsizetype p =
                t + 1 < tokens.size() && tokens[t + 1].isWord(sql, u"TO") ? t + 2 : t + 1;
            if (!isShortPattern(sql, tokens, p))
                return patternFault(QStringLiteral("SIMILAR TO"));
        }
        const bool runStart = t == 0 || operatorAt(sql, tokens, t - 1).isEmpty() ||
                              tokens[t - 1].start + 1 != token.start;
        const QString op = operatorAt(sql, tokens, t);
        if (runStart && op.contains(u'~') && !isShortPattern(sql, tokens, t + op.size()))
            return patternFault(op);
        if (token.kind == SqlScanner::Kind::Word &&
            padded.contains(token.text(sql).toString(), Qt::CaseInsensitive) &&
            t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'(')) {
            const QList<Range> args = arguments(sql, tokens, t + 1);
            bool number = false;
            const qlonglong length = args.size() == 1 && args[0].to == args[0].from + 1
                                         ? tokens[args[0].from].text(sql).toLongLong(&number)
                                         : 0;
            if (number && length > TextLength)
                return QStringLiteral("may pad a text to at most %1 characters")
                    .arg(english(TextLength));
        }
    }
    return std::nullopt;
}

} // namespace wexo::tmpl
