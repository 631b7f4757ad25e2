// Rows and columns the user adds to a form: each is a copy of the template
// row (column) that the sheet's names point at, numbered after the highest
// number the sheet already uses, with a heading cell the user fills in.
// Column 1 of an inserted row holds the head of a write directive, row 1 of
// an inserted column its tail: the cell where they cross saves its element.

#include "F1BookHandler.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/ui/CallByName.h"
#include "util/WexoUtilities.h"

namespace wexo::tmpl {

namespace {

// A row or column number of the sheet as the digits it begins with, without
// leading zeros (empty for 0 or no number). Numbers are compared and counted
// on as digits, whatever their length, so that no number in use is handed
// out again and none is pushed through a conversion it would overflow.
QString leadingDigits(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && text[i] == u'+')
        ++i;
    while (i < text.size() && text[i] == u'0')
        ++i;
    const qsizetype start = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return text.mid(start, i - start);
}

// The higher of two numbers in leading-digit form.
QString higher(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() > b.size() ? a : b;
    return a >= b ? a : b;
}

// The number after the highest in use, at least three digits.
QString lineNumber(QString digits)
{
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits[i] == u'9'; --i)
        digits[i] = u'0';
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return digits.rightJustified(3, u'0');
}

} // namespace

int F1BookHandler::nameLine(const QString& name)
{
    return int(qRound(FormulaNumeric(name)));
}

void F1BookHandler::InsertRow(const QString& RowHead, const QString& RowDesc)
{
    book().recalc();
    sheet::Sheet& sheet = currentSheet();
    const int before = nameLine(QStringLiteral("InsertRowBeforeNum"));
    sheet.insertRange(before, -1, before, -1, sheet::Sheet::InsertRows);
    const int copy = nameLine(QStringLiteral("InsertRowCopyNum"));
    const int lastCol = sheet.lastCol();
    sheet.copyRange(before, 1, before, lastCol, sheet, copy, 1, copy, lastCol);
    const int head = nameLine(QStringLiteral("InsertRowHeadColNum"));
    sheet.setText(before, 1, RowHead);
    sheet.setText(before, head, RowDesc);
    sheet.setSelection(sheet::A1Reference::cell(before, head));
    sheet::CellFormat format = sheet.selectionFormat();
    format.locked = false;
    sheet.applySelectionFormat(format);
    sheet.setRowHeight(before, sheet.rowHeight(copy));
}

void F1BookHandler::InsertColumn(const QString& ColumnHead, const QString& ColumnDesc)
{
    sheet::Sheet& sheet = currentSheet();
    const int before = nameLine(QStringLiteral("InsertColBeforeNum"));
    sheet.insertRange(-1, before, -1, before, sheet::Sheet::InsertColumns);
    const int copy = nameLine(QStringLiteral("InsertColCopyNum"));
    const int lastRow = sheet.lastRow();
    sheet.copyRange(1, before, lastRow, before, sheet, 1, copy, lastRow, copy);
    const int head = nameLine(QStringLiteral("InsertColHeadRowNum"));
    sheet.setText(1, before, ColumnHead);
    sheet.setText(head, before, ColumnDesc);
    sheet.setSelection(sheet::A1Reference::cell(head, before));
    sheet.setSelectionProtection(false, false);
    sheet.setColWidth(before, sheet.colWidth(copy));
}

QString F1BookHandler::nextRowNumber() const
{
    const sheet::Sheet& sheet = currentSheet();
    QString highest;
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        // Every row code counts, whatever its mode or position: the fourth
        // token is the element code, form code, ".", sheet, ".R." and the
        // number. Only the form code that begins it is taken off, never
        // the same digits inside the number (form 01, row 001).
        QString code = WexoUtilities::GetToken(WexoUtilities::RemoveBrackets(sheet.entry(row, 1)),
                                               4, QStringLiteral(","));
        if (code.startsWith(m_formAbbr))
            code.remove(0, m_formAbbr.size());
        const QStringList pieces = code.split(u'.');
        if (pieces.size() >= 4 && pieces[2] == u"R")
            highest = higher(highest, leadingDigits(pieces[3]));
    }
    return lineNumber(highest);
}

QString F1BookHandler::nextColumnNumber() const
{
    const sheet::Sheet& sheet = currentSheet();
    QString highest;
    for (int col = 1; col <= sheet.lastCol(); ++col) {
        const QString text = sheet.entry(1, col);
        if (isInsertedColumnCode(text))
            highest = higher(
                highest,
                leadingDigits(
                    WexoUtilities::GetToken(text, 1, QStringLiteral(",")).split(u'.').value(2)));
    }
    return lineNumber(highest);
}

void F1BookHandler::NewRow()
{
    const QString rowHead = QStringLiteral("[RW,,USEL,") + m_formAbbr + u'.' +
                            QString::number(book().currentSheet()) + QStringLiteral(".R.") +
                            nextRowNumber();
    InsertRow(rowHead, QString());
    const int row = nameLine(QStringLiteral("InsertRowBeforeNum")) - 1;
    const int col = nameLine(QStringLiteral("InsertRowHeadColNum"));
    if (row >= 1 && col >= 1)
        currentSheet().setActiveCell(row, col);
    focusControl();
    SetupOtherDesignations();
}

void F1BookHandler::NewColumn()
{
    const QString columnHead = QStringLiteral(".C.") + nextColumnNumber() + u',' + m_headerFY +
                               u',' + m_headerColCode + u']';
    InsertColumn(columnHead, QString());
    const int col = nameLine(QStringLiteral("InsertColBeforeNum")) - 1;
    const int row = nameLine(QStringLiteral("InsertColHeadRowNum"));
    if (row >= 1 && col >= 1)
        currentSheet().setActiveCell(row, col);
    focusControl();
}

void F1BookHandler::SetupOtherDesignations()
{
    if (GetDefinedName(QStringLiteral("OtherDesigSummary")).isEmpty())
        return;
    ui::CallByName::setMember(m_parentForm, QStringLiteral("cmdInsertRow.text"),
                              QStringLiteral("&New Designation"));
    if (GetDefinedName(QStringLiteral("OtherDesigDetailTotalOriginal")) ==
        u'"' + GetDefinedName(QStringLiteral("OtherDesigDetailTotal")) + u'"')
        return;
    const int row = nameLine(QStringLiteral("ROW(OtherDesigSummary)"));
    const int col = nameLine(QStringLiteral("COLUMN(OtherDesigSummary)"));
    currentSheet().setFormula(row, col, QStringLiteral("OtherDesigDetailTotal"));
}

} // namespace wexo::tmpl
