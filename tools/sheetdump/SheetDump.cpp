#include "SheetDump.h"

#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetError.h"

#include <QStringList>
#include <algorithm>

namespace wexo::sheet {

namespace {

QString valueText(const CellValue& value)
{
    switch (value.type()) {
    case CellValue::Type::Number:
        return NumberFormat::formatGeneral(value.toNumber());
    case CellValue::Type::Text:
        return QLatin1Char('"') + value.textValue() + QLatin1Char('"');
    case CellValue::Type::Boolean:
        return value.booleanValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Type::Error:
        return CellValue::errorText(value.errorValue());
    case CellValue::Type::Empty:
        break;
    }
    return QString();
}

// Numbers joined by ",", runs written "first-last".
QString runs(const QList<int>& numbers)
{
    QStringList out;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        out << (i == j ? QString::number(numbers[i])
                       : QStringLiteral("%1-%2").arg(numbers[i]).arg(numbers[j]));
        i = j + 1;
    }
    return out.join(QLatin1Char(','));
}

// Hidden rows and columns are looked for at least this far, past the used
// area too: a template hides empty spacer columns.
constexpr int HiddenSearchLimit = 1000;

void writeSheet(const Sheet& sheet, QTextStream& out)
{
    out << "sheet\t" << sheet.index() << '\t' << sheet.name() << '\t'
        << (sheet.isProtected() ? "protected" : "") << '\n';
    QList<int> hiddenRows;
    QList<int> hiddenCols;
    for (int row = 1; row <= std::max(sheet.lastRow(), HiddenSearchLimit); ++row) {
        if (sheet.isRowHidden(row))
            hiddenRows << row;
    }
    for (int col = 1; col <= std::max(sheet.lastCol(), HiddenSearchLimit); ++col) {
        if (sheet.isColHidden(col))
            hiddenCols << col;
    }
    // The cells the sheet holds, not every place up to its last row and
    // column: one far cell would make that billions of places.
    sheet.forEachCell([&](int row, int col, const Cell& cell) {
        if (cell.isBlank())
            return;
        const QString formula = sheet.formula(row, col);
        out << sheet.name() << '!' << A1Reference::cell(row, col) << '\t'
            << (formula.isEmpty() ? QString() : QLatin1Char('=') + formula) << '\t'
            << valueText(sheet.value(row, col)) << '\t' << sheet.shownText(row, col) << '\n';
    });
    if (!hiddenRows.isEmpty())
        out << "hidden-rows\t" << sheet.name() << '\t' << runs(hiddenRows) << '\n';
    if (!hiddenCols.isEmpty())
        out << "hidden-columns\t" << sheet.name() << '\t' << runs(hiddenCols) << '\n';
}

} // namespace

void SheetDump::write(Book& book, QTextStream& out)
{
    for (int i = 1; i <= book.sheetCount(); ++i)
        writeSheet(book.sheet(i), out);

    // A name is read from its own sheet, so that sheet names come first.
    const int current = book.currentSheet();
    for (int i = 1; i <= book.nameCount(); ++i) {
        const QString name = book.nameAt(i);
        const int scope = book.nameScope(i);
        book.setCurrentSheet(scope > 0 ? scope : current);
        QString value;
        try {
            value = valueText(book.evaluate(name));
        } catch (const SheetError& e) {
            value = e.description();
        }
        out << "name\t" << name << '\t' << (scope > 0 ? book.sheet(scope).name() : QString())
            << '\t' << book.nameDefinition(name) << '\t' << value << '\n';
    }
    book.setCurrentSheet(current);
}

} // namespace wexo::sheet
