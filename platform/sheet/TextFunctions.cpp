// Text functions beside the main table: REPLACE, CLEAN, CODE, T,
// NUMBERVALUE, UNICHAR and HYPERLINK.
#include "FunctionArgs.h"

#include <cmath>
#include <optional>

namespace wexo::sheet::functions {

namespace {

// REPLACE(text, start, count, new): the count characters from start (from
// 1) replaced by the new text; a start past the end appends it. Start and
// count are in characters, as LEN counts them, so no half of a character
// past the 16-bit range is left behind.
Operand fnReplace(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 4)
        return fail(Error::Value);
    QString value;
    QString inserted;
    double start = 0;
    double count = 0;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, value, error) ||
        !integerArg(calc, args, 1, ctx, 0, start, error) ||
        !integerArg(calc, args, 2, ctx, 0, count, error) ||
        !textArg(calc, args, 3, ctx, inserted, error))
        return result(error);
    if (start < 1 || count < 0)
        return fail(Error::IllegalArgument);
    const qsizetype from = unitsOf(value, start - 1);
    const qsizetype removed = unitsOf(QStringView(value).mid(from), count);
    if (!fitsText(double(characterCount(value)) -
                  double(characterCount(QStringView(value).mid(from, removed))) +
                  double(characterCount(inserted))))
        return fail(Error::Value);
    return text(value.replace(from, removed, inserted));
}

// CLEAN: the text without the control characters (codes 0 to 31 and 127).
Operand fnClean(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    QString value;
    CellValue error;
    if (args.size() != 1 || !textArg(calc, args, 0, ctx, value, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    value.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
    return text(value);
}

// CODE: the first byte of the text's first character in UTF-8, as the
// reference spreadsheet gives it on a system that writes texts in UTF-8
// ("é" 195, "€" 226, CHAR's replacement character 239); 0 for an empty
// text. A character past the 16-bit range is taken whole (240), where that
// spreadsheet takes half of it and gives 0.
Operand fnCode(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    QString value;
    CellValue error;
    if (args.size() != 1 || !textArg(calc, args, 0, ctx, value, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    if (value.isEmpty())
        return number(0);
    const QByteArray first = QStringView(value).left(unitsOf(value, 1)).toUtf8();
    return number(double(static_cast<unsigned char>(first.front())));
}

// T: a text as it is; anything else but an error is the empty text.
Operand fnT(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const CellValue v = calc.scalar(*args[0], ctx);
    if (v.isError() || v.isText())
        return result(v);
    return text(QString());
}

// The number a text writes with the decimal separator given (none: a
// whole number), as NUMBERVALUE reads it: a sign, digits, the separator and
// digits, an exponent, nothing else; none past the range of a number.
std::optional<double> readNumber(QStringView text, QChar separator)
{
    qsizetype i = 0;
    QString plain;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128)
            plain += text[i++];
        return i - from;
    };
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        plain += text[i++];
    qsizetype count = digits();
    if (!separator.isNull() && i < text.size() && text[i] == separator) {
        plain += QLatin1Char('.');
        ++i;
        count += digits();
    }
    if (count == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        plain += QLatin1Char('e');
        ++i;
        if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            plain += text[i++];
        if (digits() == 0)
            return std::nullopt;
    }
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (i != text.size() || !ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// NUMBERVALUE(text, [decimal], [groups]): the number the text writes, the
// decimal separator as given (one character; none unless given), the
// group separators (each character of the text given) left out before it,
// blanks and line breaks left out, each "%" at its end dividing by 100. A
// number given is itself; an empty text, or one that writes no number, is
// "#VALUE!".
Operand fnNumberValue(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 3)
        return fail(Error::Value);
    QString groups;
    QString decimal;
    CellValue error;
    if ((args.size() == 3 && !textArg(calc, args, 2, ctx, groups, error)) ||
        (args.size() >= 2 && !textArg(calc, args, 1, ctx, decimal, error)))
        return result(error);
    if (args.size() >= 2 && decimal.size() != 1)
        return fail(Error::IllegalArgument);
    const QChar separator = decimal.isEmpty() ? QChar() : decimal[0];
    if (!separator.isNull() && groups.contains(separator))
        return fail(Error::IllegalArgument);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (!op.isReference() && !op.array && (op.value.isNumber() || op.value.isBoolean()))
        return number(op.value.toNumber());
    QString value;
    if (!textArg(calc, args, 0, ctx, value, error))
        return result(error);
    if (value.isEmpty())
        return fail(Error::Value);
    const qsizetype point = separator.isNull() ? -1 : value.indexOf(separator);
    if (point != 0) {
        QString before = point < 0 ? value : value.left(point);
        for (const QChar c : groups)
            before.remove(c);
        value = point < 0 ? before : before + value.mid(point);
    }
    value.removeIf([](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
    int percents = 0;
    while (value.endsWith(QLatin1Char('%'))) {
        value.chop(1);
        ++percents;
    }
    // Blanks alone write 0 (an empty text none).
    const std::optional<double> n = value.isEmpty() ? 0.0 : readNumber(value, separator);
    if (!n)
        return fail(Error::Value);
    return finite(*n * std::pow(10.0, -2.0 * percents));
}

// UNICHAR(code): the character of the code point (its whole part, 0 to
// 0x10FFFF); one of the halves that pair into a character past the 16-bit
// range is no character by itself and shows nothing, as in the reference
// spreadsheet.
Operand fnUnichar(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    double code = 0;
    CellValue error;
    if (!realArg(calc, args, 0, ctx, 0, code, error))
        return result(error);
    code = whole(code);
    if (!within(code, 0, 0x10FFFF))
        return fail(Error::IllegalArgument);
    const char32_t point = char32_t(code);
    if (QChar::isSurrogate(point))
        return text(QString());
    return text(QString::fromUcs4(&point, 1));
}

// HYPERLINK(url, [name]): what the cell shows of the link, its name (a
// number stays one, an empty cell is 0) or else its address; an error in
// either is the answer, the name's first.
Operand fnHyperlink(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    CellValue name;
    if (args.size() == 2) {
        name = calc.scalar(*args[1], ctx);
        if (name.isError())
            return result(name);
    }
    const CellValue url = Calculator::textOf(calc.scalar(*args[0], ctx));
    if (url.isError() || args.size() == 1)
        return result(url);
    if (name.isEmpty() || name.isBoolean())
        return number(name.toNumber());
    return result(name);
}

} // namespace

void addTextFunctions(Table& table)
{
    table.insert(QStringLiteral("REPLACE"), fnReplace);
    table.insert(QStringLiteral("CLEAN"), fnClean);
    table.insert(QStringLiteral("CODE"), fnCode);
    table.insert(QStringLiteral("T"), fnT);
    table.insert(QStringLiteral("NUMBERVALUE"), fnNumberValue);
    table.insert(QStringLiteral("UNICHAR"), fnUnichar);
    table.insert(QStringLiteral("HYPERLINK"), fnHyperlink);
}

} // namespace wexo::sheet::functions
