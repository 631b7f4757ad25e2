/*
 * Serves as the liborcus import factory for a book: it hands out the string, style, name and sheet
 * receivers, resolves addresses, and in finalize applies what waited for the end of the file. The
 * receivers write into one ImportContext owned here. finalize then defines names, sets formulas
 * and their copies, and applies formats and the PackageScan facts in a fixed order, since later
 * steps read what earlier ones set: array-held values need the array formulas, and print names
 * need the page setup.
 */
#include "ImportFactory.h"

#include "OdsFormula.h"
#include "PackageLimits.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>

namespace wexo::sheet {

namespace os = orcus::spreadsheet;

namespace {

CellRange parseAddress(std::string_view text, bool odsSyntax)
{
    std::optional<CellRange> area;
    if (odsSyntax) {
        QString address = OdsFormula::referenceToA1(fromUtf8View(text));
        // Only the part after the last '!' is parsed, so the sheet of a qualified address is
        // dropped.
        area = A1Reference::parseArea(address.mid(address.lastIndexOf(QLatin1Char('!')) + 1));
    } else {
        const std::size_t bang = text.rfind('!');
        area =
            A1Reference::parseArea(bang == std::string_view::npos ? text : text.substr(bang + 1));
    }
    // The exception leaves resolve_address and resolve_range as it is.
    if (!area)
        throw std::invalid_argument("not a cell address: " + std::string(text));
    return *area;
}

// A run of places the file styles (cells repeated across a row, a range
// liborcus hands on): as Sheet::changeFormat gives it, but without a cell for
// each place where it would make one. LibreOffice writes the places of a
// shaded row after its cells as one cell repeated a thousand times.
void styleRun(Sheet& sheet, const CellRange& range, const std::function<void(CellFormat&)>& change)
{
    // The product is taken in qint64 so a whole-sheet range cannot overflow int; past
    // Sheet::LargestCellFormatRange places the range goes to changeFormat, else to
    // changeFormatOfRun.
    if (qint64(range.rows()) * range.cols() > Sheet::LargestCellFormatRange)
        sheet.changeFormat(range, change);
    else
        sheet.changeFormatOfRun(range, change);
}

os::src_address_t toSource(int row, int col)
{
    // 1-based row and column become liborcus's 0-based ones, always on sheet 0.
    return {0, os::row_t(row - 1), os::col_t(col - 1)};
}

// Gives each sheet of the book what the scan found of it: the scan's lists
// run by sheet from 0, and a list may be shorter than the book.
template <typename Facts, typename Apply>
void forEachSheet(Book& book, const QList<Facts>& bySheet, Apply apply)
{
    // Stops at the shorter of the list and the book, so facts for sheets the book lacks are
    // dropped.
    for (int i = 0; i < bySheet.size() && i < book.sheetCount(); ++i)
        apply(book.sheet(i + 1), bySheet[i]);
}

} // namespace

ImportFactory::ImportFactory(Book& book, PackageScan scan)
    : m_context(book), m_scan(std::move(scan)),
      m_strings(m_context, m_scan.sharedStrings, m_scan.emptyStrings, m_scan.guidedStrings),
      m_styles(m_context, m_scan.cellXfs), m_names(m_context, 0)
{
    // Copied in so that ImportContext::column and sizedColumns correct liborcus's .ods column
    // counts while the sheets stream in.
    m_context.columnShifts = m_scan.columnShifts;
    m_context.columnRuns = m_scan.columnRuns;
}

os::iface::import_global_settings* ImportFactory::get_global_settings()
{
    // The factory itself takes the global settings and, below, resolves references.
    return this;
}

os::iface::import_shared_strings* ImportFactory::get_shared_strings()
{
    return &m_strings;
}

os::iface::import_named_expression* ImportFactory::get_named_expression()
{
    return &m_names;
}

os::iface::import_styles* ImportFactory::get_styles()
{
    return &m_styles;
}

os::iface::import_reference_resolver*
ImportFactory::get_reference_resolver(os::formula_ref_context_t)
{
    return this;
}

os::iface::import_sheet* ImportFactory::append_sheet(os::sheet_t sheet_index, std::string_view name)
{
    Book& book = m_context.book;
    const QString sheetName = fromUtf8View(name);
    // The book starts with one empty sheet: the first sheet of the file
    // takes its place.
    Sheet& sheet =
        sheet_index == 0 && book.sheetCount() == 1 ? book.sheet(1) : book.addSheet(sheetName);
    // Any later sheet, or a first one when the book already has more than one, is added under its
    // name.
    sheet.setName(sheetName);
    // book.sheetCount() right after the add or reuse is the sheet's 1-based index, so m_sheets
    // runs in book order from 0.
    m_sheets.push_back(std::make_unique<ImportSheet>(m_context, sheet, book.sheetCount()));
    return m_sheets.back().get();
}

os::iface::import_sheet* ImportFactory::get_sheet(std::string_view name)
{
    const int index = m_context.book.sheetIndex(fromUtf8View(name));
    // Book indexes start at 1 and m_sheets at 0; an index of 0 or past the appended sheets gives
    // nullptr.
    return index > 0 && index <= int(m_sheets.size()) ? m_sheets[index - 1].get() : nullptr;
}

os::iface::import_sheet* ImportFactory::get_sheet(os::sheet_t index)
{
    return index >= 0 && index < os::sheet_t(m_sheets.size()) ? m_sheets[index].get() : nullptr;
}

void ImportFactory::set_default_formula_grammar(os::formula_grammar_t grammar)
{
    m_grammar = grammar;
    // Kept in the context so names and addresses are read as OpenDocument references.
    m_context.odsSyntax = grammar == os::formula_grammar_t::ods;
}

os::formula_grammar_t ImportFactory::get_default_formula_grammar() const
{
    return m_grammar;
}

os::src_address_t ImportFactory::resolve_address(std::string_view address)
{
    const CellRange area = parseAddress(address, m_context.odsSyntax);
    // Only the first cell of an area is returned.
    return toSource(area.r1, area.c1);
}

os::src_range_t ImportFactory::resolve_range(std::string_view range)
{
    const CellRange area = parseAddress(range, m_context.odsSyntax);
    return {toSource(area.r1, area.c1), toSource(area.r2, area.c2)};
}

void ImportFactory::finalize()
{
    // Names come first, as a formula may name one; the copies by fill and repeated rows follow
    // setFormulas so they copy set formulas; the .ods looks change formats already applied.
    defineNames();
    // The scan's formulas under covered cells come in OpenDocument syntax; each is taken by value,
    // so the scan's list stays as read.
    for (ImportContext::Formula formula : m_scan.coveredFormulas) {
        formula.text = OdsFormula::toA1(formula.text);
        m_context.formulas.push_back(formula);
    }
    setFormulas();
    fillDown();
    copyRepeatedRows();
    applyFormats();
    applyScan();
    applyCellLooks();
    // Set again because applyPrintNames switches the current sheet; the book just read counts as
    // unmodified.
    m_context.book.setCurrentSheet(1);
    m_context.book.setModified(false);
}

void ImportFactory::defineNames()
{
    std::vector<ImportContext::Name> names = m_scan.names;
    // The scan's names are defined before those liborcus reported.
    names.insert(names.end(), m_context.names.begin(), m_context.names.end());
    for (const ImportContext::Name& name : names) {
        QString definition = name.definition;
        // A bare range address and a formula take different converters.
        if (m_context.odsSyntax)
            definition =
                name.range ? OdsFormula::referenceToA1(definition) : OdsFormula::toA1(definition);
        try {
            m_context.book.defineName(name.name, definition, name.scope, name.baseRow,
                                      name.baseCol);
        } catch (const SheetError&) {
            // A name the book cannot hold (an invalid name text) is left out;
            // templates ask for names they know and treat a missing one as
            // absent.
        }
    }
}

void ImportFactory::setFormulas()
{
    // The first cell of a shared formula carries the text; the others copy
    // it, their references moving with them.
    QHash<QPair<int, std::size_t>, QPair<int, int>> sharedOrigins;
    // An .ods file marks its array formulas on their first cells.
    std::map<std::tuple<int, int, int>, CellRange> arrays;
    // Keyed by sheet and first cell, which is where the formula of an .ods array is queued.
    for (const PackageScan::ArrayRange& array : m_scan.arrays)
        arrays.emplace(std::tuple{array.sheet, array.range.r1, array.range.c1}, array.range);
    for (ImportContext::Formula& formula : m_context.formulas) {
        // A formula liborcus already gave a range keeps it.
        if (!formula.array && !arrays.empty()) {
            const auto found = arrays.find({formula.sheet, formula.row, formula.col});
            if (found != arrays.end())
                formula.array = found->second;
        }
        Sheet& sheet = m_context.book.sheet(formula.sheet);
        // An empty text without a shared index sets nothing; a copy whose shared formula's first
        // cell has not been met yet in the queue is skipped too.
        if (formula.text.isEmpty()) {
            if (!formula.sharedIndex)
                continue;
            const auto origin = sharedOrigins.constFind({formula.sheet, *formula.sharedIndex});
            if (origin != sharedOrigins.constEnd())
                sheet.copyRange(formula.row, formula.col, formula.row, formula.col, sheet,
                                origin->first, origin->second, origin->first, origin->second);
            continue;
        }
        if (formula.sharedIndex)
            sharedOrigins.insert({formula.sheet, *formula.sharedIndex}, {formula.row, formula.col});
        // Counted before the formula is set and outside the try below, so an oversized array
        // throws out of finalize and refuses the file.
        if (formula.array)
            m_context.arrayCells.add(QStringLiteral("sheet %1").arg(sheet.name()),
                                     A1Reference::range(*formula.array),
                                     double(formula.array->rows()) * formula.array->cols());
        try {
            if (formula.array)
                sheet.setArrayFormula(*formula.array, formula.text, false);
            else
                sheet.setFormula(formula.row, formula.col, formula.text, false);
        } catch (const SheetError&) {
            // A formula the sheet rejects is kept as unread text at its first cell; an array
            // formula so kept has no range.
            sheet.setUnreadFormula(formula.row, formula.col, formula.text);
        }
    }
}

void ImportFactory::fillDown()
{
    for (const ImportContext::FillDown& fill : m_context.fills) {
        Sheet& sheet = m_context.book.sheet(fill.sheet);
        // Copies the cell at fill.row into the count rows below it, one column wide.
        sheet.copyRange(fill.row + 1, fill.col, fill.row + fill.count, fill.col, sheet, fill.row,
                        fill.col, fill.row, fill.col);
    }
}

void ImportFactory::copyRepeatedRows()
{
    for (const PackageScan::RepeatedCells& cells : m_scan.repeatedCells) {
        const CellRange& r = cells.range;
        // Sheets past the book and ranges of one row, which have nothing to copy, are skipped.
        if (cells.sheet > m_context.book.sheetCount() || r.r2 <= r.r1)
            continue;
        Sheet& sheet = m_context.book.sheet(cells.sheet);
        // The range's first row is the source, copied over rows r1+1 to r2 across c1 to c2.
        sheet.copyRange(r.r1 + 1, r.c1, r.r2, r.c2, sheet, r.r1, r.c1, r.r1, r.c2);
    }
}

void ImportFactory::applyFormats()
{
    const std::vector<CellFormat>& formats = m_context.cellFormats;
    const CellFormat plain;
    // Each place shows the format of its cell, else its row's, else its
    // column's, else the book's default (an .xlsx's style Normal): they are
    // given in reverse, each over the one before.
    if (m_scan.cellXfs && m_context.defaultFormat && *m_context.defaultFormat != plain)
        applyBookFormat(*m_context.defaultFormat);
    applyColumnFormats();
    for (const PackageScan::StyledRows& rows : m_scan.styledRows) {
        if (rows.sheet <= m_context.book.sheetCount() && rows.xf < formats.size())
            m_context.book.sheet(rows.sheet)
                .setFormat(CellRange{rows.first, 1, rows.last, MaxCol}, formats[rows.xf]);
    }
    // Without formats the scan dropped, liborcus's list is used as it is; otherwise cellFormats
    // merges both into runs.
    const std::vector<ImportContext::Format> cellsLeftOut =
        m_scan.droppedFormats.empty() ? std::vector<ImportContext::Format>() : cellFormats();
    const std::vector<ImportContext::Format>* lists[] = {
        &m_scan.defaultCells, m_scan.droppedFormats.empty() ? &m_context.formats : &cellsLeftOut};
    for (const std::vector<ImportContext::Format>* cells : lists) {
        for (const ImportContext::Format& given : *cells) {
            // An xf index past the formats read falls back to a plain format.
            const CellFormat& format = given.xf < formats.size() ? formats[given.xf] : plain;
            if (given.sheet > m_context.book.sheetCount())
                continue;
            Sheet& sheet = m_context.book.sheet(given.sheet);
            // A bordered place prints, and a page it stands on with it: a
            // bordered run keeps a cell for each place, as a box of empty
            // cells a form draws has them.
            const bool bordered = std::any_of(
                format.borders.begin(), format.borders.end(),
                [](const CellFormat::Border& b) { return b.style != CellFormat::NoBorder; });
            if (given.range.rows() == 1 && given.range.cols() == 1) {
                sheet.setFormat(given.range, format);
            } else if (bordered) {
                // holdCells refuses the file before a cell for every place could pass
                // PackageLimits::MostCells.
                holdCells(sheet, given.range);
                sheet.setFormat(given.range, format);
            } else {
                // The format replaces the place's whole format.
                styleRun(sheet, given.range, [&](CellFormat& f) { f = format; });
            }
        }
    }
}

std::vector<ImportContext::Format> ImportFactory::cellFormats() const
{
    std::vector<ImportContext::Format> all = m_scan.droppedFormats;
    all.insert(all.end(), m_context.formats.begin(), m_context.formats.end());
    // stable_sort keeps the file order of entries at the same first cell, so the later one is
    // still set last.
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return std::tie(a.sheet, a.range.r1, a.range.c1) <
               std::tie(b.sheet, b.range.r1, b.range.c1);
    });
    std::vector<ImportContext::Format> runs;
    for (const ImportContext::Format& given : all) {
        if (!runs.empty()) {
            ImportContext::Format& last = runs.back();
            // A one-row range that continues the run before it on the same row with the same xf
            // joins it: C3:D3 then E3 become C3:E3.
            if (last.sheet == given.sheet && last.xf == given.xf &&
                last.range.r1 == last.range.r2 && given.range.r1 == given.range.r2 &&
                last.range.r1 == given.range.r1 && last.range.c2 + 1 == given.range.c1) {
                last.range.c2 = given.range.c2;
                continue;
            }
        }
        runs.push_back(given);
    }
    return runs;
}

void ImportFactory::holdCells(const Sheet& sheet, const CellRange& range) const
{
    const Book& book = m_context.book;
    // The range's places are added to every sheet's present cells, in qint64, before any cell is
    // made for them.
    qint64 held = qint64(range.rows()) * range.cols();
    for (int i = 1; i <= book.sheetCount(); ++i)
        held += qint64(book.sheet(i).cellCount());
    if (held > PackageLimits::MostCells)
        throw std::runtime_error(QStringLiteral("sheet %1, cell %2: the book would hold more "
                                                "than %3 cells")
                                     .arg(sheet.name(), A1Reference::cell(range.r1, range.c1),
                                          QLocale(QLocale::English, QLocale::UnitedStates)
                                              .toString(PackageLimits::MostCells))
                                     .toStdString());
}

void ImportFactory::applyBookFormat(const CellFormat& format)
{
    Book& book = m_context.book;
    // Covers every place of each sheet; columns, rows and cells are then set over it.
    for (int i = 1; i <= book.sheetCount(); ++i)
        book.sheet(i).setFormat(CellRange{1, 1, MaxRow, MaxCol}, format);
}

void ImportFactory::applyColumnFormats()
{
    const std::vector<CellFormat>& formats = m_context.cellFormats;
    // Grouped by sheet so each sheet gets all its column formats in one setColumnFormats call;
    // entries with a sheet past the book or an xf past the formats are dropped.
    std::map<int, std::vector<Sheet::ColumnFormat>> bySheet;
    for (const ImportContext::Format& given : m_scan.columnFormats) {
        if (given.sheet <= m_context.book.sheetCount() && given.xf < formats.size())
            bySheet[given.sheet].push_back({given.range.c1, given.range.c2, formats[given.xf]});
    }
    for (const auto& [sheet, columns] : bySheet)
        m_context.book.sheet(sheet).setColumnFormats(columns);
}

void ImportFactory::applyCellLooks()
{
    Book& book = m_context.book;
    // The style "Default" reaches every place, columns' default styles the
    // whole column; the cells' own styles then take their cells over whole.
    // All are kept as ranges.
    const OdsCellStyles::Look plain;
    // A Default look equal to the plain one would change nothing and is not spread over the
    // sheets.
    if (m_scan.defaultLook != plain) {
        for (int i = 1; i <= book.sheetCount(); ++i)
            book.sheet(i).changeFormat(CellRange{1, 1, MaxRow, MaxCol}, [&](CellFormat& format) {
                m_scan.defaultLook.applyTo(format);
            });
    }
    const auto apply = [&](const PackageScan::StyledCells& styled, bool column) {
        // at() throws std::out_of_range for a look index past those the scan read, before the
        // sheet is checked.
        const OdsCellStyles::Look& look = m_scan.cellLooks.at(std::size_t(styled.look));
        // A column style with the plain look would change nothing and is skipped; sheets outside 1
        // to the count are skipped too.
        if (styled.sheet < 1 || styled.sheet > book.sheetCount() || (column && look == plain))
            return;
        styleRun(book.sheet(styled.sheet), styled.range,
                 [&](CellFormat& format) { look.applyTo(format); });
    };
    // Column styles go before cell styles, so a cell's own look is applied last.
    for (const PackageScan::StyledCells& styled : m_scan.columnStyles)
        apply(styled, true);
    for (const PackageScan::StyledCells& styled : m_scan.cellStyles)
        apply(styled, false);
}

void ImportFactory::applyScan()
{
    Book& book = m_context.book;
    forEachSheet(book, m_scan.sheetProtected,
                 [](Sheet& sheet, bool isProtected) { sheet.setProtected(isProtected); });
    forEachSheet(book, m_scan.sheetHidden,
                 [](Sheet& sheet, bool hidden) { sheet.setHidden(hidden); });
    forEachSheet(book, m_scan.hiddenRows, [](Sheet& sheet, const QList<QPair<int, int>>& runs) {
        for (const auto& [first, count] : runs)
            sheet.hideRows(first, std::min(first + count - 1, MaxRow));
    });
    forEachSheet(book, m_scan.filteredRows, [](Sheet& sheet, const QList<int>& rows) {
        for (int row : rows)
            sheet.setRowFiltered(row, true);
    });
    forEachSheet(book, m_scan.hiddenCols, [](Sheet& sheet, const QList<int>& cols) {
        for (int col : cols)
            sheet.setColHidden(col, true);
    });
    forEachSheet(book, m_scan.defaultColWidths,
                 [](Sheet& sheet, const std::optional<double>& chars) {
                     if (chars)
                         sheet.setDefaultColWidth(
                             lengthInPoints(*chars, orcus::length_unit_t::xlsx_column_digit));
                 });
    // Rows without a cell hold nothing whose height could count: a run of
    // rows costs the cells it holds, not its length.
    forEachSheet(book, m_scan.fittedRows, [](Sheet& sheet, const QList<QPair<int, int>>& runs) {
        // The test against used.back() and the lower_bound below need forEachCell to give each
        // row's cells together and the rows in rising order.
        std::vector<int> used;
        sheet.forEachCell([&](int row, int, const Cell&) {
            if (used.empty() || used.back() != row)
                used.push_back(row);
        });
        for (const auto& [first, count] : runs) {
            // Starts at the first used row at or after first and stops at first + count.
            for (auto row = std::lower_bound(used.begin(), used.end(), first);
                 row != used.end() && *row < first + count; ++row)
                sheet.setRowHeightFitted(*row);
        }
    });
    for (const PackageScan::Value& value : m_scan.values) {
        // The cells an array formula fills keep the file's results as
        // constants beside it; the formula computes them again.
        if (value.sheet <= book.sheetCount() &&
            !book.sheet(value.sheet).arrayRange(value.row, value.col))
            book.sheet(value.sheet).setConstant(value.row, value.col, value.value);
    }
    forEachSheet(book, m_scan.merges, [](Sheet& sheet, const QList<CellRange>& areas) {
        for (const CellRange& area : areas)
            sheet.merge(area);
    });
    forEachSheet(book, m_scan.pageSetup,
                 [](Sheet& sheet, const PrintSettings& print) { sheet.setPrintSettings(print); });
    // Runs after the page setup, so the print names change the settings already set.
    applyPrintNames();
    // Buttons follow hidden rows and columns and the default column width, as a button placed by
    // position measures the bands as they now stand.
    applyButtons();
    book.setTitle(m_scan.title);
    book.setCriterionSyntax(m_scan.criterionSyntax);
    book.setCaseSensitive(m_scan.caseSensitive);
    book.setOdsErrorCodes(m_scan.odsErrorCodes);
}

namespace {

// The band (row or column) that holds a position in points, counted from
// the sheet's edge; hidden bands take no room.
int bandAt(double position, int limit, const std::function<double(int)>& extent)
{
    // Adds each band's extent to the edge from band 1; a position before the edge after band n
    // falls in band n. Rows of 15 points: position 20 is past 15 after row 1 and before 30, so row
    // 2. A position past every band before limit gives limit.
    double edge = 0;
    for (int band = 1; band < limit; ++band) {
        edge += extent(band);
        if (position < edge)
            return band;
    }
    return limit;
}

} // namespace

void ImportFactory::applyButtons()
{
    Book& book = m_context.book;
    for (const PackageScan::Button& button : m_scan.buttons) {
        if (button.sheet < 1 || button.sheet > book.sheetCount())
            continue;
        const Sheet& sheet = book.sheet(button.sheet);
        SheetObject object;
        object.name = button.name;
        object.caption = button.caption;
        if (button.cells) {
            // A button anchored to cells in the file keeps them.
            object.anchor = *button.cells;
        } else {
            // Hidden bands count as 0 points.
            const auto row = [&](int r) { return sheet.isRowHidden(r) ? 0 : sheet.rowHeight(r); };
            const auto col = [&](int c) { return sheet.isColHidden(c) ? 0 : sheet.colWidth(c); };
            const QRectF& at = button.place;
            // 0.01 is taken off bottom and right so an edge exactly on a band border falls in the
            // band before it: a bottom at 30 with rows of 15 points gives row 2, not row 3.
            object.anchor = CellRange{bandAt(at.top(), MaxRow, row), bandAt(at.left(), MaxCol, col),
                                      bandAt(at.bottom() - 0.01, MaxRow, row),
                                      bandAt(at.right() - 0.01, MaxCol, col)};
        }
        book.addObject(button.sheet, object);
    }
}

void ImportFactory::applyPrintNames()
{
    // The print area and title rows and columns of a sheet are names local
    // to it; the names stay, as other spreadsheets keep them too.
    Book& book = m_context.book;
    // Names are numbered from 1.
    for (int i = 1; i <= book.nameCount(); ++i) {
        const int scope = book.nameScope(i);
        QString name = book.nameAt(i);
        // The six-character _xlnm. prefix is dropped, so _xlnm.Print_Area and Print_Area match
        // alike, in any case.
        if (name.startsWith(QLatin1String("_xlnm."), Qt::CaseInsensitive))
            name = name.mid(6);
        const bool area = name.compare(QLatin1String("Print_Area"), Qt::CaseInsensitive) == 0;
        const bool titles = name.compare(QLatin1String("Print_Titles"), Qt::CaseInsensitive) == 0;
        // Only names local to a sheet set its print settings; workbook names are passed over.
        if (scope == 0 || (!area && !titles))
            continue;
        // The current sheet becomes the name's sheet here; finalize sets sheet 1 again afterwards.
        book.setCurrentSheet(scope);
        Sheet& sheet = book.sheet(scope);
        PrintSettings settings = sheet.printSettings();
        // nameAreas takes the name as stored, prefix included.
        for (const SheetArea& found : book.nameAreas(book.nameAt(i))) {
            const CellRange& r = found.range;
            if (area) {
                settings.printArea = r;
                // Only the first area of a print area is kept.
                break;
            }
            // An area over all columns gives title rows and one over all rows gives title columns;
            // any other area is ignored, and a later area of the same kind overwrites an earlier
            // one.
            if (r.c1 == 1 && r.c2 == MaxCol) {
                settings.titleRowFirst = r.r1;
                settings.titleRowLast = r.r2;
            } else if (r.r1 == 1 && r.r2 == MaxRow) {
                settings.titleColFirst = r.c1;
                settings.titleColLast = r.c2;
            }
        }
        sheet.setPrintSettings(settings);
    }
}

} // namespace wexo::sheet
