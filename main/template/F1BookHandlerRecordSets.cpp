// Record sets loaded into inserted blocks (LOADRS down the sheet, CLOADRS
// across it) and the block insertion they share with the sheet buttons: a
// block group names a counter cell, a base cell, the template block and its
// height, and every block appended is a copy of the template block with
// "{LINE}" numbered.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "MarkerValue.h"
#include "TemplateError.h"
#include "TemplateNumber.h"
#include "TemplateSql.h"
#include "WriteBinding.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/GuardRoles.h"
#include "platform/db/ReadBound.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <optional>

namespace wexo::tmpl {

namespace {

const QString kLineMarker = QStringLiteral("{LINE}");

// A line number as "{LINE}" becomes in a copied cell: 001, 002...
QString lineNumber(int line)
{
    return QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0'));
}

QString fieldText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// The name of a field of a block group in a refusal.
QString groupField(const QString& group, const QString& field)
{
    return QStringLiteral("Block group \"%1\": %2").arg(group, field);
}

// CLOADRS takes the block size strictly: a whole number, else an error.
int strictBlockSize(const QString& group, const QString& item)
{
    bool ok = false;
    const double value = item.trimmed().toDouble(&ok);
    if (!ok)
        throw RuntimeError(13,
                           QStringLiteral("Type mismatch: field 7 (columns per block) of the "
                                          "block group \"%1\" is \"%2\", not a number")
                               .arg(group, item),
                           QStringLiteral("CLOADRS"));
    return sheetLine(value, true, groupField(group, QStringLiteral("field 7 (columns per block)")),
                     item);
}

// A field of a block group that holds a number: the number, rounded, or
// nothing when the field holds text.
std::optional<double> numberField(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::round(value);
}

} // namespace

QVariantList F1BookHandler::markerValues(const CellDirective& directive, int firstToken) const
{
    QVariantList values;
    for (const int rowToken : {firstToken, firstToken + 2}) {
        const int row = directive.line(rowToken, false);
        const int col = directive.line(rowToken + 1, true);
        if (row <= 0 || col <= 0)
            continue;
        const QVariant value = MarkerValue::ofCell(currentSheet(), row, col);
        if (value.typeId() == QMetaType::QString)
            TemplateSql::checkCellText(value.toString(), sheet::A1Reference::cell(row, col));
        values.append(value);
    }
    return values;
}

void F1BookHandler::loadRecordSet(const CellDirective& directive, int row, int col, bool columns)
{
    const QString group = directive.token(5);
    // The block group is checked before the query runs, so a mistake is
    // refused once, whatever the data.
    const BlockLayout layout = blockLayout(group, columns);
    // The directive's own cell is the one the scan stands in; its position
    // names only where the fields go, which may lie anywhere.
    const auto [ownRow, ownCol] = m_stepCell.first > 0 ? m_stepCell : std::pair{row, col};
    checkDirectiveOutsideBlocks(layout, columns ? ownCol : ownRow, columns);
    const QString item7 =
        WexoUtilities::GetToken(GetDefinedNameFormulaString(group), 7, QStringLiteral(";"));
    const int height =
        std::max(1, columns ? strictBlockSize(group, item7)
                            : leadingLine(item7, false,
                                          groupField(group, QStringLiteral("field 7 (rows per "
                                                                           "block)"))));

    // The values of cells A and B are bound to the query's markers in order.
    // A query the database refuses writes nothing.
    db::Recordset rs;
    if (!openQuery(rs, directive.token(4), markerValues(directive, 7),
                   QStringLiteral("GetRecordset"), db::ReadBound::templateRows()))
        return;
    if (rs.RecordCount() == 0)
        return;
    const int count = int(rs.RecordCount());
    checkListFits(layout, count, columns);
    m_loadBound.take(recordSetBytes(rs), qint64(count) * (blockCells(layout, columns) +
                                                          qint64(height) * rs.FieldCount()));
    int first = appendBlocks(layout, count, columns);
    restoreListDirectives(layout, first, first + count * height - 1, columns);
    book().recalc();
    QCoreApplication::processEvents();
    sheet::Sheet& sheet = currentSheet();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int k = 0; k < height; ++k) {
            for (int f = 0; f < rs.FieldCount(); ++f) {
                const QString value = fieldText(rs.Value(f));
                if (columns)
                    sheet.setValueText(row + f, first + k, value);
                else
                    sheet.setValueText(first + k, col + f, value);
            }
        }
        showDebugStep([&] {
            return QStringLiteral("Performing Standard Processing...%1-%2/%3")
                .arg(ownRow)
                .arg(rs.AbsolutePosition())
                .arg(count);
        });
        first += height;
    }
}

void F1BookHandler::restoreListDirectives(const BlockLayout& layout, int first, int last,
                                          bool columns)
{
    const QHash<std::pair<int, int>, QString> kept =
        templateBindings(columns, layout.source, layout.height);
    sheet::Sheet& sheet = currentSheet();
    const std::pair<int, int> step = m_stepCell;
    // Template cells whose entry the lines cannot get: named once each.
    QList<std::pair<int, int>> unbound;
    for (int i = first; i <= last; ++i) {
        const int offset = (i - first) % layout.height;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            if (it.key().first != offset)
                continue;
            const CellDirective d(
                QString(it.value()).replace(kLineMarker, lineNumber(i - layout.base)));
            const int r = columns ? it.key().second : i;
            const int c = columns ? i : it.key().second;
            // Only a copy of what the read left is put back: a copy that
            // still holds the directive, or the formula that makes one, is
            // read as the scan meets it. A directive joined from the
            // headings reads into its cell, not where its position points.
            const sheet::Cell* copy = sheet.cell(r, c);
            if (!d.isRead() || !d.token(2).trimmed().isEmpty() || (copy && copy->hasFormula()) ||
                CellDirective::isComplete(CellDirective::cellText(sheet, r, c)))
                continue;
            // A key without the line's number would bind every line to one
            // element.
            if (!it.value().contains(kLineMarker)) {
                const std::pair<int, int> source =
                    columns ? std::pair{it.key().second, layout.source + offset}
                            : std::pair{layout.source + offset, it.key().second};
                if (!unbound.contains(source))
                    unbound.append(source);
                continue;
            }
            sheet.setText(r, c, u'[' + d.callString() + u']');
            // The scan reads the rest as it meets them.
            if (r >= step.first)
                continue;
            setStepCell(r, c);
            try {
                scanCell(r, c, CellDirective::cellText(sheet, r, 1));
            } catch (const RuntimeError& error) {
                ReportStepError(error);
            }
        }
    }
    m_stepCell = step;
    for (const auto& [row, col] : std::as_const(unbound)) {
        const QString cell = sheet::A1Reference::cell(row, col);
        ReportStepError(placedError(
            TemplateError(TemplateError::BlockGroup,
                          QStringLiteral("Block group \"%1\": the entry directive of the template "
                                         "cell %2 was read before the list copied it, and its "
                                         "key holds no {LINE}, so the list's lines have no entry "
                                         "cells of their own there; put the list's directive "
                                         "above (left of) its template line")
                              .arg(layout.name, cell)),
            QStringLiteral("sheet ") + sheet.name() + QStringLiteral(", cell ") + cell));
    }
}

QHash<std::pair<int, int>, QString> F1BookHandler::templateBindings(bool columns, int source,
                                                                    int height)
{
    // The bindings are looked up by name, not by the cells the sheet still
    // uses: a read of nothing may have left a template cell empty.
    const sheet::Book& b = book();
    QHash<std::pair<int, int>, QString> kept;
    for (int index = 1; index <= b.nameCount(); ++index) {
        const std::optional<WriteBinding> binding = WriteBinding::fromName(b.nameAt(index));
        if (!binding || binding->sheet != b.currentSheet())
            continue;
        const int line = columns ? binding->col : binding->row;
        if (line >= source && line < source + height)
            kept.insert({line - source, columns ? binding->row : binding->col},
                        WriteBinding::callStringAt(b, index));
    }
    return kept;
}

void F1BookHandler::bindBlockCopies(bool columns, int first, int last, int source, int height,
                                    int base)
{
    const QHash<std::pair<int, int>, QString> kept = templateBindings(columns, source, height);
    const sheet::Sheet& sheet = currentSheet();
    for (int i = first; i <= last; ++i) {
        const int offset = (i - first) % height;
        const QString number = lineNumber(i - base);
        for (int j = 2; j <= (columns ? sheet.lastRow() : sheet.lastCol()); ++j) {
            const int r = columns ? j : i;
            const int c = columns ? i : j;
            if (const auto it = kept.constFind({offset, j}); it != kept.cend())
                recordWriteDirective(r, c, QString(*it).replace(kLineMarker, number));
            else if (sheet.cell(r, c))
                bindWriteDirective(r, c);
        }
    }
}

void F1BookHandler::checkDirectiveOutsideBlocks(const BlockLayout& layout, int own, bool columns)
{
    const QString line = columns ? QStringLiteral("column") : QStringLiteral("row");
    // A directive the blocks push on, or one the blocks copy, would be met
    // again by the scan and insert blocks again, without end.
    if (own >= layout.first())
        throw TemplateError(TemplateError::BlockGroup,
                            QStringLiteral("Block group \"%1\": the directive stands in %2 %3, "
                                           "at or after %2 %4 where the blocks are inserted; it "
                                           "must stand before the base %2 %5")
                                .arg(layout.name, line)
                                .arg(own)
                                .arg(layout.first())
                                .arg(layout.base));
    if (own >= layout.source && own < layout.source + layout.height)
        throw TemplateError(TemplateError::BlockGroup,
                            QStringLiteral("Block group \"%1\": the directive stands in the "
                                           "template block (%2 %3), which every block copies")
                                .arg(layout.name, line)
                                .arg(layout.source));
}

bool F1BookHandler::openQuery(db::Recordset& rs, const QString& sql, const QVariantList& values,
                              const QString& procedure, const db::ReadBound& bound)
{
    const auto connection = m_db.DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable not set"),
                           QStringLiteral("F1BookHandler"));
    const TemplateSql::BoundQuery query =
        TemplateSql::bind(sql, m_state.DBOwner, boundPlaceholders(), values, connection->dialect());
    // The text the engine reads, values in place where they go into it.
    TemplateSql::checkQuery(db::GuardRoles::GuardedText(*connection, query.sql, query.params),
                            m_state.DBOwner, connection->dialect(), sql);
    connection->SetCommandTimeout(m_db.CommandTimeout());
    // The engine holds the query to reading as well: the text check alone
    // would stand between a template and the data. The rows it returns come
    // into the program only up to the bound, which the engine's own bounds
    // (memory, time) leave to the program; on PostgreSQL the server sends no
    // more, since the driver takes a whole result before its first row.
    rs.SetReadBound(bound);
    bool read = false;
    cancellable(*connection, [&] {
        read = connection->ReadGuarded(
            query.sql, query.params,
            [&](const QString& sql, const QVariantList& params) {
                return rs.Open(sql, connection, db::CursorType::Static, db::LockType::ReadOnly,
                               params);
            },
            bound);
    });
    if (read)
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
    const BlockLayout layout = blockLayout(name, columns);
    const int first = appendBlocks(layout, count, columns);
    // The load reads nothing into these: their entry cells are bound now.
    bindBlockCopies(columns, first, first + count * layout.height - 1, layout.source, layout.height,
                    layout.base);
    return first;
}

int F1BookHandler::blockField(const QString& name, const BlockGroup& group, int field, bool columns)
{
    // The template line (field 4), the line selected afterwards (field 6)
    // and the height (field 7) are read by the number they begin with, as
    // the sheet buttons read them: "10x" is line 10, and text there only
    // costs the selection or the height (one line); a template line below 1
    // is refused by the caller.
    const QString text = group.field(field);
    const QString line = columns ? QStringLiteral("column") : QStringLiteral("row");
    const QString role =
        field == 4   ? QStringLiteral("the template ") + line
        : field == 7 ? line + QStringLiteral("s per block")
                     : (columns ? QStringLiteral("the row") : QStringLiteral("the column")) +
                           QStringLiteral(" selected afterwards");
    // The line selected afterwards lies across the blocks' lines.
    const int leading =
        leadingLine(text, field == 6 ? !columns : columns,
                    groupField(name, QStringLiteral("field %1 (%2)").arg(field).arg(role)));
    const int value = field == 7 ? std::max(1, leading) : leading;
    // "2rows", "x" or "1e3": the text says more than the number it begins
    // with, which a template's author sees in debug mode.
    if (!text.trimmed().isEmpty() && numberField(text) != double(leading)) {
        NoteMistake(QStringLiteral("Name ") + name,
                    QStringLiteral("field %1 (%2) is \"%3\": only a number at its start counts, "
                                   "so it is read as %4")
                        .arg(field)
                        .arg(role, text.left(60))
                        .arg(value));
    }
    return value;
}

F1BookHandler::BlockLayout F1BookHandler::blockLayout(const QString& name, bool columns)
{
    const QString line = columns ? QStringLiteral("column") : QStringLiteral("row");
    const auto refuse = [&](const QString& what) {
        throw TemplateError(TemplateError::BlockGroup,
                            QStringLiteral("Block group \"%1\": %2").arg(name, what));
    };
    if (name.trimmed().isEmpty())
        throw TemplateError(TemplateError::BlockGroup, QStringLiteral("No block group is named"));
    if (GetDefinedName(name).isEmpty())
        refuse(QStringLiteral("the book defines no such name"));
    const BlockGroup group = readBlockGroup(name);
    const auto cellOf = [&](int field, const QString& role) {
        std::pair<int, int> cell{0, 0};
        try {
            cell = namedCell(group.field(field));
        } catch (const RuntimeError&) {
            // Refused below, with the field named.
        }
        if (cell.first < 1 || cell.second < 1)
            refuse(QStringLiteral("field %1 (%2) \"%3\" is not a cell")
                       .arg(field)
                       .arg(role, group.field(field)));
        return cell;
    };
    BlockLayout layout;
    layout.name = name;
    const auto [counterRow, counterCol] = cellOf(2, QStringLiteral("the counter cell"));
    layout.counterRow = counterRow;
    layout.counterCol = counterCol;
    const auto [baseRow, baseCol] = cellOf(3, QStringLiteral("the base cell"));
    layout.baseRow = baseRow;
    layout.baseCol = baseCol;
    layout.source = blockField(name, group, 4, columns);
    layout.active = blockField(name, group, 6, columns);
    layout.height = blockField(name, group, 7, columns);
    if (layout.source < 1) {
        const QString text = group.field(4);
        refuse(numberField(text) || layout.source != 0
                   ? QStringLiteral("field 4 (the template %1) is %2, not a %1 of the sheet")
                         .arg(line)
                         .arg(layout.source)
                   : QStringLiteral("field 4 (the template %1) is \"%2\", not a number")
                         .arg(line, text));
    }

    sheet::Sheet& sheet = currentSheet();
    // The base is the value the base cell shows (often a ROW() formula),
    // not the cell's own row.
    const QString baseText = sheet.shownText(baseRow, baseCol);
    const QString baseCell = sheet::A1Reference::cell(baseRow, baseCol);
    layout.base = leadingLine(
        baseText, columns,
        groupField(name, QStringLiteral("field 3 (the base cell %1) shows a %2 number that")
                             .arg(baseCell, line)));
    if (layout.base < 1)
        refuse(QStringLiteral("the base cell %1 shows \"%2\", not a %3 number")
                   .arg(baseCell, baseText, line));
    const QString counterText = sheet.shownText(counterRow, counterCol);
    layout.done = std::max(
        0,
        leadingLine(counterText, columns,
                    groupField(name, QStringLiteral("field 2 (the counter cell %1) shows a "
                                                    "count that")
                                         .arg(sheet::A1Reference::cell(counterRow, counterCol)))));
    const int limit = columns ? sheet::MaxCol : sheet::MaxRow;
    if (qint64(layout.done) * layout.height + layout.base >= limit)
        refuse(QStringLiteral("the counter cell %1 counts %2 blocks of %3 %4%5 after the base %4 "
                              "%6, which leaves no %4 of the sheet for another")
                   .arg(sheet::A1Reference::cell(counterRow, counterCol))
                   .arg(layout.done)
                   .arg(layout.height)
                   .arg(line, layout.height == 1 ? QString() : QStringLiteral("s"))
                   .arg(layout.base));
    if (layout.source + layout.height - 1 > layout.base)
        refuse(QStringLiteral("the template %1 %2 is not above the base %1 %3; blocks are "
                              "inserted after the base %1 and copy the template from above it, "
                              "so the template's last %1 (%4) must be at most the base %1. Move "
                              "the base down (let the base cell show %4 or more, such as "
                              "=%5(%6)) or the template block up (to end at %1 %3)")
                   .arg(line)
                   .arg(layout.source)
                   .arg(layout.base)
                   .arg(layout.source + layout.height - 1)
                   .arg(columns ? QStringLiteral("COLUMN") : QStringLiteral("ROW"),
                        columns ? sheet::A1Reference::cell(1, layout.source + layout.height - 1)
                                : sheet::A1Reference::cell(layout.source + layout.height - 1, 1)));
    return layout;
}

void F1BookHandler::checkListFits(const BlockLayout& layout, int count, bool columns)
{
    const sheet::Sheet& sheet = currentSheet();
    const qint64 limit = columns ? sheet::MaxCol : sheet::MaxRow;
    // What stands at or after the first new line moves on by the list.
    const qint64 used =
        std::max<qint64>(columns ? sheet.lastCol() : sheet.lastRow(), layout.first() - 1);
    const qint64 needed = qint64(count) * layout.height;
    if (used + needed <= limit)
        return;
    const QString line = columns ? QStringLiteral("column") : QStringLiteral("row");
    const QString last =
        columns ? sheet::A1Reference::columnName(int(limit)) : QString::number(limit);
    throw TemplateError(
        TemplateError::ListTooLarge,
        QStringLiteral("The list does not fit the sheet: its %1 records of %2 %3%4 each need %5 "
                       "%3s after %3 %6, and the sheet ends at %3 %7, so at most %8 records fit. "
                       "Have the query return fewer records, or give each record fewer %3s (field "
                       "7 of the block group \"%9\"); nothing of the list was loaded")
            .arg(count)
            .arg(layout.height)
            .arg(line, layout.height == 1 ? QString() : QStringLiteral("s"))
            .arg(needed)
            .arg(columns ? sheet::A1Reference::columnName(layout.first() - 1)
                         : QString::number(layout.first() - 1))
            .arg(last)
            .arg(std::max<qint64>(0, (limit - used) / layout.height))
            .arg(layout.name));
}

qint64 F1BookHandler::blockCells(const BlockLayout& layout, bool columns)
{
    const sheet::Sheet& sheet = currentSheet();
    const int across = columns ? sheet.lastRow() : sheet.lastCol();
    qint64 cells = 0;
    for (int line = layout.source; line < layout.source + std::max(1, layout.height); ++line) {
        for (int j = 1; j <= across; ++j)
            cells += (columns ? sheet.cell(j, line) : sheet.cell(line, j)) != nullptr ? 1 : 0;
    }
    return cells;
}

qint64 F1BookHandler::recordSetBytes(db::Recordset& rs)
{
    qint64 bytes = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        for (int f = 0; f < rs.FieldCount(); ++f)
            bytes += db::ReadBound::bytesOf(rs.Value(f));
    }
    return bytes;
}

int F1BookHandler::appendBlocks(const BlockLayout& layout, int count, bool columns)
{
    sheet::Sheet& sheet = currentSheet();
    sheet.setText(layout.counterRow, layout.counterCol, QString::number(layout.done + count));
    try {
        insertBlocks(columns, layout.done + 1, layout.source, layout.base, layout.active, count,
                     layout.height);
    } catch (const RuntimeError&) {
        // The counter counts the blocks the sheet holds, not those asked for.
        sheet.setText(layout.counterRow, layout.counterCol, QString::number(layout.done));
        throw;
    }
    return layout.first();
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
    const qint64 end = qint64(base) + qint64(h) * (qint64(count) - 1 + blocks);
    if (end > (columns ? sheet::MaxCol : sheet::MaxRow)) {
        const QString line = columns ? QStringLiteral("column") : QStringLiteral("row");
        throw TemplateError(TemplateError::ListTooLarge,
                            QStringLiteral("The blocks would end at %1 %2, past the sheet's "
                                           "last %1; nothing was inserted")
                                .arg(line)
                                .arg(end));
    }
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
        const QString number = lineNumber(i - base);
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
