// Record sets loaded into inserted blocks (LOADRS down the sheet, CLOADRS
// across it) and the block insertion they share with the sheet buttons: a
// block group names a counter cell, a base cell, the template block and its
// height, and every block appended is a copy of the template block with
// "{LINE}" numbered.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateNumber.h"
#include "TemplateSql.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>

namespace wexo::tmpl {

namespace {

const QString kLineMarker = QStringLiteral("{LINE}");

QString fieldText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// CLOADRS takes the block size strictly: a whole number, else an error.
int strictBlockSize(const QString& item)
{
    bool ok = false;
    const double value = item.trimmed().toDouble(&ok);
    if (!ok || value < -32768.5 || value > 32767.5)
        throw RuntimeError(13, QStringLiteral("Type mismatch"), QStringLiteral("CLOADRS"));
    return int(qRound(value));
}

} // namespace

int F1BookHandler::BlockGroup::height() const
{
    return std::max(1, leadingInt(field(7)));
}

QString F1BookHandler::directiveCellText(const CellDirective& directive, int rowToken,
                                         int colToken) const
{
    const int row = int(directive.number(rowToken));
    const int col = int(directive.number(colToken));
    return row > 0 && col > 0 ? currentSheet().shownText(row, col) : QString();
}

void F1BookHandler::loadRecordSet(const CellDirective& directive, int row, int col, bool columns)
{
    const QString group = directive.token(5);
    const QString item7 =
        WexoUtilities::GetToken(GetDefinedNameFormulaString(group), 7, QStringLiteral(";"));
    const int height = std::max(1, columns ? strictBlockSize(item7) : leadingInt(item7));

    // The texts of cells A and B are bound to the query's markers in order.
    QStringList texts;
    if (directive.number(7) > 0 && directive.number(8) > 0)
        texts << directiveCellText(directive, 7, 8);
    if (directive.number(9) > 0 && directive.number(10) > 0)
        texts << directiveCellText(directive, 9, 10);
    // A query the database refuses writes nothing.
    db::Recordset rs;
    if (!openQuery(rs, directive.token(4), texts, QStringLiteral("GetRecordset")))
        return;
    if (rs.RecordCount() == 0)
        return;
    const int count = int(rs.RecordCount());
    int first = columns ? FormInsertColSetup(group, count) : FormInsertRowSetup(group, count);
    book().recalc();
    QCoreApplication::processEvents();
    sheet::Sheet& sheet = currentSheet();
    const int scannedRow = row;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int k = 0; k < height; ++k) {
            for (int f = 0; f < rs.FieldCount(); ++f) {
                const QString value = fieldText(rs.Value(f));
                if (columns)
                    sheet.setText(row + f, first + k, value);
                else
                    sheet.setText(first + k, col + f, value);
            }
        }
        if (m_debugFlag)
            setProgressLabel(QStringLiteral("Performing Standard Processing...%1-%2/%3")
                                 .arg(scannedRow)
                                 .arg(rs.AbsolutePosition())
                                 .arg(count));
        first += height;
    }
}

bool F1BookHandler::openQuery(db::Recordset& rs, const QString& sql, const QStringList& texts,
                              const QString& procedure)
{
    const TemplateSql::BoundQuery query =
        TemplateSql::bind(sql, m_state.DBOwner, placeholders(), texts);
    TemplateSql::checkQuery(query.sql);
    const auto connection = m_db.DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable not set"),
                           QStringLiteral("F1BookHandler"));
    if (rs.Open(query.sql, connection, db::CursorType::Static, db::LockType::ReadOnly,
                query.params))
        return true;
    m_db.ErrorProc(procedure);
    return false;
}

F1BookHandler::BlockGroup F1BookHandler::readBlockGroup(const QString& name)
{
    return {WexoUtilities::GetAllTokens(FormulaString(GetDefinedName(name)), QStringLiteral(";"))};
}

std::pair<int, int> F1BookHandler::namedCell(const QString& name)
{
    const int row = int(FormulaNumeric(QStringLiteral("ROW(") + name + u')'));
    const int col = int(FormulaNumeric(QStringLiteral("COLUMN(") + name + u')'));
    return {row, col};
}

int F1BookHandler::FormInsertRowSetup(const QString& BlockGroup, int NumRows)
{
    return blockSetup(BlockGroup, NumRows, false);
}

int F1BookHandler::FormInsertColSetup(const QString& BlockGroup, int NumCols)
{
    return blockSetup(BlockGroup, NumCols, true);
}

int F1BookHandler::blockSetup(const QString& name, int count, bool columns)
{
    const BlockGroup group = readBlockGroup(name);
    sheet::Sheet& sheet = currentSheet();
    const auto [baseRow, baseCol] = namedCell(group.field(3));
    const int base = leadingInt(sheet.shownText(baseRow, baseCol));
    const auto [counterRow, counterCol] = namedCell(group.field(2));
    const int done = leadingInt(sheet.shownText(counterRow, counterCol));
    sheet.setText(counterRow, counterCol, QString::number(done + count));
    const int height = group.height();
    insertBlocks(columns, done + 1, leadingInt(group.field(4)), base, leadingInt(group.field(6)),
                 count, height);
    return done * height + base + 1;
}

void F1BookHandler::FormInsertRow(int RowCount, int SourceRow, int BaseRow, int ActiveCol,
                                  int NumRows, int NumSubRows)
{
    insertBlocks(false, RowCount, SourceRow, BaseRow, ActiveCol, NumRows, NumSubRows);
}

void F1BookHandler::FormInsertCol(int ColCount, int SourceCol, int BaseCol, int ActiveRow,
                                  int NumCols, int NumSubCols)
{
    insertBlocks(true, ColCount, SourceCol, BaseCol, ActiveRow, NumCols, NumSubCols);
}

void F1BookHandler::insertBlocks(bool columns, int count, int source, int base, int active,
                                 int blocks, int height)
{
    sheet::Book& b = book();
    sheet::Sheet& sheet = b.current();
    const int h = std::max(1, height);
    b.recalc();
    const int first = base + h * (count - 1) + 1;
    const int last = first + h * blocks - 1;
    if (columns)
        sheet.insertRange(-1, first, -1, last, sheet::Sheet::InsertColumns);
    else
        sheet.insertRange(first, -1, last, -1, sheet::Sheet::InsertRows);
    b.recalc();
    const int from = source;
    if (columns)
        sheet.copyRange(1, first, sheet.lastRow(), last, sheet, 1, from, sheet.lastRow(),
                        from + h - 1);
    else
        sheet.copyRange(first, 1, last, sheet.lastCol(), sheet, from, 1, from + h - 1,
                        sheet.lastCol());
    b.recalc();
    for (int i = first; i <= last; ++i) {
        const int sourceLine = from + (i - first) % h;
        if (columns)
            sheet.setColWidth(i, sheet.colWidth(sourceLine));
        else
            sheet.setRowHeight(i, sheet.rowHeight(sourceLine));
    }
    for (int i = first; i <= last; ++i) {
        const QString number = QStringLiteral("%1").arg(i - base, 3, 10, QLatin1Char('0'));
        for (int j = 1; j <= (columns ? sheet.lastRow() : sheet.lastCol()); ++j) {
            const int r = columns ? j : i;
            const int c = columns ? i : j;
            QString text = sheet.entry(r, c);
            if (!text.contains(kLineMarker))
                continue;
            text.replace(kLineMarker, number);
            sheet.setText(r, c, text);
        }
    }
    if (active > 0)
        sheet.setSelection(columns ? sheet::A1Reference::cell(active, first)
                                   : sheet::A1Reference::cell(first, active));
}

} // namespace wexo::tmpl
