#pragma once

#include "CellRange.h"

#include <QString>

namespace wexo::sheet {

// An object drawn over a sheet: a button the user clicks. Clicking it raises
// Book::objectClicked with its name and id.
//
// Buttons come two ways. A workbook file may hold them as drawn push buttons
// (form controls of an .ods form layer or of an .xlsx sheet), read with their
// names and captions. A template may also declare a button by a defined name
// "<ObjName>_button" whose definition is the range the button covers (for
// example Sheet2!$H$4:$I$4); its caption is the text of the range's first
// cell. Book::createObjectsFromNames makes those. Either way the command the
// click runs is the template's own "<ObjName>_click" name.
struct SheetObject
{
    QString name;
    int id = 0;
    CellRange anchor;
    QString caption;
    bool shown = true;
};

} // namespace wexo::sheet
