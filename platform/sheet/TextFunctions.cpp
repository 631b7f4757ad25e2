// Text functions beside the main table: REPLACE, CLEAN, CODE, T.
#include "FunctionArgs.h"

namespace wexo::sheet::functions {

namespace {

// REPLACE(text, start, count, new): the count characters from start (from
// 1) replaced by the new text; a start past the end appends it.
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
    const qsizetype from = qsizetype(std::min(start - 1, double(value.size())));
    const qsizetype removed = qsizetype(std::min(count, double(value.size() - from)));
    if (!fitsText(double(value.size() - removed) + double(inserted.size())))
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

// CODE: the code of the text's first character, as CHAR gives it back (a
// character CHAR does not give is "?", 63); 0 for an empty text.
Operand fnCode(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    QString value;
    CellValue error;
    if (args.size() != 1 || !textArg(calc, args, 0, ctx, value, error))
        return args.size() != 1 ? fail(Error::Value) : result(error);
    if (value.isEmpty())
        return number(0);
    const char16_t code = value.front().unicode();
    return number(code < 256 ? code : '?');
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
