// The load steps of user-inserted rows and columns and of the other
// designations, and the save of a book. They belong to the write-back stage
// of the engine; until it is in place a template loads without re-creating
// inserted rows and columns, and a save refuses plainly rather than losing
// the user's edits unnoticed.

#include "F1BookHandler.h"
#include "platform/ui/DialogService.h"

namespace wexo::tmpl {

void F1BookHandler::LoadInsertedColumns() {}

void F1BookHandler::LoadInsertedRows() {}

void F1BookHandler::LoadFormInsertedRows() {}

void F1BookHandler::LoadFormInsertedCols() {}

void F1BookHandler::SetupOtherDesignations() {}

bool F1BookHandler::SaveBook()
{
    ui::DialogService::instance().message(QStringLiteral("Saving..."),
                                          QStringLiteral("Forms cannot be saved in this version."),
                                          ui::Buttons::Ok, ui::Icon::Exclamation, dialogParent());
    return false;
}

} // namespace wexo::tmpl
