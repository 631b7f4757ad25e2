/*
 * Implements the workbook. Sheets are held in order, with a case-folded name index giving each
 * one's number from 1. Defined names are held in the order they were defined, with a multi-hash
 * from folded text to position; findName narrows candidates by that key, then compares
 * case-insensitively within a scope. Changes that make computed values stale (edits through touch,
 * names, criterion syntax, case sensitivity, clear) increase m_generation. Each evaluation builds
 * a Calculator on the book with a context of the current sheet, or of a name's own sheet. Number
 * formats are built once per code and cached, with the two used last checked first.
 */
#include "Book.h"

#include "A1Reference.h"
#include "Calculator.h"
#include "FormulaParser.h"
#include "FormulaTransform.h"
#include "FormulaWriter.h"
#include "NumberFormat.h"
#include "SheetError.h"

namespace wexo::sheet {

namespace {

// A name ending in this, in any case, declares a button named by the rest of the name (see
// createObjectsFromNames).
const QLatin1String ButtonSuffix("_button");

// A name as the case-blind comparison of texts sees it: each UTF-16 unit
// case-folded on its own, a low surrogate as part of its character. Two
// names that compare equal without regard to case have the same folded text.
QString foldedName(const QString& name)
{
    // One unit comes out for each unit in, so the folded text keeps the input's length and
    // positions.
    QString folded(name.size(), Qt::Uninitialized);
    // The previous unit, so that a low surrogate is folded as one character together with the high
    // surrogate before it; a low surrogate with no high one before it is folded alone, and a high
    // surrogate is itself folded alone.
    char16_t last = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        char32_t character = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            character = QChar::surrogateToUcs4(last, unit);
        last = unit;
        const char32_t folding = QChar::toCaseFolded(character);
        // For a folding outside the basic plane, only its low surrogate is written, at the low
        // surrogate's position.
        folded[i] = QChar::requiresSurrogates(folding) ? QChar(QChar::lowSurrogate(folding))
                                                       : QChar(char16_t(folding));
    }
    return folded;
}

} // namespace

Book::Book(QObject* parent) : QObject(parent)
{
    m_sheets.push_back(std::make_unique<Sheet>(*this, QStringLiteral("Sheet1")));
    // The index maps the folded name to number 1, matching the one sheet pushed above; clear
    // rebuilds the same pair.
    m_sheetIndex.insert(QStringLiteral("Sheet1").toCaseFolded(), 1);
}

Book::~Book() = default;

Sheet& Book::sheet(int index)
{
    // Reuses the const overload's range check and casts the const away, which is sound because
    // *this is not const here.
    return const_cast<Sheet&>(std::as_const(*this).sheet(index));
}

const Sheet& Book::sheet(int index) const
{
    // Numbers run from 1, so number n is at vector position n-1.
    if (index < 1 || index > sheetCount())
        throw SheetError(SheetError::BadArgument, QStringLiteral("No sheet %1").arg(index));
    return *m_sheets[std::size_t(index - 1)];
}

int Book::sheetIndex(const QString& name) const
{
    // 0 means no sheet, since sheet numbers start at 1.
    return m_sheetIndex.value(name.toCaseFolded(), 0);
}

void Book::renameSheet(const QString& from, const QString& to, int index)
{
    // The old key is removed before the new one is inserted, so a rename that changes only case
    // keeps its entry.
    m_sheetIndex.remove(from.toCaseFolded());
    m_sheetIndex.insert(to.toCaseFolded(), index);
}

Sheet& Book::addSheet(const QString& name)
{
    // sheetIndex gives 0 only for an unused name, so any case variant of an existing name is
    // rejected, as is a blank one.
    if (name.trimmed().isEmpty() || sheetIndex(name))
        throw SheetError(SheetError::BadArgument,
                         QStringLiteral("Invalid sheet name: %1").arg(name));
    m_sheets.push_back(std::make_unique<Sheet>(*this, name));
    // The number is the count after the push: a third sheet gets 3.
    m_sheetIndex.insert(name.toCaseFolded(), sheetCount());
    touch(m_sheets.back().get());
    return *m_sheets.back();
}

void Book::clear()
{
    // Title, file path, tab display, view scale, automatic recalculation and the modified flag are
    // left as they are.
    m_sheets.clear();
    m_sheetIndex.clear();
    m_sheetIndex.insert(QStringLiteral("Sheet1").toCaseFolded(), 1);
    m_names.clear();
    m_nameIndex.clear();
    m_namesLikeCells = 0;
    m_sheets.push_back(std::make_unique<Sheet>(*this, QStringLiteral("Sheet1")));
    m_current = 1;
    m_criterionSyntax = CriterionSyntax::Wildcards;
    m_caseSensitive = false;
    m_odsErrorCodes = false;
    // Makes everything computed before the clear stale; only viewChanged is emitted, not
    // cellsChanged.
    ++m_generation;
    emit viewChanged();
}

void Book::setCriterionSyntax(CriterionSyntax syntax)
{
    // An unchanged setting returns early, so it does not make every computed value stale.
    if (syntax == m_criterionSyntax)
        return;
    m_criterionSyntax = syntax;
    ++m_generation; // what the criteria computed is out of date
}

void Book::setCaseSensitive(bool on)
{
    if (on == m_caseSensitive)
        return;
    m_caseSensitive = on;
    ++m_generation; // what comparisons of texts computed is out of date
}

QString Book::errorText(CellValue::Error error) const
{
    // Only these three errors show differently under the .ods codes; every other error takes the
    // common text.
    if (m_odsErrorCodes && error == CellValue::Error::IllegalArgument)
        return QStringLiteral("Err:502");
    if (m_odsErrorCodes && error == CellValue::Error::ParameterList)
        return QStringLiteral("Err:504");
    if (m_odsErrorCodes && error == CellValue::Error::NoConvergence)
        return QStringLiteral("Err:523");
    return CellValue::errorText(error);
}

void Book::setCurrentSheet(int index)
{
    // Called only for its check, so a bad number throws BadArgument before m_current changes.
    sheet(index);
    m_current = index;
    emit viewChanged();
}

void Book::setTabDisplay(int display)
{
    // Accepts NoTabs (0) through TabsTop (2).
    if (display < NoTabs || display > TabsTop)
        throw SheetError(SheetError::BadArgument,
                         QStringLiteral("Invalid tab display %1").arg(display));
    m_tabDisplay = display;
    emit viewChanged();
}

void Book::setViewScale(int percent)
{
    if (percent < 10 || percent > 400)
        throw SheetError(SheetError::BadArgument,
                         QStringLiteral("Invalid view scale %1").arg(percent));
    m_viewScale = percent;
    emit viewChanged();
}

void Book::setInterruption(std::function<bool()> question)
{
    // Setting a question, or an empty one, clears an earlier interruption and starts the interval
    // between asks from now.
    m_interruption = std::move(question);
    m_interrupted = false;
    m_lastAsked = std::chrono::steady_clock::now();
}

void Book::recalc()
{
    // A Calculator is built for this call and works on this book.
    Calculator(*this).recalcAll();
}

void Book::touch(const Sheet* sheet)
{
    // A new generation makes every computed value stale; a null sheet is reported as sheet 0.
    ++m_generation;
    m_modified = true;
    emit cellsChanged(sheet ? sheet->index() : 0);
}

void Book::touchLayout(const Sheet* sheet)
{
    // Marks the book modified but leaves the generation alone, so computed values stay current.
    m_modified = true;
    emit layoutChanged(sheet ? sheet->index() : 0);
}

void Book::redraw(const Sheet* sheet)
{
    // Only notifies: neither the modified flag nor the generation changes.
    emit layoutChanged(sheet ? sheet->index() : 0);
}

FormulaNodePtr Book::parse(const QString& text, bool allowUnion) const
{
    // No name lookup is passed, so a word that reads as a cell is that cell.
    return FormulaParser::parse(
        text, [this](const QString& name) { return sheetIndex(name); }, allowUnion);
}

FormulaNodePtr Book::parseFormula(const QString& text, int sheet) const
{
    // True for a word that is a name of the sheet or a workbook name.
    const auto isName = [this, sheet](const QString& word) {
        return visibleName(word, sheet) >= 0;
    };
    // Words are looked up among the names only while some name reads as a cell; otherwise an empty
    // lookup is passed.
    return FormulaParser::parse(
        text, [this](const QString& name) { return sheetIndex(name); }, false,
        m_namesLikeCells ? isName : FormulaParser::NameLookup());
}

QString Book::write(const FormulaNodePtr& node) const
{
    return FormulaWriter::write(*node, [this](int index) {
        // A sheet number past the count is written as #REF.
        return index <= sheetCount() ? sheet(index).name() : QStringLiteral("#REF");
    });
}

// --- names ---------------------------------------------------------------

int Book::findName(const QString& name, int scope) const
{
    int found = -1;
    // Entries sharing the folded key are checked for scope and a case-insensitive match; of
    // several matches, the lowest position wins.
    const auto [first, last] = m_nameIndex.equal_range(foldedName(name));
    for (auto it = first; it != last; ++it) {
        const DefinedName& n = m_names[std::size_t(*it)];
        if (n.sheet == scope && n.name.compare(name, Qt::CaseInsensitive) == 0 &&
            (found < 0 || *it < found))
            found = *it;
    }
    return found;
}

int Book::visibleName(const QString& name, int sheet) const
{
    const int local = findName(name, sheet);
    // A name of the sheet is found before a workbook name (scope 0).
    return local >= 0 ? local : findName(name, 0);
}

QString Book::nameAt(int index) const
{
    if (index < 1 || index > nameCount())
        throw SheetError(SheetError::BadArgument, QStringLiteral("No name %1").arg(index));
    return m_names[std::size_t(index - 1)].name;
}

int Book::nameScope(int index) const
{
    if (index < 1 || index > nameCount())
        throw SheetError(SheetError::BadArgument, QStringLiteral("No name %1").arg(index));
    return m_names[std::size_t(index - 1)].sheet;
}

bool Book::hasName(const QString& name) const
{
    return visibleName(name) >= 0;
}

QString Book::nameDefinition(const QString& name) const
{
    const int i = visibleName(name);
    if (i < 0)
        throw SheetError(SheetError::NameNotFound,
                         QStringLiteral("Name not defined: %1").arg(name));
    // i is a position from 0, and nameDefinitionAt takes numbers from 1.
    return nameDefinitionAt(i + 1);
}

QString Book::nameDefinitionAt(int index) const
{
    nameAt(index); // checks the index
    const DefinedName& n = m_names[std::size_t(index - 1)];
    // A definition that failed to parse comes back as the raw text stored; a parsed one is written
    // from its tree by write.
    return n.definition ? write(n.definition) : n.rawText;
}

std::optional<QString> Book::nameTextAt(int index) const
{
    nameAt(index); // checks the index
    const FormulaNodePtr& definition = m_names[std::size_t(index - 1)].definition;
    // Only a definition parsed to a single text constant gives a text; raw text or any other
    // formula gives nothing.
    if (!definition || definition->kind != FormulaNode::Kind::Text)
        return std::nullopt;
    return definition->text;
}

void Book::setNameDefinition(const QString& name, const QString& definition)
{
    const int i = visibleName(name);
    if (i < 0) {
        // With no visible name, a workbook name is defined, based on A1.
        defineName(name, definition);
        return;
    }
    const DefinedName& existing = m_names[std::size_t(i)];
    // Keeps the scope and base cell of the name found, so a name of the current sheet is redefined
    // in its own scope.
    defineName(name, definition, existing.sheet, existing.baseRow, existing.baseCol);
}

void Book::setNameDefinitionAt(int index, const QString& definition)
{
    const QString name = nameAt(index); // checks the index
    const DefinedName& existing = m_names[std::size_t(index - 1)];
    defineName(name, definition, existing.sheet, existing.baseRow, existing.baseCol);
}

void Book::defineName(const QString& name, const QString& definition, int scope, int baseRow,
                      int baseCol)
{
    // The scope must be 0 or a sheet's number, and the base cell must lie within MaxRow and
    // MaxCol.
    if (name.trimmed().isEmpty() || scope < 0 || scope > sheetCount() || baseRow < 1 ||
        baseRow > MaxRow || baseCol < 1 || baseCol > MaxCol)
        throw SheetError(SheetError::BadArgument, QStringLiteral("Invalid name: %1").arg(name));
    DefinedName entry;
    entry.name = name;
    entry.sheet = scope;
    entry.baseRow = baseRow;
    entry.baseCol = baseCol;
    try {
        entry.definition = parse(definition, true);
    } catch (const SheetError&) {
        // A definition that does not parse is still kept, as raw text without one leading "=", and
        // with no tree: nameAreas gives nothing for it and createObjectsFromNames skips it.
        entry.rawText = definition.startsWith(QLatin1Char('=')) ? definition.mid(1) : definition;
    }
    const int i = findName(name, scope);
    if (i >= 0) {
        // A redefinition keeps the stored spelling and the position, so the index and
        // m_namesLikeCells need no change.
        entry.name = m_names[std::size_t(i)].name;
        m_names[std::size_t(i)] = entry;
    } else {
        m_names.push_back(entry);
        m_nameIndex.insert(foldedName(entry.name), int(m_names.size() - 1));
        // Counts a name that parses as a cell area, such as "ab2", so that parseFormula looks
        // words up among the names.
        m_namesLikeCells += A1Reference::parseArea(entry.name).has_value();
    }
    // No signal is emitted for a change of names.
    ++m_generation;
    m_modified = true;
}

void Book::removeName(const QString& name)
{
    const int i = visibleName(name);
    if (i < 0)
        throw SheetError(SheetError::NameNotFound,
                         QStringLiteral("Name not defined: %1").arg(name));
    // Uses the same test as defineName, so the count stays that of the names reading as cells.
    m_namesLikeCells -= A1Reference::parseArea(m_names[std::size_t(i)].name).has_value();
    m_names.erase(m_names.begin() + i);
    // The names after it move up by one.
    for (auto it = m_nameIndex.begin(); it != m_nameIndex.end();) {
        if (it.value() == i) {
            it = m_nameIndex.erase(it);
            continue;
        }
        if (it.value() > i)
            --it.value();
        ++it;
    }
    ++m_generation;
    m_modified = true;
}

QList<SheetArea> Book::nameAreas(const QString& name) const
{
    const int i = visibleName(name);
    if (i < 0)
        throw SheetError(SheetError::NameNotFound,
                         QStringLiteral("Name not defined: %1").arg(name));
    const DefinedName& n = m_names[std::size_t(i)];
    if (!n.definition)
        return {};
    // Evaluated as if in A1 of the name's own sheet, or of the current sheet for a workbook name.
    const EvalContext context{n.sheet ? n.sheet : m_current, 1, 1, 0};
    const Operand op = Calculator(*this).evaluate(*n.definition, context);
    return QList<SheetArea>(op.areas.begin(), op.areas.end());
}

void Book::adjustNames(int sheet, bool rows, int at, int count)
{
    for (DefinedName& n : m_names) {
        // Names without a parsed tree keep their raw text untouched; each tree is rewritten for
        // count lines inserted at at.
        if (n.definition)
            n.definition = insertIntoReferences(n.definition, n.sheet, sheet, rows, at, count);
    }
}

// --- evaluation --------------------------------------------------------------

CellValue Book::evaluate(const QString& formula) const
{
    const FormulaNodePtr node = parseFormula(formula, m_current);
    // Parsed with the names the current sheet sees and evaluated at its A1; nothing is stored.
    return Calculator(*this).evaluateFormula(*node, EvalContext{m_current, 1, 1, 0});
}

const NumberFormat& Book::numberFormat(const QString& code) const
{
    // A row of a form mostly alternates between a few formats (labels and
    // amounts): the two used last are found without hashing their codes.
    for (std::size_t i = 0; i < m_recentFormats.size(); ++i) {
        // The null check keeps the empty default slots from matching an empty code; a hit is
        // swapped to the front, so alternating two codes always hits.
        if (m_recentFormats[i].second && m_recentFormats[i].first == code) {
            std::swap(m_recentFormats[0], m_recentFormats[i]);
            return *m_recentFormats[0].second;
        }
    }
    auto it = m_formats.find(code);
    // An empty code stands for General; the format is kept in m_formats, which holds the object
    // the cached pointer points to.
    if (it == m_formats.end())
        it = m_formats.insert(code, std::make_shared<NumberFormat>(
                                        code.isEmpty() ? QStringLiteral("General") : code));
    // The older slot is dropped and the previous front becomes second.
    m_recentFormats[1] = std::move(m_recentFormats[0]);
    m_recentFormats[0] = {code, it->get()};
    return **it;
}

QString Book::formatValue(const CellValue& value, const QString& code) const
{
    return formatValue(value, numberFormat(code));
}

CellValue Book::formatted(const CellValue& value, const QString& code) const
{
    // An error stays that error value instead of becoming the text it shows.
    if (value.isError())
        return value;
    return CellValue::text(formatValue(value, code));
}

QString Book::formatValue(const CellValue& value, const NumberFormat& format) const
{
    switch (value.type()) {
    case CellValue::Type::Number:
        return format.formatNumber(value.toNumber());
    case CellValue::Type::Text:
        return format.formatText(value.textValue());
    case CellValue::Type::Boolean:
        // A truth value under a format of its own shows as 1 or 0 does
        // ("Yes";"Yes";"No" shows Yes for TRUE).
        if (!format.isGeneral())
            return format.formatNumber(value.toNumber());
        return value.booleanValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Type::Error:
        // The text depends on odsErrorCodes.
        return errorText(value.errorValue());
    case CellValue::Type::Empty:
        break;
    }
    return QString();
}

std::optional<QColor> Book::formatColor(const CellValue& value, const QString& code) const
{
    const NumberFormat& format = numberFormat(code);
    // Text takes the format's text colour; numbers and truth values take the number colour, TRUE
    // as 1; empty cells and errors get none.
    if (value.isText())
        return format.textColor();
    if (value.isNumber() || value.isBoolean())
        return format.numberColor(value.toNumber());
    return std::nullopt;
}

// --- objects -------------------------------------------------------------------

void Book::createObjectsFromNames()
{
    for (const DefinedName& n : m_names) {
        if (!n.name.endsWith(ButtonSuffix, Qt::CaseInsensitive) || !n.definition)
            continue;
        const EvalContext context{n.sheet ? n.sheet : m_current, 1, 1, 0};
        const Operand op = Calculator(*this).evaluate(*n.definition, context);
        // A definition that gives no reference is skipped, and only its first area is used.
        if (!op.isReference())
            continue;
        const SheetArea& area = op.areas.front();
        Sheet& target = sheet(area.sheet);
        SheetObject object;
        // The object is named by the name without the suffix, keeping its case: "Save_button"
        // gives "Save".
        object.name = n.name.left(n.name.size() - ButtonSuffix.size());
        object.anchor = area.range;
        // The caption is the text the anchor's top-left cell shows.
        object.caption = target.shownText(area.range.r1, area.range.c1);
        addObject(area.sheet, object);
    }
}

void Book::addObject(int index, SheetObject object)
{
    Sheet& target = sheet(index);
    const SheetObject* existing = target.object(object.name);
    // A replaced object keeps its id, so running createObjectsFromNames again uses up no new ids.
    object.id = existing ? existing->id : m_nextObjectId++;
    target.addObject(object);
}

void Book::clickObject(const QString& name)
{
    // Sheets are searched in order; the first sheet with an object of that name gets the click.
    for (const auto& s : m_sheets) {
        if (const SheetObject* object = s->object(name)) {
            emit objectClicked(object->name, object->id);
            return;
        }
    }
    throw SheetError(SheetError::BadArgument, QStringLiteral("No object named %1").arg(name));
}

} // namespace wexo::sheet
