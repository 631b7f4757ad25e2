#pragma once

#include "Cell.h"
#include "CellRange.h"
#include "PrintSettings.h"
#include "SheetLooks.h"
#include "SheetObject.h"
#include "SheetOptions.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace wexo::sheet {

class Book;

// One sheet of a book. Rows and columns are numbered from 1. Reading a cell
// that was never written gives an empty cell with the default format.
class Sheet
{
public:
    // Insert types of insertRange.
    enum InsertType { InsertColumns = 17, InsertRows = 18 };

    Sheet(Book& book, const QString& name);
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    Book& book() const { return m_book; }
    // Position of the sheet in its book, from 1.
    int index() const;

    QString name() const { return m_name; }
    void setName(const QString& name);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }

    // --- cells ------------------------------------------------------------
    // Two reads of a cell, kept apart on purpose:
    //  - shownText: the text the cell shows, formatted by its number format
    //    (what a reader of the form sees, and what a marker computed by a
    //    formula is compared as);
    //  - entry: what was entered, the constant as typed (numbers in general
    //    form) or "=" and the formula; what an editor shows and what is
    //    read back when the formula itself matters.
    QString entry(int row, int col) const;
    // Enters text as a user types it: "=..." a formula (kept as text when it
    // does not parse), a number (thousands separators, "$", "%", a leading
    // sign or parentheses allowed; not with leading zeros such as "0100",
    // which stay text so codes keep their form), otherwise text. Empty text
    // clears the content and keeps the format.
    void setText(int row, int col, const QString& text);
    // Enters a value that data gives as text (a database field, a value read
    // for a directive): a number as setText reads one, otherwise the text as
    // it stands, also when it begins with "=": data never becomes a formula.
    void setValueText(int row, int col, const QString& text);
    // Stores a value exactly as given (no number recognition).
    void setConstant(int row, int col, const CellValue& value);
    void setNumber(int row, int col, double number);
    // Formula text with or without a leading "=". Throws SheetError
    // BadFormula when it does not parse and NameNotFound (20006) when it
    // names a defined name the book does not have, unless checkNames is
    // false (workbook import), in which case the name evaluates to "#NAME?".
    void setFormula(int row, int col, const QString& formula, bool checkNames = true);
    // An array formula (entered with Ctrl+Shift+Enter) over the range: one
    // formula whose values, computed as an array in the range's first cell,
    // fill its cells; each cell holds the formula. Throws as setFormula
    // does, and BadArgument for a range larger than an array may be.
    void setArrayFormula(const CellRange& range, const QString& formula, bool checkNames = true);
    // The range of the array formula the cell belongs to, if any.
    std::optional<CellRange> arrayRange(int row, int col) const;
    // A formula of a workbook file that does not parse: the cell keeps its
    // text as its formula and yields "#NAME?", which reaches the cells that
    // use it as any error does, never as the 0 of a text.
    void setUnreadFormula(int row, int col, const QString& formula);
    // The formula without "=", empty when the cell holds none.
    QString formula(int row, int col) const;
    // The current value; formulas are brought up to date first.
    CellValue value(int row, int col) const;
    // The numeric value: numbers, truth values as 1 or 0, anything else 0.
    double number(int row, int col) const;
    // The text the cell shows under its number format (see entry).
    QString shownText(int row, int col) const;
    // The colour the shown text is drawn in: the one its number format names
    // for the value ([Red] ...), else the cell's font colour.
    QColor shownColor(int row, int col) const;
    // The shown text when it may hold one of the characters, else "": a cell
    // showing a number whose format cannot add any of them (see
    // NumberFormat::numberMayShow) gives "" without being formatted. Meant
    // for characters no number shows by itself, such as brackets: a scan for
    // texts that hold them passes plain figures cheaply.
    QString shownTextHolding(int row, int col, QStringView characters) const;
    // Removes content and format.
    void clearCell(int row, int col);
    // The stored cell, null when the cell was never written.
    const Cell* cell(int row, int col) const;
    // Calls visit for every stored cell, row by row and left to right: the
    // cells a sparse sheet holds, without the places between them.
    void forEachCell(const std::function<void(int row, int col, const Cell& cell)>& visit) const;

    // How many cells the sheet holds.
    std::size_t cellCount() const { return m_cells.size(); }

    // Last row and column holding content or a format of their own; 0 on an
    // empty sheet.
    int lastRow() const;
    int lastCol() const;

    // --- formats ----------------------------------------------------------
    // A place no cell holds has the look its row, column or run was given
    // (see SheetLooks); a cell written there starts with that look.
    CellFormat format(int row, int col) const;
    void setFormat(int row, int col, const CellFormat& format);
    // A range of more than LargestCellFormatRange places keeps its format as
    // a look of the range, not as a cell for each place: only the cells it
    // holds take the format one by one, and the range adds to no used area.
    void setFormat(const CellRange& range, const CellFormat& format);
    // Changes the format of every place of the range as change does: each
    // cell the range holds, and the places between as ranges.
    void changeFormat(const CellRange& range, const std::function<void(CellFormat&)>& change);
    static constexpr qint64 LargestCellFormatRange = 4096;
    // Formats of whole columns, as a file gives them: every place of
    // columns first..last and every cell they hold takes the format, a run
    // given later over one given before. The cells are walked once,
    // whatever the number of runs.
    struct ColumnFormat
    {
        int first = 1;
        int last = 1;
        CellFormat format;
    };
    void setColumnFormats(const std::vector<ColumnFormat>& columns);
    // Changes the format of a run of places a file styles as change does:
    // the cells it holds one by one, the places between as one look whatever
    // the run's size, and its last place holds a cell, so that the used
    // area reaches as far as it would with a cell for each place. A file
    // read styles thousands of empty places a row: each run costs one look
    // and one cell.
    void changeFormatOfRun(const CellRange& range, const std::function<void(CellFormat&)>& change);

    // --- rows and columns ---------------------------------------------------
    bool isRowHidden(int row) const;
    // A row shown again is no longer filtered out.
    void setRowHidden(int row, bool hidden);
    // Hides the rows first to last, kept as one run whatever its length.
    void hideRows(int first, int last);
    // A row hidden by a filter (a filtered row is hidden): SUBTOTAL leaves
    // it out with every code, where a row hidden by hand counts for codes 1
    // to 11.
    bool isRowFiltered(int row) const;
    void setRowFiltered(int row, bool filtered);
    bool isColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // Sizes in points.
    double rowHeight(int row) const;
    void setRowHeight(int row, double points);
    double colWidth(int col) const;
    void setColWidth(int col, double points);
    // Rows whose height follows what they hold, as the file gives them (a
    // row of automatic height): an .ods book's are fitted to their cells
    // where the sheet is shown and printed (the widgets' RowHeightFit), and
    // in any book a wrapped text taller than such a row shows whole.
    void setRowHeightFitted(int row) { m_fittedRows.insert(row); }
    const std::set<int>& fittedRows() const { return m_fittedRows; }
    double defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(double points) { m_defaultRowHeight = points; }
    double defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(double points) { m_defaultColWidth = points; }

    // --- merged areas ----------------------------------------------------------
    // Areas shown and printed as one cell, which holds the content and format
    // of the area's top-left cell. Areas never overlap.
    const QList<CellRange>& merges() const { return m_merges; }
    // Merges the area; one that overlaps an existing merged area replaces it.
    // A single cell is no merge and is ignored.
    void merge(const CellRange& range);
    // Splits every merged area that overlaps the range.
    void unmerge(const CellRange& range);
    // The merged area holding the cell, if any.
    std::optional<CellRange> mergeAt(int row, int col) const;

    // --- selection and active cell ------------------------------------------
    // Reference text of one or more areas, "B3", "B3:D5", "A1:B2,D4:E6".
    // Throws SheetError BadReference.
    void setSelection(const QString& reference);
    void setSelection(const QList<CellRange>& areas);
    const QList<CellRange>& selection() const { return m_selection; }
    // The format of the selection taken as a whole: that of its first cell.
    CellFormat selectionFormat() const;
    // Gives every cell of the selection this format.
    void applySelectionFormat(const CellFormat& format);
    void setSelectionProtection(bool locked, bool hidden);
    int activeRow() const { return m_activeRow; }
    int activeCol() const { return m_activeCol; }
    // Makes the cell active and the only one selected; a cell of a merged
    // area makes the area's first cell active and selects the whole area.
    void setActiveCell(int row, int col);

    // --- protection and switches ------------------------------------------
    bool isProtected() const { return m_protected; }
    void setProtected(bool on);
    SheetOptions& options() { return m_options; }
    const SheetOptions& options() const { return m_options; }
    // Whether the user may change the cell: the sheet is unprotected or the
    // cell unlocked.
    bool isEditable(int row, int col) const;

    // --- printing and colours ---------------------------------------------
    // A hidden sheet (as a workbook file marks it) prints no page.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool on);
    const PrintSettings& printSettings() const { return m_print; }
    // Throws SheetError BadArgument for texts over 255 characters.
    void setPrintHeader(const QString& text);
    void setPrintFooter(const QString& text);
    void setLandscape(bool on) { m_print.landscape = on; }
    // The whole page setup at once; throws like setPrintHeader.
    void setPrintSettings(const PrintSettings& settings);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor& color) { m_gridColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }

    // --- objects ------------------------------------------------------------
    const QList<SheetObject>& objects() const { return m_objects; }
    // Adds an object, or replaces the one of that name.
    void addObject(const SheetObject& object);
    const SheetObject* object(const QString& name) const;
    void setObjectShown(const QString& name, bool shown);

    // --- structure ------------------------------------------------------------
    // Inserts whole rows r1..r2 (type InsertRows, columns given as -1) or whole
    // columns c1..c2 (type InsertColumns, rows given as -1); what lies below
    // (right) moves down (right). References, names, formats, hidden flags and
    // sizes follow their cells, as do objects, merged areas, the print area and
    // the title rows and columns. Other types throw SheetError BadArgument.
    void insertRange(int r1, int c1, int r2, int c2, int type);
    // Copies source cells (content and format) into the destination, repeating
    // the source to fill it. Relative references move with the copy, absolute
    // ones stay. The source may be another sheet or another book's sheet.
    void copyRange(int r1, int c1, int r2, int c2, const Sheet& source, int sr1, int sc1, int sr2,
                   int sc2);

private:
    friend class Book;
    friend class Calculator;

    struct Key
    {
        int row;
        int col;
        auto operator<=>(const Key&) const = default;
    };
    using CellMap = std::map<Key, Cell>;

    Cell& cellForWrite(int row, int col);
    // The cell of the key when it is the one cell() found last or the one
    // after it; null otherwise (it may still exist).
    const Cell* nearLastFound(const Key& key) const;
    Cell& cellAt(int row, int col);
    // The range's places take the change as a look, its cells one by one.
    void changeLooks(const CellRange& range, const std::function<void(CellFormat&)>& change);
    // A new blank cell at key, which holds none yet, put in next to hint.
    CellMap::iterator addCell(CellMap::const_iterator hint, const Key& key);
    void eraseCell(int row, int col);
    void setCellFormula(int row, int col, FormulaNodePtr formula);
    FormulaNodePtr parseFormula(const QString& formula, bool checkNames) const;
    void contentChanged();
    void layoutChanged();
    void checkPosition(int row, int col) const;
    void shiftRows(int at, int count);
    void shiftCols(int at, int count);
    void copyMerges(const CellRange& target, const Sheet& source, const CellRange& from);

    Book& m_book;
    QString m_name;
    int m_index = 0; // from 1
    bool m_selected = false;
    CellMap m_cells;
    // The cell cell() found last, while it stands (erasing cells forgets it).
    mutable CellMap::const_iterator m_lastFound;
    mutable bool m_lastFoundValid = false;
    // The last used column, kept as cells are added; recounted after removals.
    mutable int m_lastCol = 0;
    mutable bool m_lastColKnown = true;
    SheetLooks m_looks;
    std::map<int, int> m_hiddenRows; // runs of hidden rows: first to last
    std::set<int> m_filteredRows;
    std::set<int> m_hiddenCols;
    std::map<int, double> m_rowHeights;
    std::set<int> m_fittedRows;
    std::map<int, double> m_colWidths;
    double m_defaultRowHeight = 12.75;
    double m_defaultColWidth = 48;
    QList<CellRange> m_selection{CellRange::cell(1, 1)};
    int m_activeRow = 1;
    int m_activeCol = 1;
    bool m_protected = false;
    bool m_hidden = false;
    SheetOptions m_options;
    PrintSettings m_print;
    QColor m_gridColor = QColor(192, 192, 192);
    QColor m_backgroundColor = QColor(255, 255, 255);
    QList<SheetObject> m_objects;
    QList<CellRange> m_merges;
};

} // namespace wexo::sheet
