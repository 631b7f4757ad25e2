// SaveBook: the user's edits written back through the write directives of
// the book, sheet by sheet; the headings of inserted rows and columns; the
// directives the load kept in names; and the stamps of every data set
// written. One save is all or nothing: any failure ends it with false and
// the caller rolls its transaction back.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateError.h"
#include "TemplateNumber.h"
#include "WriteBinding.h"
#include "main/shell/AppState.h"
#include "platform/base/ElementNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetError.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

namespace wexo::tmpl {

namespace {

// A write the database refused; the database object has shown why.
struct WriteFailed
{
};

// Whether the cell of a write directive's binding still holds the
// directive: then the pass over the cells has written it, and the binding
// is not written a second time. (A binding keeps "~" for each double quote
// of the directive, so the two are compared that way.)
bool writtenFromCell(const sheet::Sheet& sheet, const WriteBinding& binding,
                     const CellDirective& directive)
{
    if (binding.row < 2 || binding.col < 2)
        return false;
    const QString text = CellDirective::cellText(sheet, binding.row, binding.col);
    if (!CellDirective::isComplete(text))
        return false;
    QString held = CellDirective::fromText(text).callString();
    QString kept = directive.callString();
    return held.replace(u'"', u'~') == kept.replace(u'"', u'~');
}

// A cell its template formats as a figure (an attendance, an amount) takes
// a number or nothing: text typed there, such as "nine forty", is refused
// rather than stored for the review to stumble on. The refusal quotes what
// was typed, which the cell's format may show otherwise.
void checkFigure(const sheet::Sheet& sheet, std::pair<int, int> cell)
{
    const auto [row, col] = cell;
    const sheet::CellValue value = sheet.value(row, col);
    if (!value.isText() || value.textValue().trimmed().isEmpty() ||
        NumberFormat::parseShownText(value.textValue()) ||
        !NumberFormat(sheet.format(row, col).numberFormat).isFigure())
        return;
    throw TemplateError(
        TemplateError::NotANumber,
        QStringLiteral("The entry \"%1\" must be a number").arg(sheet.entry(row, col).left(100)));
}

// A cell whose formula fails shows an error value ("#DIV/0!", "#NAME?"),
// which stands for no value at all: it is refused as a ledger amount is,
// never stored as the element's text for the review to read.
void checkNoErrorValue(const sheet::Sheet& sheet, std::pair<int, int> cell)
{
    const auto [row, col] = cell;
    const sheet::CellValue value = sheet.value(row, col);
    if (!value.isError())
        return;
    throw TemplateError(TemplateError::ErrorValue,
                        QStringLiteral("The cell shows the error value \"%1\", which is never "
                                       "stored; correct its formula or entry")
                            .arg(sheet.shownText(row, col)));
}

// The target of the directive standing in own; one that no cell of the
// sheet has is refused at the directive's cell.
std::pair<int, int> placedTarget(const sheet::Sheet& sheet, const CellDirective& d,
                                 std::pair<int, int> own)
{
    try {
        return d.target(own.first, own.second);
    } catch (const RuntimeError& error) {
        throw placedError(error, QStringLiteral("sheet ") + sheet.name() +
                                     QStringLiteral(", cell ") +
                                     sheet::A1Reference::cell(own.first, own.second));
    }
}

} // namespace

QString F1BookHandler::insertedRowCode(const QString& columnOneText) const
{
    static const QString head = QStringLiteral("[RW,,USEL,");
    if (!columnOneText.startsWith(head + m_formAbbr + u'.'))
        return {};
    const QString code = WexoUtilities::GetToken(WexoUtilities::RemoveBrackets(columnOneText), 4,
                                                 QStringLiteral(","));
    // The form code may hold dots or digits of its own: only the prefix
    // it forms is taken off, never its occurrences inside the number.
    const QStringList parts = code.mid(m_formAbbr.size()).split(u'.');
    return parts.size() == 4 && parts.value(2) == QLatin1String("R") ? code : QString();
}

bool F1BookHandler::isInsertedColumnCode(const QString& rowOneText)
{
    return rowOneText.startsWith(QStringLiteral(".C.")) && rowOneText.endsWith(u']');
}

bool F1BookHandler::SaveBook()
{
    QObject* window = progress();
    ui::CallByName::setProperty(window, QStringLiteral("Caption"),
                                QStringLiteral("Saving Template..."));
    ui::CallByName::invoke(window, QStringLiteral("show"));
    setProgressLabel(QString());
    m_changedKeys.clear();
    m_additions.clear();
    readGuardAgain();
    // A form writes its cells one at a time, each a statement of the same
    // few shapes: they are prepared once for the whole save.
    const WexodBU::KeptWrites keptWrites(m_db);
    sheet::Book& b = book();
    const int remembered = b.currentSheet();
    const int count = b.sheetCount();
    try {
        for (int i = 1; i <= count; ++i) {
            b.setCurrentSheet(i);
            if (!saveSheet(i, count)) {
                CancelSaveBook();
                return false;
            }
        }
        b.setCurrentSheet(remembered);
        setProgressValue(100);
        saveNamedDirectives();
        b.setCurrentSheet(remembered);
        stampChangedDataSets();
    } catch (const WriteFailed&) {
        CancelSaveBook();
        return false;
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("Saving Workbook..."));
        CancelSaveBook();
        return false;
    }
    b.setModified(false);
    unloadProgress();
    return true;
}

bool F1BookHandler::storedSinceRead(const CellDirective& d, std::pair<int, int> cell)
{
    const QString keyword = d.keyword();
    if (keyword != QLatin1String("USEL") && keyword != QLatin1String("USGL"))
        return false;
    const ReadBindings::Binding* read = m_readBindings.find({book().currentSheet(), cell});
    return read && read->callString == d.callString() &&
           currentSheet().entry(cell.first, cell.second) == read->entry &&
           readValue(d) != read->stored;
}

void F1BookHandler::ShowSavedBook()
{
    sheet::Book& b = book();
    for (const Addition& addition : std::as_const(m_additions)) {
        if (addition.formula.isEmpty())
            b.sheet(addition.place.first)
                .setText(addition.place.second.first, addition.place.second.second, QString());
        else
            m_formulaAdded.insert(addition.callString, {addition.formula, addition.amount});
    }
    m_additions.clear();
    // The reading replaces what the load brought, and is bounded as a load.
    m_loadBound.restart();
    try {
        for (const ReadBindings::Place& place : m_readBindings.places()) {
            const ReadBindings::Binding binding = *m_readBindings.find(place);
            const sheet::Sheet& sheet = b.sheet(place.first);
            const auto [row, col] = place.second;
            // A cell its directive stores shows what was stored; one typed
            // over that nothing stores keeps the typing, and a formula put in
            // its place (a live total) goes on computing what it shows; an
            // addition's cell stays spent.
            const bool typedOver = sheet.entry(row, col) != binding.entry;
            if ((typedOver && (!binding.writes || !sheet.formula(row, col).isEmpty())) ||
                (binding.writes && isAddition(CellDirective(binding.callString))))
                continue;
            readAgain(place, binding);
        }
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("Reading the Saved Values..."));
    }
}

void F1BookHandler::readAgain(const ReadBindings::Place& place,
                              const ReadBindings::Binding& binding)
{
    sheet::Sheet& sheet = book().sheet(place.first);
    const auto [row, col] = place.second;
    const QString value = readValue(CellDirective(binding.callString));
    sheet.setValueText(row, col, value);
    m_readBindings.bind(place, {binding.callString, value, sheet.entry(row, col), binding.writes});
}

int F1BookHandler::nameNumber(const QString& name)
{
    // A name the template does not define counts 0 on every sheet.
    try {
        return int(qRound(FormulaNumeric(name)));
    } catch (const sheet::SheetError& error) {
        if (error.number() != sheet::SheetError::NameNotFound)
            throw;
        return 0;
    }
}

bool F1BookHandler::saveSheet(int sheetIndex, int sheetCount)
{
    sheet::Sheet& sheet = currentSheet();
    int lastCol = nameNumber(QStringLiteral("LastCol"));
    if (lastCol == 0)
        lastCol = sheet.lastCol();
    const int lastRow = sheet.lastRow();
    // Row 1 and column 1 hold the row and column directives; each is
    // written once, at the first cell of its line that has none of its own.
    QList<int> colsDone;
    int shownProgress = -1;
    for (int row = 2; row <= lastRow; ++row) {
        if (CancelRequested())
            return false;
        const int progress =
            int(0.9f * (100.0f * float(sheetIndex - 1) / float(sheetCount) +
                        100.0f * (float(row) / float(lastRow)) / float(sheetCount)));
        if (progress != shownProgress)
            setProgressValue(shownProgress = progress);
        showDebugStep(
            [&] { return QStringLiteral("Saving Sheet %1    Row %2").arg(sheetIndex).arg(row); });
        const QString rowText = CellDirective::cellText(sheet, row, 1);
        bool rowDone = false;
        for (int col = 2; col <= sheet.lastCol(); ++col)
            saveCell(row, col, rowText, rowDone, colsDone);
    }
    return saveColumnHeadings(sheetIndex, lastCol) && saveRowHeadings();
}

void F1BookHandler::saveCell(int row, int col, const QString& rowText, bool& rowDone,
                             QList<int>& colsDone)
{
    sheet::Sheet& sheet = currentSheet();
    const QString colText = CellDirective::cellText(sheet, 1, col);
    const QString cellText = CellDirective::cellText(sheet, row, col);
    if (CellDirective::isComplete(cellText)) {
        const CellDirective d = CellDirective::fromText(cellText);
        // A directive that stores its own cell's value would store its own
        // text: the user never typed there, and nothing is written. An
        // EXECUTE takes no value from a cell: its position plays no part,
        // and its failures name its own cell.
        const std::pair own{row, col};
        if (d.isWrite() && d.keyword() == QLatin1String("EXECUTE"))
            write(d, own, [&] { return own; });
        else if (d.isWrite() && placedTarget(sheet, d, own) != own)
            write(d, own, [&] { return d.target(row, col); });
    } else if (CellDirective::isComplete(rowText)) {
        if (rowDone)
            return;
        rowDone = true;
        const CellDirective d = CellDirective::fromText(rowText);
        if (d.isWrite())
            write(d, {row, 1}, [&] { return std::pair{row, d.wholePosition(true)}; });
    } else if (CellDirective::isComplete(colText)) {
        if (colsDone.contains(col))
            return;
        colsDone.append(col);
        const CellDirective d = CellDirective::fromText(colText);
        if (d.isWrite())
            write(d, {1, col}, [&] { return std::pair{d.wholePosition(false), col}; });
    } else if (rowText.startsWith(u'[') && colText.endsWith(u']')) {
        const CellDirective d = CellDirective::fromText(rowText + colText);
        if (d.isWrite())
            write(d, {row, col}, [&] { return std::pair{row, col}; });
    }
}

void F1BookHandler::write(const CellDirective& directive, std::pair<int, int> own,
                          const std::function<std::pair<int, int>()>& valueCell, bool typedText)
{
    sheet::Sheet& sheet = currentSheet();
    // A failure names the sheet, the cell the value comes from and, where
    // it stands elsewhere, the directive's own cell; so does a database
    // error box.
    QString place = QStringLiteral("sheet ") + sheet.name() + QStringLiteral(", cell ");
    try {
        const std::pair<int, int> cell = valueCell();
        place += sheet::A1Reference::cell(cell.first, cell.second);
        if (cell != own)
            place +=
                QStringLiteral(", directive in ") + sheet::A1Reference::cell(own.first, own.second);
        if (const CellClaims::Clash* clash = m_claims.writeClash(book().currentSheet(), own))
            throw TemplateError(
                TemplateError::SharedCell,
                QStringLiteral("Neither the directive in %1 nor the one in %2 is written back: "
                               "%3. One cell holds the value of one directive, so the save "
                               "stores neither rather than one value twice; give each directive "
                               "a cell of its own in the template")
                    .arg(sheet::A1Reference::cell(clash->claim.own.first, clash->claim.own.second),
                         sheet::A1Reference::cell(clash->other.own.first, clash->other.own.second),
                         clash->what()));
        const WexodBU::ErrorContext context(m_db, place);
        if (storedSinceRead(directive, cell))
            return;
        QString value = typedText ? sheet.entry(cell.first, cell.second)
                                  : sheet.shownText(cell.first, cell.second);
        const bool addition = isAddition(directive);
        if (addition)
            value = additionLeft(directive, cell, value);
        if (directive.keyword() == QLatin1String("USEL")) {
            checkNoErrorValue(sheet, cell);
            checkFigure(sheet, cell);
        }
        if (putParsedValue(value, directive) != 0)
            throw WriteFailed{};
        if (addition)
            keepAddition(directive, cell);
    } catch (const RuntimeError& error) {
        if (place.endsWith(u' ')) // no value cell: the position is at fault
            place += sheet::A1Reference::cell(own.first, own.second);
        throw placedError(error, place);
    }
}

bool F1BookHandler::saveColumnHeadings(int sheetIndex, int lastCol)
{
    const int headRow = nameNumber(QStringLiteral("InsertColHeadRowNum"));
    if (headRow == 0 ||
        GetDefinedFlag(QStringLiteral("DisableColHeaderSave")).toUpper() == QLatin1String("TRUE"))
        return true;
    if (m_debugFlag)
        setProgressLabel(QStringLiteral("Inserted column headers"));
    sheet::Sheet& sheet = currentSheet();
    for (int col = 1; col <= lastCol; ++col) {
        const QString text = sheet.entry(1, col);
        if (!isInsertedColumnCode(text))
            continue;
        const QString tail = WexoUtilities::RemoveBrackets(text);
        const QString heading = sheet.entry(headRow, col);
        if (heading.isEmpty() &&
            GetDefinedFlag(QStringLiteral("AllowEmptyColTitle")) != QLatin1String("TRUE"))
            return refuseSave(QStringLiteral("All columns must have titles"));
        if (!headingFits(heading, QStringLiteral("an inserted column"), headRow, col))
            return false;
        putHeading(m_formAbbr + u'.' + QString::number(sheetIndex) +
                       WexoUtilities::GetToken(tail, 1, QStringLiteral(",")),
                   heading);
    }
    return true;
}

bool F1BookHandler::saveRowHeadings()
{
    const int headCol = nameNumber(QStringLiteral("InsertRowHeadColNum"));
    if (headCol == 0 ||
        GetDefinedFlag(QStringLiteral("DisableRowHeaderSave")).toUpper() == QLatin1String("TRUE"))
        return true;
    if (m_debugFlag)
        setProgressLabel(QStringLiteral("Inserted row headers"));
    sheet::Sheet& sheet = currentSheet();
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        const QString code = insertedRowCode(sheet.entry(row, 1));
        if (code.isEmpty())
            continue;
        const QString heading = sheet.entry(row, headCol);
        if (heading.isEmpty())
            return refuseSave(QStringLiteral("Inserted rows must have titles"));
        if (!headingFits(heading, QStringLiteral("an inserted row"), row, headCol))
            return false;
        putHeading(code, heading);
    }
    return true;
}

void F1BookHandler::putHeading(const QString& element, const QString& heading)
{
    if (m_db.PutUserElement(m_headerFY, m_headerColCode, element + QStringLiteral(".HEADING"),
                            heading) != 0)
        throw WriteFailed{};
}

bool F1BookHandler::headingFits(const QString& heading, const QString& line, int row, int col)
{
    // Stored as an element value, counted as stored, as a cell's value is.
    const QString past = ElementNumber::pastBound(WexodBU::QuoteEscape(heading));
    if (past.isEmpty())
        return true;
    return refuseSave(
        QStringLiteral("The title of %1 holds %2 (sheet %3, cell %4)")
            .arg(line, past, currentSheet().name(), sheet::A1Reference::cell(row, col)));
}

bool F1BookHandler::refuseSave(const QString& message)
{
    ui::DialogService::instance().message(m_state.AppTitle, message, ui::Buttons::Ok,
                                          ui::Icon::Exclamation, dialogParent());
    return false;
}

void F1BookHandler::saveNamedDirectives()
{
    sheet::Book& b = book();
    for (int j = 1; j <= b.nameCount(); ++j) {
        showDebugStep([j] { return QStringLiteral("Saving Name %1").arg(j); });
        const std::optional<WriteBinding> binding = WriteBinding::fromName(b.nameAt(j));
        if (!binding)
            continue;
        // Switching the sheet redraws a shown book: only when it changes.
        if (b.currentSheet() != binding->sheet)
            b.setCurrentSheet(binding->sheet);
        const CellDirective d(WriteBinding::callStringAt(b, j));
        if (!d.isWrite() || writtenFromCell(currentSheet(), *binding, d))
            continue;
        // Without a position the cell's own text is written, as typed.
        const std::pair<int, int> own{binding->row, binding->col};
        const bool typed = d.token(2).trimmed().isEmpty();
        write(
            d, own, [&] { return typed ? own : d.target(own.first, own.second); }, typed);
    }
}

void F1BookHandler::stampChangedDataSets()
{
    if (m_debugFlag)
        setProgressLabel(QStringLiteral("Updating Datetimestamps and TRCValid"));
    WexoUtilities& stamps = utilities();
    for (const QString& key : std::as_const(m_changedKeys)) {
        const QString fy = key.mid(0, 4).trimmed();
        const QString colCode = key.mid(4, 4).trimmed();
        const QString lea = key.mid(8, 5).trimmed();
        const QString period = key.mid(13, 4).trimmed();
        if (stamps.SetDateTimeStamp(m_formAbbr, fy, colCode, lea, period) != 0 ||
            stamps.SetTRCInvalid(fy, colCode, lea, period) != 0)
            throw WriteFailed{};
    }
}

WexoUtilities& F1BookHandler::utilities()
{
    if (m_utilities)
        return *m_utilities;
    if (!m_ownUtilities) {
        m_ownUtilities = std::make_unique<WexoUtilities>();
        // The engine's database object outlives it: linked, not owned.
        m_ownUtilities->LinkDB(std::shared_ptr<WexodBU>(&m_db, [](WexodBU*) {}));
    }
    return *m_ownUtilities;
}

void F1BookHandler::moveWriteBindings(int sheet, bool rows, int at, int count)
{
    sheet::Book& b = book();
    QList<std::pair<QString, QString>> moved;
    for (int j = 1; j <= b.nameCount(); ++j) {
        const QString name = b.nameAt(j);
        std::optional<WriteBinding> binding = WriteBinding::fromName(name);
        if (!binding || binding->sheet != sheet)
            continue;
        int& line = rows ? binding->row : binding->col;
        if (line < at)
            continue;
        line += count;
        moved.append({name, binding->name()});
    }
    // All are taken off first: a moved name may take the place of another.
    QList<std::pair<QString, QString>> definitions;
    for (const auto& [from, to] : std::as_const(moved)) {
        definitions.append({to, b.nameDefinition(from)});
        b.removeName(from);
    }
    for (const auto& [name, definition] : std::as_const(definitions))
        b.setNameDefinition(name, definition);
}

} // namespace wexo::tmpl
