// The functions that make, move and describe references: ADDRESS, INDIRECT,
// OFFSET, ROWS, COLUMNS, CELL and ISREF.
#include "A1Reference.h"
#include "FormulaParser.h"
#include "FormulaWriter.h"
#include "FunctionArgs.h"
#include "NumberFormat.h"
#include "SheetError.h"

#include <QRegularExpression>
#include <algorithm>

namespace wexo::sheet::functions {

namespace {

// A sheet's name as the reference spreadsheet writes it before "." in its
// own references: as it stands when it holds only letters, digits and
// underscores, else in quotes.
QString odsSheetName(const QString& name)
{
    const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_');
    });
    if (plain)
        return name;
    QString escaped = name;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// ADDRESS(row, column, [kind], [a1], [sheet]): kind 1 "$A$1", 2 "A$1",
// 3 "$A1", 4 "A1"; with a1 false the R1C1 form. A sheet is named before
// "!", and in an .ods book before "." in the A1 form ("Data.$C$2"), as the
// reference spreadsheet writes its own references; an empty one adds
// nothing.
Operand fnAddress(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 2 || args.size() > 5)
        return fail(Error::Value);
    double row = 0;
    double col = 0;
    double kind = 1;
    CellValue error;
    if (!integerArg(calc, args, 0, ctx, 0, row, error) ||
        !integerArg(calc, args, 1, ctx, 0, col, error) ||
        !integerArg(calc, args, 2, ctx, 1, kind, error))
        return result(error);
    bool a1 = true;
    if (!isMissing(args, 3)) {
        const CellValue b = Calculator::toBoolean(calc.scalar(*args[3], ctx));
        if (b.isError())
            return result(b);
        a1 = b.booleanValue();
    }
    if (row < 1 || row > MaxRow || col < 1 || col > MaxCol || kind < 1 || kind > 4)
        return fail(Error::IllegalArgument);
    const bool absRow = kind == 1 || kind == 2;
    const bool absCol = kind == 1 || kind == 3;
    QString address;
    if (a1) {
        address = (absCol ? QStringLiteral("$") : QString()) + A1Reference::columnName(int(col)) +
                  (absRow ? QStringLiteral("$") : QString()) + QString::number(int(row));
    } else {
        const auto part = [](QChar letter, int n, bool absolute) {
            return absolute ? letter + QString::number(n)
                            : QStringLiteral("%1[%2]").arg(letter).arg(n);
        };
        address =
            part(QLatin1Char('R'), int(row), absRow) + part(QLatin1Char('C'), int(col), absCol);
    }
    if (!isMissing(args, 4)) {
        QString sheet;
        if (!textArg(calc, args, 4, ctx, sheet, error))
            return result(error);
        if (sheet.isEmpty())
            return text(address);
        if (a1 && calc.book().odsErrorCodes())
            return text(odsSheetName(sheet) + QLatin1Char('.') + address);
        address = FormulaWriter::quotedSheet(sheet) + QLatin1Char('!') + address;
    }
    return text(address);
}

// The reference spelled in the reference spreadsheet's own syntax, which
// its users type ("Data.B1", "$'My Sheet'.$A$1:$C$3"), in the A1 form
// ("Data!B1"); the text as it stands when it is no such reference or
// names no sheet of the book.
QString a1Form(const Book& book, const QString& reference)
{
    static const QRegularExpression own(QStringLiteral(
        "^\\$?(?:'((?:[^']|'')+)'|([^.'!:$\\s]+))\\.(\\$?[A-Za-z]{1,3}\\$?\\d+)"
        "(?::(?:\\$?(?:'((?:[^']|'')+)'|([^.'!:$\\s]+))\\.)?(\\$?[A-Za-z]{1,3}\\$?\\d+))?$"));
    const QRegularExpressionMatch m = own.match(reference);
    if (!m.hasMatch())
        return reference;
    const auto sheetOf = [&m](int quoted, int plain) {
        return m.captured(quoted).isEmpty()
                   ? m.captured(plain)
                   : m.captured(quoted).replace(QStringLiteral("''"), QStringLiteral("'"));
    };
    const QString sheet = sheetOf(1, 2);
    const QString lastSheet = sheetOf(4, 5);
    if (book.sheetIndex(sheet) == 0 ||
        (!lastSheet.isEmpty() && book.sheetIndex(lastSheet) != book.sheetIndex(sheet)))
        return reference;
    QString a1 = FormulaWriter::quotedSheet(sheet) + QLatin1Char('!') + m.captured(3);
    if (!m.captured(6).isEmpty())
        a1 += QLatin1Char(':') + m.captured(6);
    return a1;
}

// INDIRECT(text, [a1]): the reference the text spells ("B3", "Data!A1:B2",
// "'My Sheet'!C:C", and in the reference spreadsheet's own syntax
// "Data.B1" and "$Data.$A$1:$B$2") or the defined name it names. Only the
// A1 form is read.
Operand fnIndirect(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    QString reference;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, reference, error))
        return result(error);
    if (!isMissing(args, 1)) {
        const CellValue b = Calculator::toBoolean(calc.scalar(*args[1], ctx));
        if (b.isError())
            return result(b);
        if (!b.booleanValue())
            return fail(Error::Ref);
    }
    const Book& book = calc.book();
    FormulaNodePtr node;
    try {
        node = FormulaParser::parse(
            a1Form(book, reference.trimmed()),
            [&book](const QString& name) { return book.sheetIndex(name); }, false);
    } catch (const SheetError&) {
        return fail(Error::Ref);
    }
    if (node->kind != FormulaNode::Kind::Reference && node->kind != FormulaNode::Kind::Name)
        return fail(Error::Ref);
    // The text's references stand where they say, wherever INDIRECT stands.
    EvalContext plain = ctx;
    plain.baseRow = plain.baseCol = 0;
    const Operand target = calc.evaluate(*node, plain);
    return target.isReference() ? target : fail(Error::Ref);
}

// OFFSET(reference, rows, columns, [height], [width]).
Operand fnOffset(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() < 3 || args.size() > 5)
        return fail(Error::Value);
    const Operand base = calc.evaluate(*args[0], ctx);
    if (!base.isReference() || base.areas.size() != 1)
        return notAReference(base);
    SheetArea area = base.areas.front();
    double down = 0;
    double across = 0;
    double height = 0;
    double width = 0;
    CellValue error;
    if (!integerArg(calc, args, 1, ctx, 0, down, error) ||
        !integerArg(calc, args, 2, ctx, 0, across, error) ||
        !integerArg(calc, args, 3, ctx, area.range.rows(), height, error) ||
        !integerArg(calc, args, 4, ctx, area.range.cols(), width, error))
        return result(error);
    if (height < 1 || width < 1)
        return fail(Error::Ref);
    const double top = area.range.r1 + down;
    const double left = area.range.c1 + across;
    if (top < 1 || left < 1 || top + height - 1 > MaxRow || left + width - 1 > MaxCol)
        return fail(Error::IllegalArgument);
    area.range = CellRange{int(top), int(left), int(top + height - 1), int(left + width - 1)};
    return Operand{CellValue(), {area}};
}

// ROWS (Axis 0) and COLUMNS: the size of a reference.
template <int Axis> Operand fnExtent(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (op.array)
        return number(Axis == 0 ? op.array->rows : op.array->cols);
    if (!op.isReference())
        return notAReference(op);
    if (op.areas.size() != 1)
        return fail(Error::Ref);
    const CellRange& r = op.areas.front().range;
    return number(Axis == 0 ? r.rows() : r.cols());
}

// AREAS: how many areas a reference joins ("(A1:B2,D4)" two).
Operand fnAreas(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    const Operand op = calc.evaluate(*args[0], ctx);
    if (!op.isReference())
        return notAReference(op);
    return number(double(op.areas.size()));
}

Operand fnIsRef(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.size() != 1)
        return fail(Error::Value);
    return boolean(calc.evaluate(*args[0], ctx).isReference());
}

// CELL(info, [reference]): facts of the reference's first cell (of the
// formula's own cell when left out): "address", "col", "row", "contents",
// "type" ("b" blank, "l" text, "v" anything else), "format" (the code of
// its number format, see NumberFormat::cellFormatCode), "protect" (1 locked),
// "width" (in characters of the default font) and "sheet" (its number). A
// value given for the reference is #REF!.
Operand fnCell(Calculator& calc, const Args& args, const EvalContext& ctx)
{
    if (args.empty() || args.size() > 2)
        return fail(Error::Value);
    QString info;
    CellValue error;
    if (!textArg(calc, args, 0, ctx, info, error))
        return result(error);
    SheetArea area{ctx.sheet, CellRange::cell(ctx.row, ctx.col)};
    if (!isMissing(args, 1)) {
        const Operand op = calc.evaluate(*args[1], ctx);
        if (!op.isReference())
            return op.value.isError() ? result(op.value) : fail(Error::Ref);
        area = op.areas.front();
    }
    const int row = area.range.r1;
    const int col = area.range.c1;
    const Sheet& sheet = calc.book().sheet(area.sheet);
    info = info.trimmed().toLower();
    if (info == QLatin1String("address")) {
        QString address = A1Reference::cell(row, col, true);
        if (area.sheet != ctx.sheet)
            address = FormulaWriter::quotedSheet(sheet.name()) + QLatin1Char('!') + address;
        return text(address);
    }
    if (info == QLatin1String("row"))
        return number(row);
    if (info == QLatin1String("col"))
        return number(col);
    if (info == QLatin1String("sheet"))
        return number(area.sheet);
    if (info == QLatin1String("contents"))
        return result(calc.cellValue(area.sheet, row, col));
    if (info == QLatin1String("type")) {
        const CellValue v = calc.cellValue(area.sheet, row, col);
        return text(v.isEmpty()  ? QStringLiteral("b")
                    : v.isText() ? QStringLiteral("l")
                                 : QStringLiteral("v"));
    }
    if (info == QLatin1String("format"))
        return text(wexo::NumberFormat(sheet.format(row, col).numberFormat).cellFormatCode());
    if (info == QLatin1String("protect"))
        return number(sheet.format(row, col).locked ? 1 : 0);
    if (info == QLatin1String("width")) {
        // Seven pixels (5.25 points) to a character of the default font.
        return number(std::round(sheet.colWidth(col) / 5.25));
    }
    return fail(Error::IllegalArgument);
}

} // namespace

void addReferenceFunctions(Table& table)
{
    table.insert(QStringLiteral("ADDRESS"), fnAddress);
    table.insert(QStringLiteral("INDIRECT"), fnIndirect);
    table.insert(QStringLiteral("OFFSET"), fnOffset);
    table.insert(QStringLiteral("ROWS"), fnExtent<0>);
    table.insert(QStringLiteral("AREAS"), fnAreas);
    table.insert(QStringLiteral("COLUMNS"), fnExtent<1>);
    table.insert(QStringLiteral("ISREF"), fnIsRef);
    table.insert(QStringLiteral("CELL"), fnCell);
}

} // namespace wexo::sheet::functions
