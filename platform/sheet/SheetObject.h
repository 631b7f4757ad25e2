#pragma once

#include "CellRange.h"

#include <QString>

namespace wexo::sheet {

// An object drawn over a sheet: a button the user clicks. Clicking it raises
// Book::objectClicked with its name and id.
//
// Workbook files carry no form controls we can read, so a template declares
// each button by a defined name "<ObjName>_button" whose definition is the
// range the button covers (for example Sheet2!$H$4:$I$4). The caption is the
// text of the range's first cell; the command the click runs is the template's
// own "<ObjName>_click" name. Book::createObjectsFromNames makes the buttons.
struct SheetObject
{
    QString name;
    int id = 0;
    CellRange anchor;
    QString caption;
    bool shown = true;
};

} // namespace wexo::sheet
