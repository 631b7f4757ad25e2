#pragma once

#include "CellValue.h"
#include "CriterionSyntax.h"
#include "DefinedName.h"
#include "Sheet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace wexo {
class NumberFormat;
}

namespace wexo::sheet {

// One area of a defined name: the sheet (by number) and its cells.
struct SheetArea
{
    int sheet = 0;
    CellRange range;

    bool operator==(const SheetArea&) const = default;
};

// A workbook: sheets, defined names and the book-wide view settings. Formulas
// are computed on demand: every edit starts a new generation and a value read
// brings the formulas it depends on up to date, in dependency order; a
// formula caught in a circular reference yields "#CIRC!". With automatic
// recalculation off, reads give the values last computed until recalc() (a
// formula just entered is computed once, from the values as they stand).
//
// The modified flag says whether the book holds something a save would
// lose. It rises with:
//  - cell contents, whether a user typed them or the template engine wrote
//    them (constants, formulas, clearing), and cell formats and protection;
//  - defined names;
//  - structure: sheets added, rows and columns inserted, hidden or resized,
//    copied ranges, sheet protection.
// It stays as it is for what only changes the view or a printout, which the
// engine does while loading and printing: the current sheet, the selection
// and active cell, the view scale, tab display, headings, sheet objects
// (buttons made from names or files, and their visibility), print settings,
// the automatic-recalculation switch and recalculation itself. Reading a
// workbook file leaves it clear.
class Book : public QObject
{
    Q_OBJECT

public:
    enum TabDisplay { NoTabs = 0, TabsBottom = 1, TabsTop = 2 };

    // A new book has one empty sheet, "Sheet1".
    explicit Book(QObject* parent = nullptr);
    ~Book() override;

    // --- sheets -------------------------------------------------------------
    int sheetCount() const { return int(m_sheets.size()); }
    // Sheets by number from 1; throws SheetError BadArgument outside.
    Sheet& sheet(int index);
    const Sheet& sheet(int index) const;
    // The sheet's number, 0 when there is none of that name (any case).
    int sheetIndex(const QString& name) const;
    Sheet& addSheet(const QString& name);
    // Removes every sheet and name, leaving one empty "Sheet1" (before an
    // import fills the book).
    void clear();

    int currentSheet() const { return m_current; }
    void setCurrentSheet(int index);
    Sheet& current() { return sheet(m_current); }
    const Sheet& current() const { return sheet(m_current); }

    // --- book settings --------------------------------------------------------
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The file the book was read from, by its absolute path; empty for a
    // book not read from a file.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    int tabDisplay() const { return m_tabDisplay; }
    void setTabDisplay(int display);
    // View scale in percent.
    int viewScale() const { return m_viewScale; }
    void setViewScale(int percent);
    // How criteria of COUNTIF, SUMIF and their kin and the lookup values of
    // MATCH, VLOOKUP and theirs match texts: wildcards in a new book (and in
    // .xlsx files), the document's setting in .ods files.
    CriterionSyntax criterionSyntax() const { return m_criterionSyntax; }
    void setCriterionSyntax(CriterionSyntax syntax);
    // Whether comparisons of texts ("a"="A", "a"<"A") tell upper from lower
    // case: not in a new book (nor in .xlsx files), the document's setting in
    // .ods files. Criteria and lookups ignore case whatever it says, as the
    // reference spreadsheet's do.
    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool on);
    // Whether error values show as .ods files hold them, an illegal argument
    // as "Err:502" and an error in the parameter list as "Err:504", rather
    // than as .xlsx files and a new book do ("#VALUE!").
    bool odsErrorCodes() const { return m_odsErrorCodes; }
    void setOdsErrorCodes(bool on) { m_odsErrorCodes = on; }
    // The text an error value shows in this book.
    QString errorText(CellValue::Error error) const;

    // Brings every formula up to date, whether or not recalculation is
    // automatic.
    void recalc();
    // Whether reads bring formulas up to date by themselves (on in a new
    // book). Windows that fill many cells turn it off for the fill and back
    // on afterwards.
    bool autoRecalc() const { return m_autoRecalc; }
    void setAutoRecalc(bool on) { m_autoRecalc = on; }
    // A question a long recalculation asks now and then (every tenth of a
    // second at most), such as whether a load's Cancel was clicked. Once it
    // answers yes, formulas are computed no more (reads give the values last
    // computed, stale ones stay stale) until the question is set again or
    // taken away (an empty function). While it is being asked, reads compute
    // nothing either, so what it lets happen meanwhile (a window painting
    // cells) does not start a recalculation inside the one it paused.
    void setInterruption(std::function<bool()> question);
    bool interrupted() const { return m_interrupted; }

    // --- defined names ----------------------------------------------------------
    // Names in the order they were defined; indexes from 1.
    int nameCount() const { return int(m_names.size()); }
    QString nameAt(int index) const;
    // The sheet of a sheet-level name, 0 for a workbook name.
    int nameScope(int index) const;
    // The definition of name index, as nameDefinition gives it.
    QString nameDefinitionAt(int index) const;
    // The text of name index when its definition is one text constant
    // (="abc" gives abc), else nothing: read without writing the definition
    // back to formula text.
    std::optional<QString> nameTextAt(int index) const;
    // Whether the name is visible from the current sheet.
    bool hasName(const QString& name) const;
    // The definition of the name visible from the current sheet (a name of
    // that sheet before a workbook name), without a leading "=". Throws
    // SheetError NameNotFound (20006) when there is none.
    QString nameDefinition(const QString& name) const;
    // Redefines the name visible from the current sheet, or defines a new
    // workbook name. A leading "=" is allowed.
    void setNameDefinition(const QString& name, const QString& definition);
    // Redefines name index, whatever sheet is current, keeping its scope and
    // the base cell of its relative references.
    void setNameDefinitionAt(int index, const QString& definition);
    // Defines (or redefines) a name of the given scope: 0 workbook, else the
    // sheet's number. Relative references of the definition are relative to
    // the base cell (A1 unless given): used from another cell they move by
    // that cell's distance from the base, wrapping round the sheet's edges,
    // as spreadsheets do.
    void defineName(const QString& name, const QString& definition, int scope = 0, int baseRow = 1,
                    int baseCol = 1);
    // Removes the name visible from the current sheet; throws NameNotFound.
    void removeName(const QString& name);
    // The cell areas the name refers to, in order ("Sheet1!$A$1,Sheet1!$C$3"
    // has two); empty when the definition is no reference. Throws
    // NameNotFound.
    QList<SheetArea> nameAreas(const QString& name) const;

    // --- evaluation --------------------------------------------------------------
    // Evaluates formula text (with or without "=") as if it stood in cell A1
    // of the current sheet, without storing it. Throws SheetError BadFormula.
    CellValue evaluate(const QString& formula) const;
    // The text a value shows under a number format code.
    QString formatValue(const CellValue& value, const QString& numberFormat) const;
    // The value as the number format shows it, as a text a function gives
    // (TEXT, FIXED, DOLLAR): an error stays that error, where formatValue
    // gives the name a cell shows.
    CellValue formatted(const CellValue& value, const QString& numberFormat) const;
    // The colour the format's section for the value names ([Red] ...);
    // nothing when it names none.
    std::optional<QColor> formatColor(const CellValue& value, const QString& numberFormat) const;

    // --- objects -------------------------------------------------------------------
    // Creates the buttons that "<ObjName>_button" names declare (see
    // SheetObject).
    void createObjectsFromNames();
    // Puts the object on the sheet (by number), replacing one of that name;
    // it gets the next id of the book unless it replaces one.
    void addObject(int sheet, SheetObject object);
    // A click on the object: raises objectClicked.
    void clickObject(const QString& name);

signals:
    void objectClicked(const QString& name, int id);
    // Content or formats of the sheet changed.
    void cellsChanged(int sheet);
    // Rows or columns of the sheet were inserted, hidden or resized.
    void layoutChanged(int sheet);
    // Whole rows (or columns) at..at+count-1 of the sheet were inserted; what
    // lay there moved down (right) by count.
    void linesInserted(int sheet, bool rows, int at, int count);
    // Current sheet, tabs or scale changed.
    void viewChanged();

private:
    friend class Sheet;
    friend class Calculator;

    // The position of the name of that scope, -1 when there is none; names
    // compare without regard to case.
    int findName(const QString& name, int scope) const;
    // The name of the sheet, else the workbook name.
    int visibleName(const QString& name, int sheet) const;
    int visibleName(const QString& name) const { return visibleName(name, m_current); }
    // A name's definition: a word that reads as a cell is that cell.
    FormulaNodePtr parse(const QString& text, bool allowUnion) const;
    // A formula of a cell on the sheet: a bare word that a name the sheet
    // sees holds is that name, even where it reads as a cell ("ab2"), as
    // the reference spreadsheet reads both.
    FormulaNodePtr parseFormula(const QString& text, int sheet) const;
    QString write(const FormulaNodePtr& node) const;
    void touch(const Sheet* sheet);
    // Finds the sheet of that index by its new name from now on.
    void renameSheet(const QString& from, const QString& to, int index);
    void touchLayout(const Sheet* sheet);
    // Rows were hidden, shown or filtered: the values that rest on which
    // rows are (SUBTOTAL and what reads it) compute again when next read,
    // and no other, so that a form's load that hides rows one by one as it
    // reads them recomputes only its subtotals.
    void rowVisibilityChanged() { ++m_visibility; }
    // Something only drawn changed (objects and their visibility).
    void redraw(const Sheet* sheet);
    void adjustNames(int sheet, bool rows, int at, int count);
    const NumberFormat& numberFormat(const QString& code) const;
    // The text a value shows under a number format.
    QString formatValue(const CellValue& value, const NumberFormat& format) const;

    std::vector<std::unique_ptr<Sheet>> m_sheets;
    // The sheets by name, case folded, as sheetIndex finds them.
    QHash<QString, int> m_sheetIndex;
    int m_current = 1;
    QString m_title;
    QString m_filePath;
    bool m_modified = false;
    int m_tabDisplay = TabsBottom;
    int m_viewScale = 100;
    CriterionSyntax m_criterionSyntax = CriterionSyntax::Wildcards;
    bool m_caseSensitive = false;
    bool m_odsErrorCodes = false;
    bool m_autoRecalc = true;
    std::vector<DefinedName> m_names;
    // The positions of the names by their case-folded text, so that a book of
    // thousands of names (one per write directive of a form) finds one
    // without comparing it with all.
    QMultiHash<QString, int> m_nameIndex;
    // How many names read as a cell too ("ab2"): a formula's words are
    // looked up among the names only while there is one.
    int m_namesLikeCells = 0;
    // Generation 0 marks a formula never computed, 1 one computed while
    // recalculation was manual (so no generation counts it current).
    std::uint64_t m_generation = 2;
    // Counts the changes to which rows are hidden or filtered, from 1 (0
    // marks a value that rests on none).
    std::uint64_t m_visibility = 1;
    mutable QHash<QString, std::shared_ptr<NumberFormat>> m_formats;
    // The two formats numberFormat gave last, the latest first.
    mutable std::array<std::pair<QString, const NumberFormat*>, 2> m_recentFormats{};
    // Areas a calculation read whole while every cell of them was current,
    // with what they held, oldest first: within one generation their values
    // no longer change, so that the many formulas over one area (a running
    // total's SUM(A$1:A$n) in each of n rows) read it once, not once each,
    // also when the cells are read one at a time.
    struct SettledArea
    {
        SheetArea area;
        std::uint64_t generation = 0;
        std::uint64_t visibility = 0; // as Cell::m_visibility, for any of them
        std::vector<std::tuple<int, int, CellValue>> values;
    };
    std::vector<SettledArea> m_settled;
    std::size_t m_settledValues = 0;
    // The areas of many cells last read whole in generation m_readGeneration
    // (sheet 0: none), m_readNext the place of the next: an area is kept when
    // it is read again, so that running totals of one area per row
    // (SUM(A$1:An) in row n), each read once, cost no copies, while the many
    // formulas over one area keep it, also where each row reads as many
    // such areas as a form has columns.
    std::array<SheetArea, 64> m_readAreas{};
    std::size_t m_readNext = 0;
    std::uint64_t m_readGeneration = 0;
    int m_nextObjectId = 1;
    std::function<bool()> m_interruption;
    bool m_interrupted = false;
    bool m_asking = false;
    std::chrono::steady_clock::time_point m_lastAsked;
};

} // namespace wexo::sheet
