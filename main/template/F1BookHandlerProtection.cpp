// A sheet secured for entry or released for a developer. Both set the same
// switches in the same order and read nothing first, so applying either
// twice gives the state of applying it once.

#include "F1BookHandler.h"
#include "platform/sheet/Book.h"

namespace wexo::tmpl {

namespace {

void applyProtection(sheet::Sheet& sheet, bool secured)
{
    sheet::SheetOptions& o = sheet.options();
    const bool freedoms = !secured;
    o.allowTabEditing = false;
    o.horizontalScrollBar = 1;
    o.verticalScrollBar = 1;
    sheet.setProtected(secured);
    o.showGridLines = true;
    // The first freedom doubles as the report windows' release flag.
    o.allowDesignChanges = freedoms;
    o.enterMovesDown = true;
    sheet.setColHidden(1, secured);
    sheet.setRowHidden(1, secured);
    o.showEditBar = freedoms;
    o.allowResize = freedoms;
    o.allowDragFill = freedoms;
    o.allowInsertDelete = freedoms;
    o.allowObjectSelection = freedoms;
}

} // namespace

void F1BookHandler::SecureForm()
{
    applyProtection(currentSheet(), true);
}

void F1BookHandler::ReleaseForm()
{
    applyProtection(currentSheet(), false);
}

} // namespace wexo::tmpl
