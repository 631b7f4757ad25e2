// Text functions beside the main table: REPLACE, CLEAN, CODE, T.
#include "FunctionArgs.h"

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

} // namespace

void addTextFunctions(Table& table)
{
    table.insert(QStringLiteral("REPLACE"), fnReplace);
    table.insert(QStringLiteral("CLEAN"), fnClean);
    table.insert(QStringLiteral("CODE"), fnCode);
    table.insert(QStringLiteral("T"), fnT);
}

} // namespace wexo::sheet::functions
