// Rows and columns the user never sees, cells the user may not change, rows
// revealed again when a key cell shows a marker, and the shading of a cell
// that does not apply. Every routine acts on the current sheet; the ranges
// come from defined names, as they stand or evaluated.

#include "F1BookHandler.h"
#include "TemplateNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "util/WexoUtilities.h"

#include <algorithm>

namespace wexo::tmpl {

namespace {

QString sheetNumber(const sheet::Sheet& sheet)
{
    return QString::number(sheet.index());
}

} // namespace

void F1BookHandler::hideAreas(const QString& rangeText, bool rows)
{
    sheet::Sheet& sheet = currentSheet();
    sheet.setSelection(rangeText);
    for (const sheet::CellRange& area : sheet.selection()) {
        if (rows) {
            for (int row = area.r1; row <= area.r2; ++row)
                sheet.setRowHidden(row, true);
        } else {
            for (int col = area.c1; col <= area.c2; ++col)
                sheet.setColHidden(col, true);
        }
    }
}

void F1BookHandler::lockAreas(const QString& rangeText)
{
    // Cells are locked unless a format says otherwise, so only the used
    // part of an area can hold a cell to lock: whole rows or columns cost
    // no more than the cells they hold.
    sheet::Sheet& sheet = currentSheet();
    sheet.setSelection(rangeText);
    const QList<sheet::CellRange> areas = sheet.selection();
    for (const sheet::CellRange& area : areas) {
        const int lastRow = std::min(area.r2, sheet.lastRow());
        const int lastCol = std::min(area.c2, sheet.lastCol());
        for (int col = area.c1; col <= lastCol; ++col) {
            for (int row = area.r1; row <= lastRow; ++row) {
                sheet::CellFormat format = sheet.format(row, col);
                if (format.locked)
                    continue;
                format.locked = true;
                sheet.setFormat(row, col, format);
            }
        }
    }
}

void F1BookHandler::HideRows()
{
    hideAreas(book().nameDefinition(QStringLiteral("HiddenRows")), true);
}

void F1BookHandler::HideColumns()
{
    hideAreas(book().nameDefinition(QStringLiteral("HiddenColumns")), false);
}

void F1BookHandler::LockCellRanges()
{
    const QString definition =
        book().nameDefinition(QStringLiteral("LockRange") + sheetNumber(currentSheet()));
    const QString rangeText = FormulaString(definition);
    if (rangeText.trimmed().isEmpty())
        return;
    lockAreas(rangeText);
}

void F1BookHandler::rangeWalk(const QString& prefix, const QString& errorTitle,
                              const std::function<void(const QString&)>& apply)
{
    const QString base = prefix + sheetNumber(currentSheet()) + u'_';
    for (int k = 1;; ++k) {
        QString text;
        try {
            text = book().nameDefinition(base + QString::number(k));
        } catch (const RuntimeError&) {
            return; // the numbered names end at the first gap
        }
        QString rangeText = text;
        try {
            currentSheet().setSelection(text);
        } catch (const RuntimeError&) {
            try {
                rangeText = FormulaString(text);
            } catch (const RuntimeError&) {
                rangeText.clear();
            }
            if (evaluationShowsError(rangeText))
                rangeText.clear();
        }
        if (rangeText.isEmpty())
            continue;
        try {
            apply(rangeText);
        } catch (const RuntimeError& error) {
            if (error.number() == sheet::SheetError::NameNotFound)
                return;
            WexoUtilities::ErrorProc(error, errorTitle);
            CancelLoadBook(m_formAbbrIn);
            return;
        }
    }
}

void F1BookHandler::RangeLocks()
{
    rangeWalk(QStringLiteral("RangeLock"), QStringLiteral("Loading Form RangeLocks..."),
              [&](const QString& range) { lockAreas(range); });
}

void F1BookHandler::RangeHideRows()
{
    rangeWalk(QStringLiteral("RangeHideRow"), QStringLiteral("Loading Form RangeHideRows..."),
              [&](const QString& range) { hideAreas(range, true); });
}

void F1BookHandler::RangeHideColumns()
{
    rangeWalk(QStringLiteral("RangeHideCol"), QStringLiteral("Loading Form RangeHideColumns..."),
              [&](const QString& range) { hideAreas(range, false); });
}

void F1BookHandler::UnHideVisibleRows()
{
    sheet::Sheet& sheet = currentSheet();
    const QString prefix = QStringLiteral("UnHideVisibleRows");
    for (int index = 1; index <= book().nameCount(); ++index) {
        const QString name = book().nameAt(index);
        if (!name.startsWith(prefix))
            continue;
        const QStringList fields =
            WexoUtilities::GetAllTokens(FormulaString(GetDefinedName(name)), QStringLiteral(";"));
        if (fields.size() < 5)
            throw RuntimeError(9, QStringLiteral("Subscript out of range"),
                               QStringLiteral("F1BookHandler"));
        // Rows and the column span the whole sheet, as a list's do.
        const auto line = [&](int n, bool column, const char* role) {
            return leadingLine(fields[n - 1], column,
                               QStringLiteral("Name \"%1\": field %2 (%3)")
                                   .arg(name)
                                   .arg(n)
                                   .arg(QLatin1String(role)));
        };
        const int sheetNo = leadingInt(fields[0]);
        const int firstRow = line(2, false, "the first row");
        const int lastRow = line(3, false, "the last row");
        const int col = line(4, true, "the column");
        const QString& marker = fields[4];
        if (firstRow < 1 || col < 1 || lastRow < 1 || lastRow <= firstRow ||
            sheetNo != sheet.index() || marker.isEmpty())
            continue;
        // The marker is compared with what the cell shows, so a marker that
        // a formula computes matches as the reader sees it.
        for (int row = firstRow; row <= lastRow; ++row) {
            if (sheet.shownText(row, col) == marker)
                sheet.setRowHidden(row, false);
        }
    }
}

void F1BookHandler::ShadeNA(int Row, int Col)
{
    sheet::Sheet& sheet = currentSheet();
    sheet.setSelection(QList<sheet::CellRange>{sheet::CellRange::cell(Row, Col)});
    sheet::CellFormat format = sheet.selectionFormat();
    format.patternBackground = QColor(0xFF, 0xFF, 0xFF);
    format.patternForeground = QColor(0xDD, 0xDD, 0xDD);
    format.patternStyle = sheet::CellFormat::Solid;
    sheet.applySelectionFormat(format);
}

} // namespace wexo::tmpl
