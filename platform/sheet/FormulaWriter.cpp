/*
 * Turns a parsed formula tree back into formula text. write recurses over the node kinds and hands
 * each reference to reference, which builds an optional sheet prefix with quotedSheet or
 * quotedSpan and then one or two corners. Numbers go through number, which keeps the shown form
 * only where it reads back as the same value. A range operator whose two sides would fuse into one
 * reference is written with a blank after its colon.
 */
#include "FormulaWriter.h"

#include "A1Reference.h"
#include "FormulaParser.h"
#include "NumberFormat.h"

#include <charconv>
#include <cmath>

namespace wexo::sheet {

namespace {

// One corner of a reference, each part preceded by '$' when absolute; a zero row or column leaves
// that part out, which is how whole columns ("A:C") and whole rows ("1:3") are written.
QString corner(int row, int col, bool absRow, bool absCol)
{
    QString text;
    if (col) {
        if (absCol)
            text += QLatin1Char('$');
        text += A1Reference::columnName(col);
    }
    if (row) {
        if (absRow)
            text += QLatin1Char('$');
        text += QString::number(row);
    }
    return text;
}

// The parser keeps the two-character comparisons as the single codes 'l', 'g' and 'n'; every other
// operator is its own character.
QString operatorText(char op)
{
    switch (op) {
    case 'l':
        return QStringLiteral("<=");
    case 'g':
        return QStringLiteral(">=");
    case 'n':
        return QStringLiteral("<>");
    default:
        return QString(QLatin1Char(op));
    }
}

} // namespace

QString FormulaWriter::quotedSheet(const QString& name)
{
    if (!FormulaParser::sheetNeedsQuotes(name))
        return name;
    // A quote inside the name is doubled so the closing quote stays unambiguous.
    QString escaped = name;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString FormulaWriter::number(double value)
{
    // The number as a cell shows it where that reads back as the same
    // number; else the fewest digits that do, so a formula written back
    // keeps its value (123456789012345678 is not 1.23456789012346E+17).
    const QString shown = NumberFormat::formatGeneral(value);
    // Infinity and NaN keep the shown form, since to_chars would spell them in a way formulas do
    // not read.
    if (!std::isfinite(value) || shown.toDouble() == value)
        return shown;
    char text[32];
    // to_chars without a precision gives the shortest text that reads back as the same double;
    // toUpper turns its exponent 'e' into 'E'.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QString::fromLatin1(text, qsizetype(end - text)).toUpper();
}

QString FormulaWriter::quotedSpan(const QString& first, const QString& last)
{
    const bool firstQuoted = FormulaParser::sheetNeedsQuotes(first);
    const bool lastQuoted = FormulaParser::sheetNeedsQuotes(last);
    // Neither name needs quotes, so the span is written bare, as "Jul:Sep".
    if (!firstQuoted && !lastQuoted)
        return first + QLatin1Char(':') + last;
    // A name holding a colon is quoted on its own, where "'a:b:c:Sum'!"
    // would not tell where one name ends.
    if (first.contains(QLatin1Char(':')) || last.contains(QLatin1Char(':')))
        return quotedSheet(first) + QLatin1Char(':') + quotedSheet(last);
    // Both names share one pair of quotes, as "'Jul 1:Sep 1'".
    return quotedSheet(first + QLatin1Char(':') + last);
}

QString FormulaWriter::reference(const FormulaRef& ref, const SheetName& sheetName)
{
    QString prefix;
    // A sheet text that is kept as written wins over the sheet numbers; a colon in it marks a
    // span. Otherwise lastSheet above 0 means a span, sheet above 0 one sheet, and 0 an
    // unqualified reference with no prefix.
    const qsizetype colon = ref.unknownSheet.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        prefix = quotedSpan(ref.unknownSheet.left(colon), ref.unknownSheet.mid(colon + 1)) +
                 QLatin1Char('!');
    else if (!ref.unknownSheet.isEmpty())
        prefix = quotedSheet(ref.unknownSheet) + QLatin1Char('!');
    else if (ref.lastSheet > 0)
        prefix = quotedSpan(sheetName(ref.sheet), sheetName(ref.lastSheet)) + QLatin1Char('!');
    else if (ref.sheet > 0)
        prefix = quotedSheet(sheetName(ref.sheet)) + QLatin1Char('!');
    // A reference pushed off the sheet keeps its prefix but no coordinates; one on a sheet kept as
    // text still writes its coordinates.
    if (ref.invalid && ref.unknownSheet.isEmpty())
        return prefix + QStringLiteral("#REF!");
    // Whole columns drop their rows and whole rows drop their columns, so corner writes only the
    // remaining part.
    const int r1 = ref.wholeCols ? 0 : ref.r1;
    const int r2 = ref.wholeCols ? 0 : ref.r2;
    const int c1 = ref.wholeRows ? 0 : ref.c1;
    const int c2 = ref.wholeRows ? 0 : ref.c2;
    QString text = prefix + corner(r1, c1, ref.absR1, ref.absC1);
    if (ref.isArea)
        text += QLatin1Char(':') + corner(r2, c2, ref.absR2, ref.absC2);
    return text;
}

QString FormulaWriter::write(const FormulaNode& node, const SheetName& sheetName)
{
    using Kind = FormulaNode::Kind;
    switch (node.kind) {
    case Kind::Number:
        return number(node.number);
    case Kind::Text: {
        QString escaped = node.text;
        escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    case Kind::Boolean:
        return node.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Error:
        // An error written in the formula keeps its own spelling; otherwise the standard text of
        // its code is used.
        return node.text.isEmpty() ? CellValue::errorText(node.error) : node.text;
    case Kind::Reference:
        return reference(node.ref, sheetName);
    case Kind::Name:
        return node.text;
    case Kind::Function:
    case Kind::Union: {
        QStringList parts;
        for (const FormulaNodePtr& child : node.children)
            parts << write(*child, sheetName);
        // Children are joined by '~' when the node's op is '~', else by commas; a Union is the
        // bare list, a Function its name with the list in parentheses.
        const QString list = parts.join(QLatin1Char(node.op == '~' ? '~' : ','));
        return node.kind == Kind::Union ? list
                                        : node.text + QLatin1Char('(') + list + QLatin1Char(')');
    }
    case Kind::Unary:
        return QLatin1Char(node.op) + write(*node.children[0], sheetName);
    case Kind::Percent:
        return write(*node.children[0], sheetName) + QLatin1Char('%');
    case Kind::Binary: {
        const QString left = write(*node.children[0], sheetName);
        const QString right = write(*node.children[1], sheetName);
        // Two ends that joined would read as one reference ("A: B", two
        // names, is no "A:B", the columns; "10: 8", two numbers, no rows)
        // keep the blank between them. The left end met is the last of a
        // chain ("2: 10: 8"), the right one what stands before its own
        // colon ("10: 8:9", a number before rows).
        if (node.op == ':') {
            // For a chain such as "2: 10: 8" the left child is itself a ':' node, so the walk goes
            // down its right side to the operand that actually meets this colon.
            const FormulaNode* last = node.children[0].get();
            while (last->kind == Kind::Binary && last->op == ':')
                last = last->children[1].get();
            const QString lastText =
                last == node.children[0].get() ? left : write(*last, sheetName);
            // Only the part of the right text before its own colon is tested: names "A" and "B"
            // would give "A:B", which parses as columns, so they are written "A: B".
            if (A1Reference::parseArea(lastText + QLatin1Char(':') +
                                       right.section(QLatin1Char(':'), 0, 0)))
                return left + QLatin1String(": ") + right;
        }
        return left + operatorText(node.op) + right;
    }
    case Kind::Paren:
        return QLatin1Char('(') + write(*node.children[0], sheetName) + QLatin1Char(')');
    case Kind::Missing:
        // A left-out argument writes nothing, so "F(1,,2)" comes back with its empty place.
        return QString();
    case Kind::Array: {
        QString text(QLatin1Char('{'));
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(i % std::size_t(node.columns) ? ',' : ';');
            text += write(*node.children[i], sheetName);
        }
        return text + QLatin1Char('}');
    }
    }
    return QString();
}

} // namespace wexo::sheet
