// Buttons drawn on a template's sheets: each object's "<name>_click" name
// holds a command that sets a cell, shows the next prepared row, or appends
// a block of rows or columns.

#include "F1BookHandler.h"
#include "TemplateError.h"
#include "TemplateNumber.h"
#include "platform/sheet/Book.h"
#include "util/WexoUtilities.h"

namespace wexo::tmpl {

void F1BookHandler::F1Book1_ObjClick_Handler(const QString& ObjName, int ObjID)
{
    Q_UNUSED(ObjID);
    const QStringList fields = WexoUtilities::GetAllTokens(
        FormulaString(GetDefinedName(ObjName + QStringLiteral("_click"))), QStringLiteral(";"));
    const auto field = [&](int n) { return fields.value(n - 1); };
    const QString command = field(1);
    if (command == QLatin1String("SetCell")) {
        const auto [row, col] = namedCell(field(2));
        currentSheet().setText(row, col, field(3));
        return;
    }
    // A field that cannot be read, or a group that cannot be placed, is
    // refused before a line moves, with the button that names it.
    try {
        if (command == QLatin1String("UnHideNextRow")) {
            // Rows and the column span the whole sheet, as a list's do.
            const auto line = [&](int n, bool column, const char* role) {
                return leadingLine(field(n), column,
                                   QStringLiteral("field %1 (%2)").arg(n).arg(QLatin1String(role)));
            };
            unhideNextRow(line(2, false, "the first row"), line(3, false, "the last row"),
                          line(4, true, "the column"), field(5));
        } else if (command == QLatin1String("InsertRow") || command == QLatin1String("InsertCol")) {
            blockSetup(field(2), 1, command == QLatin1String("InsertCol"));
        }
    } catch (const TemplateError& error) {
        throw TemplateError(error.number(), QStringLiteral("The button \"%1\" (%2): %3")
                                                .arg(ObjName, command, error.description()));
    }
}

void F1BookHandler::unhideNextRow(int first, int last, int col, const QString& marker)
{
    if (marker.isEmpty() || first < 1 || last < 1 || col < 1 || last <= first)
        return;
    sheet::Sheet& sheet = currentSheet();
    for (int row = first; row <= last; ++row) {
        if (sheet.entry(row, col) == marker)
            continue;
        sheet.setText(row, col, marker);
        sheet.setRowHidden(row, false);
        return;
    }
}

} // namespace wexo::tmpl
