#pragma once

namespace wexo::sheet {

// The display and user-interaction switches of a sheet besides protection
// and the hidden heading row and column. A secured form turns the freedoms
// off; a released one turns them on.
struct SheetOptions
{
    bool showEditBar = true;     // the formula/entry bar above the grid
    int horizontalScrollBar = 1; // 0 never, 1 as needed, 2 always
    int verticalScrollBar = 1;   // 0 never, 1 as needed, 2 always
    bool enterMovesDown = true;  // Enter moves the active cell down
    bool showGridLines = true;
    bool allowDesignChanges = true;   // formulas and formats may be edited
    bool allowResize = true;          // rows and columns may be resized
    bool allowDragFill = true;        // cells may be dragged and filled
    bool allowInsertDelete = true;    // rows, columns and cells may be inserted and deleted
    bool allowObjectSelection = true; // sheet objects may be selected and moved
    bool allowTabEditing = true;      // sheet tabs may be renamed
};

} // namespace wexo::sheet
