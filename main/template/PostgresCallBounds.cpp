#include "PostgresCallBounds.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <utility>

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

// PostgreSQL's reading of a run of operator characters: a run of more than
// one character that ends in "+" or "-" is cut before them unless it holds
// one of ~ ! @ # % ^ & | ` ?, so that "<-1" is "<" and "-1".
QStringList splitOperators(QString run)
{
    static constexpr QStringView Marked = u"~!@#%^&|`?";
    QStringList found;
    while (!run.isEmpty()) {
        QString op = run;
        const bool marked =
            std::any_of(op.cbegin(), op.cend(), [](QChar c) { return Marked.contains(c); });
        while (!marked && op.size() > 1 && (op.endsWith(u'+') || op.endsWith(u'-')))
            op.chop(1);
        found.append(op);
        run.remove(0, op.size());
    }
    return found;
}

bool isPatternOperator(const QString& op)
{
    return op.contains(u'~');
}

// The name of a type as the server reads it, from the token at i: its
// words (double precision, character varying, timestamp with time zone,
// interval day to second), a length in parentheses, [] or ARRAY after it.
struct TypeName
{
    QString name; // the first word, folded; empty when not readable
    bool array = false;
    bool sized = false; // a length in parentheses after it
    bool varying = false;
    qsizetype end = 0; // just past it
};

QString foldedName(const QString& sql, const Token& token)
{
    if (token.kind == SqlScanner::Kind::Word)
        return token.text(sql).toString().toLower();
    if (token.kind != SqlScanner::Kind::QuotedName || token.isEscaped(sql))
        return {};
    const QStringView quoted = token.text(sql);
    return quoted.mid(1, quoted.size() - 2)
        .toString()
        .replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

TypeName typeAt(const QString& sql, const QList<Token>& tokens, qsizetype i)
{
    TypeName type;
    type.end = i;
    if (i >= tokens.size())
        return type;
    // Qualified by pg_catalog alone.
    if (i + 2 < tokens.size() && tokens[i + 1].isSymbol(sql, u'.')) {
        if (foldedName(sql, tokens[i]) != u"pg_catalog")
            return type;
        i += 2;
    }
    type.name = foldedName(sql, tokens[i]);
    ++i;
    static const QStringList following{
        QStringLiteral("precision"), QStringLiteral("varying"), QStringLiteral("with"),
        QStringLiteral("without"),   QStringLiteral("time"),    QStringLiteral("zone"),
        QStringLiteral("year"),      QStringLiteral("month"),   QStringLiteral("day"),
        QStringLiteral("hour"),      QStringLiteral("minute"),  QStringLiteral("second"),
        QStringLiteral("to")};
    static const QStringList compound{QStringLiteral("double"),   QStringLiteral("character"),
                                      QStringLiteral("char"),     QStringLiteral("bit"),
                                      QStringLiteral("time"),     QStringLiteral("timestamp"),
                                      QStringLiteral("interval"), QStringLiteral("national")};
    while (i < tokens.size()) {
        if (tokens[i].isSymbol(sql, u'(')) {
            type.sized = true;
            i = closing(sql, tokens, i) + 1;
        } else if (compound.contains(type.name) && tokens[i].kind == SqlScanner::Kind::Word &&
                   following.contains(tokens[i].text(sql).toString().toLower())) {
            type.varying = type.varying || tokens[i].isWord(sql, u"VARYING");
            ++i;
        } else {
            break;
        }
    }
    if (i < tokens.size() && (tokens[i].isSymbol(sql, u'[') || tokens[i].isWord(sql, u"ARRAY")))
        type.array = true;
    type.end = i;
    return type;
}

std::optional<QString> typeFault(const TypeName& type)
{
    if (type.array)
        return QStringLiteral("may cast to no array");
    if (!PostgresCallBounds::types().contains(type.name))
        return QStringLiteral("may cast only to the types on its list, not to %1")
            .arg(type.name.isEmpty() ? QStringLiteral("a type it names so") : type.name);
    return std::nullopt;
}

// Whether the two tokens from i are "::".
bool isCastAt(const QString& sql, const QList<Token>& tokens, qsizetype i)
{
    return i + 1 < tokens.size() && tokens[i].isSymbol(sql, u':') &&
           tokens[i + 1].isSymbol(sql, u':') && tokens[i].start + 1 == tokens[i + 1].start;
}

// The type of CAST(... AS type) whose "(" stands at open: after the last AS
// at its depth.
qsizetype castTypeStart(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const qsizetype end = closing(sql, tokens, open);
    qsizetype as = end;
    for (qsizetype i = open + 1; i < end; ++i) {
        if (tokens[i].depth == tokens[open].depth + 1 && tokens[i].isWord(sql, u"AS"))
            as = i;
    }
    return as + 1;
}

// Words that stand before a text constant without naming its type.
bool isWordBeforeText(const QString& word)
{
    static const QStringList words{
        QStringLiteral("all"),       QStringLiteral("and"),       QStringLiteral("any"),
        QStringLiteral("as"),        QStringLiteral("between"),   QStringLiteral("both"),
        QStringLiteral("by"),        QStringLiteral("case"),      QStringLiteral("default"),
        QStringLiteral("distinct"),  QStringLiteral("else"),      QStringLiteral("escape"),
        QStringLiteral("except"),    QStringLiteral("for"),       QStringLiteral("from"),
        QStringLiteral("having"),    QStringLiteral("ilike"),     QStringLiteral("in"),
        QStringLiteral("intersect"), QStringLiteral("is"),        QStringLiteral("leading"),
        QStringLiteral("like"),      QStringLiteral("limit"),     QStringLiteral("not"),
        QStringLiteral("offset"),    QStringLiteral("on"),        QStringLiteral("or"),
        QStringLiteral("precision"), QStringLiteral("returning"), QStringLiteral("select"),
        QStringLiteral("set"),       QStringLiteral("similar"),   QStringLiteral("some"),
        QStringLiteral("then"),      QStringLiteral("to"),        QStringLiteral("trailing"),
        QStringLiteral("uescape"),   QStringLiteral("union"),     QStringLiteral("using"),
        QStringLiteral("values"),    QStringLiteral("varying"),   QStringLiteral("when"),
        QStringLiteral("where"),     QStringLiteral("zone")};
    return words.contains(word);
}

// The operators of the statement, as the server reads its runs of operator
// characters, each with the token it begins at.
QList<std::pair<QString, qsizetype>> operatorsOf(const QString& sql, const QList<Token>& tokens)
{
    QList<std::pair<QString, qsizetype>> found;
    for (qsizetype t = 0; t < tokens.size();) {
        const QString run = operatorAt(sql, tokens, t);
        if (run.isEmpty()) {
            ++t;
            continue;
        }
        qsizetype at = t;
        for (const QString& op : splitOperators(run)) {
            found.append({op, at});
            at += op.size();
        }
        t += run.size();
    }
    return found;
}

// The text types whose cast of a value builds a text as long as the value
// is: those without a length.
bool isUnboundedText(const TypeName& type)
{
    if (type.sized)
        return false;
    if (type.name == u"text" || type.name == u"varchar" || type.name == u"bpchar")
        return true;
    // character and char without a length are one character long.
    return (type.name == u"character" || type.name == u"char") && type.varying;
}

bool isConstantToken(const Token& token)
{
    return token.kind == SqlScanner::Kind::Literal || token.kind == SqlScanner::Kind::Number;
}

// replace(text, search, replacement) whose replacement is longer than its
// search text, so that a text grows with each call.
bool lengthens(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const QList<Range> args = arguments(sql, tokens, open);
    if (args.size() != 3)
        return false;
    const auto bytes = [&](Range range) -> qsizetype {
        const auto written =
            range.to > range.from ? constantBytes(sql, tokens[range.from]) : std::nullopt;
        return written.value_or(PostgresCallBounds::PatternLength);
    };
    return bytes(args[2]) > bytes(args[1]);
}

// to_char(value, format) whose format is a constant: its text is no
// longer than the format makes it.
bool formatIsConstant(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const QList<Range> args = arguments(sql, tokens, open);
    return args.size() == 2 && isShortConstant(sql, tokens, args[1]);
}

// Words of the language, which stand for no value.
bool isKeyword(const QString& word)
{
    static const QStringList words{
        QStringLiteral("all"),       QStringLiteral("and"),       QStringLiteral("any"),
        QStringLiteral("as"),        QStringLiteral("asc"),       QStringLiteral("between"),
        QStringLiteral("by"),        QStringLiteral("case"),      QStringLiteral("cross"),
        QStringLiteral("current"),   QStringLiteral("delete"),    QStringLiteral("desc"),
        QStringLiteral("distinct"),  QStringLiteral("do"),        QStringLiteral("else"),
        QStringLiteral("end"),       QStringLiteral("except"),    QStringLiteral("exists"),
        QStringLiteral("false"),     QStringLiteral("fetch"),     QStringLiteral("filter"),
        QStringLiteral("first"),     QStringLiteral("following"), QStringLiteral("from"),
        QStringLiteral("full"),      QStringLiteral("group"),     QStringLiteral("having"),
        QStringLiteral("ilike"),     QStringLiteral("in"),        QStringLiteral("inner"),
        QStringLiteral("insert"),    QStringLiteral("intersect"), QStringLiteral("into"),
        QStringLiteral("is"),        QStringLiteral("join"),      QStringLiteral("last"),
        QStringLiteral("lateral"),   QStringLiteral("left"),      QStringLiteral("like"),
        QStringLiteral("limit"),     QStringLiteral("natural"),   QStringLiteral("not"),
        QStringLiteral("null"),      QStringLiteral("nulls"),     QStringLiteral("offset"),
        QStringLiteral("on"),        QStringLiteral("only"),      QStringLiteral("or"),
        QStringLiteral("order"),     QStringLiteral("outer"),     QStringLiteral("over"),
        QStringLiteral("partition"), QStringLiteral("preceding"), QStringLiteral("range"),
        QStringLiteral("recursive"), QStringLiteral("right"),     QStringLiteral("row"),
        QStringLiteral("rows"),      QStringLiteral("select"),    QStringLiteral("set"),
        QStringLiteral("similar"),   QStringLiteral("some"),      QStringLiteral("then"),
        QStringLiteral("true"),      QStringLiteral("unbounded"), QStringLiteral("union"),
        QStringLiteral("update"),    QStringLiteral("using"),     QStringLiteral("values"),
        QStringLiteral("when"),      QStringLiteral("where"),     QStringLiteral("window"),
        QStringLiteral("with"),
    };
    return words.contains(word);
}

// Whether the token at t may stand for a value the server holds whole: a
// name of a column or of what a query within makes, a call, a constant or
// a placeholder; not a word of the language, a qualifier, a name given
// after AS or the type of a cast.
bool standsForAValue(const QString& sql, const QList<Token>& tokens, qsizetype t)
{
    const Token& token = tokens[t];
    switch (token.kind) {
    case SqlScanner::Kind::Literal:
    case SqlScanner::Kind::Number:
    case SqlScanner::Kind::Parameter:
        return true;
    case SqlScanner::Kind::Word:
    case SqlScanner::Kind::QuotedName:
        break;
    default:
        return false;
    }
    if (token.kind == SqlScanner::Kind::Word && isKeyword(foldedName(sql, token)))
        return false;
    if (t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'.'))
        return false;
    return !(t > 0 && tokens[t - 1].isWord(sql, u"AS")) &&
           !(t >= 2 && isCastAt(sql, tokens, t - 2));
}

// What a query within holds: what a name of one of its values may stand
// for (in values of at most PostgresCallBounds::TextLength characters)
// and what it holds in all.
struct Held
{
    double value = 1;
    double all = 1;
};

// How many values the token at t stands for, where it stands for one or
// more.
double valuesAt(const QString& sql, const QList<Token>& tokens, qsizetype t, qsizetype to)
{
    // A power may make a number of 131,072 digits.
    if (tokens[t].isSymbol(sql, u'^'))
        return 1;
    if (tokens[t].kind == SqlScanner::Kind::Number || !standsForAValue(sql, tokens, t))
        return 0;
    const bool opens = t + 1 < to && tokens[t + 1].isSymbol(sql, u'(');
    if (!opens)
        return 1;
    const QString word = foldedName(sql, tokens[t]);
    // A text whose quotes quote_literal may double; one that a replace
    // that lengthens makes up to PatternLength times as long.
    if (word == u"quote_literal")
        return 1;
    if (word == u"replace" && lengthens(sql, tokens, t + 1))
        return PostgresCallBounds::PatternLength;
    // Any other call makes a value no longer than its arguments, each
    // counted where it stands, but repeat (of a constant text, a constant
    // number of times), which makes one text.
    return word == u"repeat" ? 1 : 0;
}

// How many of the statement's operations may make a text as long as what
// they work on: joins, casts, CASE and the calls that give back a text of
// their arguments. Folding a value, the server keeps each text made on
// the way, so each value named may be held once more for each of them.
double textMakers(const QString& sql, const QList<Token>& tokens)
{
    static const QStringList calls{
        QStringLiteral("btrim"),     QStringLiteral("coalesce"),    QStringLiteral("greatest"),
        QStringLiteral("lag"),       QStringLiteral("last_value"),  QStringLiteral("lead"),
        QStringLiteral("least"),     QStringLiteral("lower"),       QStringLiteral("ltrim"),
        QStringLiteral("max"),       QStringLiteral("min"),         QStringLiteral("nth_value"),
        QStringLiteral("nullif"),    QStringLiteral("first_value"), QStringLiteral("quote_literal"),
        QStringLiteral("replace"),   QStringLiteral("rtrim"),       QStringLiteral("substr"),
        QStringLiteral("substring"), QStringLiteral("to_char"),     QStringLiteral("trim"),
        QStringLiteral("upper")};
    const auto ops = operatorsOf(sql, tokens);
    double makers = double(
        std::count_if(ops.cbegin(), ops.cend(), [](const auto& op) { return op.first == u"||"; }));
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const bool opens = t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'(');
        if (isCastAt(sql, tokens, t) || tokens[t].isWord(sql, u"CASE") ||
            (opens && (tokens[t].isWord(sql, u"CAST") || tokens[t].isWord(sql, u"ARRAY") ||
                       tokens[t].isEscaped(sql) || calls.contains(foldedName(sql, tokens[t])))))
            makers += 1;
    }
    return makers;
}

// Whether the "(" at t opens a query within.
bool opensAQuery(const QString& sql, const QList<Token>& tokens, qsizetype t, qsizetype to)
{
    return tokens[t].isSymbol(sql, u'(') && t + 1 < to &&
           (tokens[t + 1].isWord(sql, u"SELECT") || tokens[t + 1].isWord(sql, u"VALUES") ||
            tokens[t + 1].isWord(sql, u"WITH"));
}

// PostgreSQL writes a query within in place of each name of its values
// (and folds what is constant into a value of its own), so a name of a
// value of a query within stands for all the values that value's
// expression names, and so on down. A name is taken as standing for the
// widest value of its query within (a value is counted by the names of
// its expression), and where queries may name one another (WITH, LATERAL)
// for the product of theirs. The query is the tokens [from, to).
Held holding(const QString& sql, const QList<Token>& tokens, qsizetype from, qsizetype to,
             bool chained)
{
    const int depth = from < to ? tokens[from].depth : 0;
    double within = 1;
    double all = 0;
    double named = 0;
    double value = 0;
    double widest = 0;
    bool listed = false;
    static const QStringList listEnds{
        QStringLiteral("from"),   QStringLiteral("where"),    QStringLiteral("group"),
        QStringLiteral("having"), QStringLiteral("order"),    QStringLiteral("limit"),
        QStringLiteral("offset"), QStringLiteral("window"),   QStringLiteral("union"),
        QStringLiteral("except"), QStringLiteral("intersect")};
    const auto endValue = [&] {
        widest = std::max(widest, value);
        value = 0;
    };
    for (qsizetype t = from; t < to; ++t) {
        const Token& token = tokens[t];
        if (opensAQuery(sql, tokens, t, to)) {
            const qsizetype end = std::min(closing(sql, tokens, t), to);
            const Held query = holding(sql, tokens, t + 1, end, chained);
            all += query.all * (chained ? within : 1);
            within = chained ? within * query.value : std::max(within, query.value);
            named += 1;
            value += listed ? 1 : 0;
            t = end;
            continue;
        }
        if (token.depth == depth) {
            const QString word =
                token.kind == SqlScanner::Kind::Word ? foldedName(sql, token) : QString();
            if (word == u"select" || word == u"values") {
                endValue();
                listed = true;
            } else if (listEnds.contains(word)) {
                endValue();
                listed = false;
            } else if (listed && token.isSymbol(sql, u',')) {
                endValue();
            }
        }
        const double values = valuesAt(sql, tokens, t, to);
        named += values;
        value += listed ? values : 0;
        if (values > 0 && foldedName(sql, token) == u"repeat")
            t = std::min(closing(sql, tokens, t + 1), to);
    }
    endValue();
    Held held;
    held.value = std::max(1.0, widest) * within;
    held.all = std::max(1.0, named) * within + all;
    return held;
}

bool isKeywordAt(const QString& sql, const QList<Token>& tokens, qsizetype t)
{
    return tokens[t].kind == SqlScanner::Kind::Word && isKeyword(foldedName(sql, tokens[t]));
}

bool isNameToken(const Token& token)
{
    return token.kind == SqlScanner::Kind::Word || token.kind == SqlScanner::Kind::QuotedName;
}

// The "(" a token stands in; -1 at the top.
qsizetype enclosing(const QList<Token>& tokens, qsizetype t)
{
    qsizetype i = t - 1;
    while (i >= 0 && tokens[i].depth >= tokens[t].depth)
        --i;
    return i;
}

// Whether the "(" at open holds a call's arguments (a function's or a
// type's name before it), where FROM and the like part them.
bool opensCall(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    return open > 0 && isNameToken(tokens[open - 1]) && !isKeywordAt(sql, tokens, open - 1);
}

// The names the statement gives its tables, its queries within and those
// of its WITH, which a value naming bare names a whole row of; and the
// tokens that give them and their column lists, which are no values.
struct Relations
{
    QStringList names;
    QList<qsizetype> given;
};

Relations relationsOf(const QString& sql, const QList<Token>& tokens)
{
    Relations found;
    const qsizetype size = tokens.size();
    const auto add = [&](qsizetype i) {
        found.names.append(foldedName(sql, tokens[i]));
        found.given.append(i);
    };
    const auto is = [&](qsizetype i, QStringView word) {
        return i < size && tokens[i].isWord(sql, word);
    };
    const auto opens = [&](qsizetype i) { return i < size && tokens[i].isSymbol(sql, u'('); };
    // A list of columns after a name, whose names are given there.
    const auto columns = [&](qsizetype i) {
        if (!opens(i))
            return i;
        const qsizetype end = closing(sql, tokens, i);
        for (qsizetype k = i + 1; k < end; ++k)
            found.given.append(k);
        return end + 1;
    };
    // [AS] alias [(columns)]
    const auto alias = [&](qsizetype i) {
        if (is(i, u"AS"))
            ++i;
        if (i < size && isNameToken(tokens[i]) && !isKeywordAt(sql, tokens, i) && !is(i, u"SET") &&
            !is(i, u"RETURNING")) {
            add(i);
            return columns(i + 1);
        }
        return i;
    };
    // A table, a call or a query within, and its alias.
    const auto table = [&](qsizetype i) {
        while (is(i, u"LATERAL") || is(i, u"ONLY"))
            ++i;
        if (opens(i))
            return alias(closing(sql, tokens, i) + 1);
        if (i >= size || !isNameToken(tokens[i]))
            return i;
        // A stored table named bare is left out: its name as a value is a
        // column of the same name where it has one (FORM.Form), and its row
        // holds what the table stores.
        found.given.append(i);
        while (i + 2 < size && tokens[i + 1].isSymbol(sql, u'.') && isNameToken(tokens[i + 2])) {
            i += 2;
            found.given.append(i);
        }
        ++i;
        if (opens(i))
            i = closing(sql, tokens, i) + 1;
        return alias(i);
    };
    for (qsizetype t = 0; t < size; ++t) {
        const Token& token = tokens[t];
        if (token.isWord(sql, u"FROM") && !(t > 0 && tokens[t - 1].isWord(sql, u"DISTINCT")) &&
            !opensCall(sql, tokens, enclosing(tokens, t))) {
            qsizetype i = table(t + 1);
            while (i < size && tokens[i].isSymbol(sql, u',') && tokens[i].depth == token.depth)
                i = table(i + 1);
        } else if (token.isWord(sql, u"JOIN") || token.isWord(sql, u"INTO") ||
                   (t == 0 && token.isWord(sql, u"UPDATE"))) {
            table(t + 1);
        } else if (isNameToken(token) && !isKeywordAt(sql, tokens, t)) {
            // A query of a WITH: name [(columns)] AS [[NOT] MATERIALIZED] (
            qsizetype i = opens(t + 1) ? closing(sql, tokens, t + 1) + 1 : t + 1;
            if (!is(i, u"AS"))
                continue;
            i += is(i + 1, u"NOT") ? 2 : 1;
            if (is(i, u"MATERIALIZED"))
                ++i;
            if (opensAQuery(sql, tokens, i, size)) {
                add(t);
                columns(t + 1);
            }
        }
    }
    return found;
}

// Whether "name.*", its name's first token at from and its "*" at star,
// is a whole item of a select list, where the server spreads it into the
// row's columns; anywhere else it stands for the whole row.
bool spreadsColumns(const QString& sql, const QList<Token>& tokens, qsizetype from, qsizetype star)
{
    const int depth = tokens[star].depth;
    const qsizetype next = star + 1;
    if (next < tokens.size() && tokens[next].depth == depth && !tokens[next].isSymbol(sql, u',') &&
        !tokens[next].isWord(sql, u"FROM"))
        return false;
    if (from == 0 ||
        !(tokens[from - 1].isSymbol(sql, u',') || tokens[from - 1].isWord(sql, u"SELECT") ||
          tokens[from - 1].isWord(sql, u"DISTINCT") || tokens[from - 1].isWord(sql, u"ALL")))
        return false;
    static const QStringList clauses{
        QStringLiteral("from"),      QStringLiteral("where"),  QStringLiteral("by"),
        QStringLiteral("having"),    QStringLiteral("limit"),  QStringLiteral("offset"),
        QStringLiteral("window"),    QStringLiteral("union"),  QStringLiteral("except"),
        QStringLiteral("intersect"), QStringLiteral("values"), QStringLiteral("set"),
        QStringLiteral("on"),        QStringLiteral("using"),  QStringLiteral("returning"),
        QStringLiteral("into"),      QStringLiteral("join"),   QStringLiteral("in")};
    for (qsizetype i = from - 1; i >= 0 && tokens[i].depth >= depth; --i) {
        if (tokens[i].depth > depth || tokens[i].kind != SqlScanner::Kind::Word)
            continue;
        const QString word = foldedName(sql, tokens[i]);
        if (word == u"select")
            return true;
        if (clauses.contains(word))
            return false;
    }
    return false;
}

// Whether the "(" at open holds values parted by commas at its own depth
// (those of an ARRAY[...] aside).
bool holdsList(const QString& sql, const QList<Token>& tokens, qsizetype open)
{
    const qsizetype end = closing(sql, tokens, open);
    int brackets = 0;
    for (qsizetype i = open + 1; i < end; ++i) {
        if (tokens[i].depth != tokens[open].depth + 1)
            continue;
        if (tokens[i].isSymbol(sql, u'['))
            ++brackets;
        else if (tokens[i].isSymbol(sql, u']'))
            --brackets;
        else if (brackets == 0 && tokens[i].isSymbol(sql, u','))
            return true;
    }
    return false;
}

// The "(" the ")" at close closes.
qsizetype enclosingOpen(const QString& sql, const QList<Token>& tokens, qsizetype close)
{
    qsizetype i = close - 1;
    while (i >= 0 && !(tokens[i].isSymbol(sql, u'(') && tokens[i].depth == tokens[close].depth))
        --i;
    return i;
}

// Whether the "(" at open, holding a list, is a row the statement builds:
// not a call's or a type's arguments or a list of columns (a name before
// it), a query, or a list that IN, VALUES (each of its rows), USING, OVER,
// DISTINCT ON, WITHIN GROUP, AS (a window) or ANY, SOME or ALL take.
bool buildsRow(const QString& sql, const QList<Token>& tokens, qsizetype open,
               const QList<qsizetype>& valueRows)
{
    if (opensAQuery(sql, tokens, open, tokens.size()) || opensCall(sql, tokens, open))
        return false;
    if (open == 0)
        return true;
    const Token& before = tokens[open - 1];
    if (before.isSymbol(sql, u','))
        return !(open >= 2 && tokens[open - 2].isSymbol(sql, u')') &&
                 valueRows.contains(enclosingOpen(sql, tokens, open - 2)));
    static const QStringList taking{QStringLiteral("in"),     QStringLiteral("values"),
                                    QStringLiteral("using"),  QStringLiteral("over"),
                                    QStringLiteral("as"),     QStringLiteral("any"),
                                    QStringLiteral("some"),   QStringLiteral("all"),
                                    QStringLiteral("exists"), QStringLiteral("filter")};
    const QString word =
        before.kind == SqlScanner::Kind::Word ? foldedName(sql, before) : QString();
    if (taking.contains(word))
        return false;
    if (word == u"on" && open >= 2 && tokens[open - 2].isWord(sql, u"DISTINCT"))
        return false;
    return !(word == u"group" && open >= 2 && tokens[open - 2].isWord(sql, u"WITHIN"));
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

const QStringList& PostgresCallBounds::operators()
{
    static const QStringList list{QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),
                                  QStringLiteral("/"),  QStringLiteral("%"),  QStringLiteral("^"),
                                  QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                  QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                  QStringLiteral("!="), QStringLiteral("||")};
    return list;
}

const QStringList& PostgresCallBounds::types()
{
    static const QStringList list{
        QStringLiteral("bigint"),    QStringLiteral("bit"),       QStringLiteral("bool"),
        QStringLiteral("boolean"),   QStringLiteral("bpchar"),    QStringLiteral("char"),
        QStringLiteral("character"), QStringLiteral("date"),      QStringLiteral("dec"),
        QStringLiteral("decimal"),   QStringLiteral("double"),    QStringLiteral("float"),
        QStringLiteral("float4"),    QStringLiteral("float8"),    QStringLiteral("int"),
        QStringLiteral("int2"),      QStringLiteral("int4"),      QStringLiteral("int8"),
        QStringLiteral("integer"),   QStringLiteral("interval"),  QStringLiteral("numeric"),
        QStringLiteral("real"),      QStringLiteral("smallint"),  QStringLiteral("text"),
        QStringLiteral("time"),      QStringLiteral("timestamp"), QStringLiteral("timestamptz"),
        QStringLiteral("timetz"),    QStringLiteral("varbit"),    QStringLiteral("varchar")};
    return list;
}

std::optional<QString> PostgresCallBounds::reachFault(const QString& sql,
                                                      const QList<Token>& tokens)
{
    for (const auto& [op, at] : operatorsOf(sql, tokens)) {
        // A "?" left in the text is a marker without its value, which the
        // run refuses.
        if (!operators().contains(op) && !isPatternOperator(op) && op != u"?")
            return QStringLiteral("may use only the operators on its list, not %1").arg(op);
    }
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const bool opens = t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'(');
        if (token.isWord(sql, u"OPERATOR") && opens)
            return QStringLiteral("may write an operator only as itself, not in OPERATOR(...)");
        std::optional<TypeName> type;
        if (isCastAt(sql, tokens, t))
            type = typeAt(sql, tokens, t + 2);
        else if (token.isWord(sql, u"CAST") && opens)
            type = typeAt(sql, tokens, castTypeStart(sql, tokens, t + 1));
        else if (token.kind == SqlScanner::Kind::Literal && t > 0 &&
                 (tokens[t - 1].kind == SqlScanner::Kind::QuotedName ||
                  (tokens[t - 1].kind == SqlScanner::Kind::Word &&
                   !isWordBeforeText(foldedName(sql, tokens[t - 1]))))) {
            // A constant written after its type's name: the name and the
            // qualifier before it.
            const qsizetype start = t >= 3 && tokens[t - 2].isSymbol(sql, u'.') ? t - 3 : t - 1;
            type = typeAt(sql, tokens, start);
        }
        if (type) {
            if (const auto fault = typeFault(*type))
                return fault;
        }
    }
    return std::nullopt;
}

std::optional<QString> PostgresCallBounds::buildFault(const QString& sql,
                                                      const QList<Token>& tokens)
{
    const bool recursive = std::any_of(tokens.cbegin(), tokens.cend(), [&](const Token& token) {
        return token.isWord(sql, u"RECURSIVE");
    });
    // A recursive UNION keeps every distinct row it made in a hash table
    // that never moves to temporary files.
    for (qsizetype t = 0; recursive && t < tokens.size(); ++t) {
        if (tokens[t].isWord(sql, u"UNION") &&
            !(t + 1 < tokens.size() && tokens[t + 1].isWord(sql, u"ALL")))
            return QStringLiteral("may join the rows of a recursive query only with UNION ALL, "
                                  "which keeps no table of the rows it made in memory");
    }
    static const QStringList longFunctions{QStringLiteral("strpos"),  QStringLiteral("position"),
                                           QStringLiteral("replace"), QStringLiteral("btrim"),
                                           QStringLiteral("ltrim"),   QStringLiteral("rtrim"),
                                           QStringLiteral("trim"),    QStringLiteral("like")};
    QString longCall;
    QString built;
    qsizetype longCalls = 0;
    qsizetype lengthening = 0;
    const auto note = [](QString& what, const QString& text) {
        if (what.isEmpty())
            what = text;
    };
    for (const auto& [op, at] : operatorsOf(sql, tokens)) {
        if (isPatternOperator(op)) {
            ++longCalls;
            note(longCall, op);
        }
        if (op == u"||") {
            if (recursive)
                return QStringLiteral("may not join texts with || in a recursive query, where "
                                      "each row may double the text of the one before");
            note(built, op);
        }
    }
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const bool opens = t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'(');
        if (token.isWord(sql, u"ARRAY") && opens)
            return QStringLiteral("may not gather a query's rows into an array (ARRAY(...))");
        if (token.isWord(sql, u"ARRAY") && t + 1 < tokens.size() &&
            tokens[t + 1].isSymbol(sql, u'[')) {
            if (recursive)
                return QStringLiteral("may not build an array (ARRAY[...]) in a recursive query, "
                                      "where each row may double the array of the one before");
            note(built, QStringLiteral("ARRAY[...]"));
        }
        if (token.isWord(sql, u"LIKE") || token.isWord(sql, u"ILIKE") ||
            token.isWord(sql, u"SIMILAR")) {
            ++longCalls;
            note(longCall, token.text(sql).toString().toUpper());
        }
        const QString word = foldedName(sql, token);
        // A name written with escapes, which only the server decodes, may be
        // any of them.
        if (opens && (longFunctions.contains(word) || token.isEscaped(sql)) &&
            (t == 0 || !tokens[t - 1].isSymbol(sql, u'.') ||
             (t >= 2 && foldedName(sql, tokens[t - 2]) == u"pg_catalog"))) {
            ++longCalls;
            note(longCall, word);
            if (word == u"replace" && lengthens(sql, tokens, t + 1)) {
                if (recursive)
                    return QStringLiteral("may not lengthen a text with replace in a recursive "
                                          "query, where each row may grow the text of the one "
                                          "before");
                ++lengthening;
            }
        }
        if (token.kind == SqlScanner::Kind::Word && opens && recursive &&
            (word == u"quote_literal" ||
             (word == u"to_char" && !formatIsConstant(sql, tokens, t + 1))))
            return QStringLiteral("may not call quote_literal, or to_char with a format that is "
                                  "not a constant, in a recursive query: their text may be "
                                  "longer than what they are given, and each row may lengthen "
                                  "the text of the one before");
        if (token.kind == SqlScanner::Kind::Word && opens && word == u"quote_literal")
            note(built, word);
        const bool cast = isCastAt(sql, tokens, t);
        const bool castCall = token.isWord(sql, u"CAST") && opens;
        if (cast || castCall) {
            const TypeName type =
                typeAt(sql, tokens, cast ? t + 2 : castTypeStart(sql, tokens, t + 1));
            const bool constant =
                cast ? t > 0 && isConstantToken(tokens[t - 1])
                     : castTypeStart(sql, tokens, t + 1) == t + 4 && isConstantToken(tokens[t + 2]);
            if (isUnboundedText(type) && !constant)
                note(built, QStringLiteral("a cast to %1").arg(type.name));
        }
    }
    // Each join may double a text or array (a query of a WITH that joins
    // the one before to itself: fourteen such made 512 MB and took the
    // server's process to 4 GB).
    const auto ops = operatorsOf(sql, tokens);
    const qsizetype joins =
        std::count_if(tokens.cbegin(), tokens.cend(),
                      [&](const Token& token) { return token.isWord(sql, u"ARRAY"); }) +
        std::count_if(ops.cbegin(), ops.cend(), [](const auto& op) { return op.first == u"||"; });
    if (joins > Joins)
        return QStringLiteral("may join values (||, ARRAY[...]) at most %1 times, each of which "
                              "may double a text")
            .arg(Joins);
    if (lengthening > 0 && longCalls > 1)
        note(built, QStringLiteral("a replace that lengthens its text"));
    if (longCalls > 0 && !built.isEmpty())
        return QStringLiteral("may not use %1 in a statement that builds a value with %2: a "
                              "short pattern over a long built text is a call that no timeout "
                              "or Cancel stops")
            .arg(longCall, built);
    return std::nullopt;
}

std::optional<QString> PostgresCallBounds::rowFault(const QString& sql, const QList<Token>& tokens)
{
    const Relations relations = relationsOf(sql, tokens);
    QList<qsizetype> valueRows;
    for (qsizetype t = 0; t < tokens.size(); ++t) {
        const Token& token = tokens[t];
        const bool opens = t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'(');
        if (token.isWord(sql, u"ROW") && opens)
            return QStringLiteral("may not build a row (ROW(...)): name its values one by one");
        if (token.isSymbol(sql, u'(') && holdsList(sql, tokens, t)) {
            if (buildsRow(sql, tokens, t, valueRows))
                return QStringLiteral("may not build a row of values in parentheses, as in "
                                      "(a, b): name its values one by one");
            if (t > 0 &&
                (tokens[t - 1].isWord(sql, u"VALUES") || tokens[t - 1].isSymbol(sql, u',')))
                valueRows.append(t);
        }
        if (token.isSymbol(sql, u'*') && t >= 2 && tokens[t - 1].isSymbol(sql, u'.')) {
            const QList<qsizetype> parts = [&] {
                QList<qsizetype> names{t - 2};
                while (names.first() >= 2 && tokens[names.first() - 1].isSymbol(sql, u'.'))
                    names.prepend(names.first() - 2);
                return names;
            }();
            if (!spreadsColumns(sql, tokens, parts.first(), t))
                return QStringLiteral("may name %1.* only as an item of a select list, where it "
                                      "stands for the row's columns, not as a whole row")
                    .arg(tokens[t - 2].text(sql));
        }
        if (!isNameToken(token) || relations.given.contains(t) ||
            !relations.names.contains(foldedName(sql, token)) || isKeywordAt(sql, tokens, t) ||
            opens || (t + 1 < tokens.size() && tokens[t + 1].isSymbol(sql, u'.')) ||
            (t > 0 && (tokens[t - 1].isSymbol(sql, u'.') || tokens[t - 1].isWord(sql, u"AS"))) ||
            (t >= 2 && isCastAt(sql, tokens, t - 2)))
            continue;
        return QStringLiteral("may not name the whole row of %1 as a value: name its columns "
                              "(%1.column)")
            .arg(token.text(sql));
    }
    return std::nullopt;
}

std::optional<QString> PostgresCallBounds::holdingFault(const QString& sql,
                                                        const QList<Token>& tokens)
{
    const bool chained = std::any_of(tokens.cbegin(), tokens.cend(), [&](const Token& token) {
        return token.isWord(sql, u"WITH") || token.isWord(sql, u"LATERAL");
    });
    const Held held = holding(sql, tokens, 0, tokens.size(), chained);
    const double weight = held.all * (1 + textMakers(sql, tokens));
    if (weight <= double(Holding))
        return std::nullopt;
    return QStringLiteral("may name at most %1 values through its queries within queries, "
                          "each counted once more for each join, cast, CASE or call that gives "
                          "back a text, and this one names %2: PostgreSQL writes a query within "
                          "in place of each name of its values and holds each text it makes on "
                          "the way in memory. Name the values of a query within fewer times, or "
                          "nest fewer queries")
        .arg(english(Holding), weight > 1e15
                                   ? QStringLiteral("more than %1").arg(english(qsizetype(1e15)))
                                   : english(qsizetype(weight)));
}

} // namespace wexo::tmpl
