// The context of the load written into the book: application values as
// defined names, brace placeholders replaced in names, print headers and
// cells, the workbook settings read back, the ac_/bc_ name pairs, and the
// write directives recorded before the scan overwrites their cells.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "MarkerValue.h"
#include "TemplateError.h"
#include "WriteBinding.h"
#include "main/shell/AppState.h"
#include "main/shell/Module1.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "util/CodeTables.h"
#include "util/WexoUtilities.h"

#include <QRegularExpression>
#include <cmath>

namespace wexo::tmpl {

namespace {

constexpr int kMaxHeaderLength = 255;

// A formula text constant: the value in double quotes, its own double
// quotes doubled so that any value gives a valid constant.
QString textConstant(const QString& value)
{
    QString doubled = value;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// A bare value is written as a formula only when it is a number; anything
// else becomes a text constant, so no value can turn into formula text.
bool isNumber(const QString& value)
{
    bool ok = false;
    value.trimmed().toDouble(&ok);
    return ok;
}

QString adoptionDesc(const QString& code)
{
    const char* text = CodeTables::FindAdoptionType(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("Unknown Adoption Type");
}

// A directive (whole or its opening part) whose keyword runs a statement of
// the template, which binds its placeholders as values.
bool isStatementDirective(const QString& text)
{
    if (!text.startsWith(u'['))
        return false;
    const QString keyword = CellDirective::fromText(text).keyword().toUpper();
    return keyword == QLatin1String("SELECT") || keyword == QLatin1String("LOADRS") ||
           keyword == QLatin1String("CLOADRS") || keyword == QLatin1String("EXECUTE");
}

// A name that holds a statement: a selection list's query, or a part of it
// ("RPT_<sheet>_<entry>_SQL_1" to "_SQL_3"), or a text constant holding a
// directive that runs one (an "ac_" name's "[R,,SELECT,...]").
bool holdsStatement(const QString& name, const QString& definition)
{
    static const QRegularExpression pattern(QStringLiteral("^RPT_\\d+_\\d+_SQL_[123]$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (pattern.match(name).hasMatch())
        return true;
    if (definition.size() < 2 || !definition.startsWith(u'"') || !definition.endsWith(u'"'))
        return false;
    return isStatementDirective(definition.mid(1, definition.size() - 2)
                                    .replace(QStringLiteral("\"\""), QStringLiteral("\"")));
}

} // namespace

// One application value: its name (also its placeholder's, in braces), its
// value, its form, whether it has a placeholder, and the placeholder's value
// where that differs.
struct F1BookHandler::AppValue
{
    // Text: a text constant in the book, a text in a statement. Number: bare
    // in the book (a number to formulas), a number in a statement (a fiscal
    // year, which the integer fiscalyear column holds and arithmetic takes).
    // Code: bare in the book as well, but a text in a statement, compared
    // byte by byte with the code columns (LEAID, CCode).
    enum class Form { Text, Number, Code };

    QString name;
    QString value;
    Form form = Form::Text;
    bool placeholder = true;
    QString placeholderValue = value;
};

QString F1BookHandler::FollowingYear2(const QString& year)
{
    bool ok = false;
    const double value = year.trimmed().toDouble(&ok);
    if (!ok)
        return QStringLiteral(" 1");
    return QString::number(value + 1, 'g', 15).right(2);
}

QList<F1BookHandler::AppValue> F1BookHandler::appValues() const
{
    const shell::AppState& s = m_state;
    const QString leaTypeName = shell::Module1::LEATypeName(m_state);
    const QString otherDesig = GetDefinedName(QStringLiteral("OtherDesigDetailTotal"));
    return {
        {QStringLiteral("FormAbbr"), m_formAbbr},
        {QStringLiteral("BudgetFY"), s.BudgetFY, AppValue::Form::Number},
        {QStringLiteral("BudgetFY2"), FollowingYear2(s.BudgetFY)},
        {QStringLiteral("ActualsFY"), s.ActualsFY, AppValue::Form::Number},
        {QStringLiteral("ActualsFY2"), FollowingYear2(s.ActualsFY)},
        {QStringLiteral("InterimFY"), s.InterimFY, AppValue::Form::Number},
        {QStringLiteral("InterimFY2"), FollowingYear2(s.InterimFY)},
        {QStringLiteral("LEA"), s.CurrentLEA, AppValue::Form::Code},
        {QStringLiteral("County"), s.CurrentCounty, AppValue::Form::Code},
        {QStringLiteral("LEAName"), s.CurrentLEAName},
        {QStringLiteral("CountyName"), s.CurrentCountyName},
        {QStringLiteral("LEAType"), s.CurrentLEAType},
        {QStringLiteral("LEATypeName"), leaTypeName},
        {QStringLiteral("Period"), s.CurrentPeriod},
        {QStringLiteral("ActualsColCode"), s.CurrentActualsColCode},
        {QStringLiteral("AdoptionType"), s.CurrentAdoptionType},
        {QStringLiteral("PeriodDesc"), shell::Module1::PeriodDesc(s.CurrentPeriod)},
        {QStringLiteral("ActualsDesc"), shell::Module1::ColCodeDesc(s.CurrentActualsColCode)},
        {QStringLiteral("AdoptionDesc"), adoptionDesc(s.CurrentAdoptionType)},
        {QStringLiteral("InterimIO"), shell::Module1::ColCodeDesc(QStringLiteral("IO"))},
        {QStringLiteral("InterimIB"), shell::Module1::ColCodeDesc(QStringLiteral("IB"))},
        {QStringLiteral("InterimIA"), shell::Module1::ColCodeDesc(QStringLiteral("IA"))},
        {QStringLiteral("InterimIP"), shell::Module1::ColCodeDesc(QStringLiteral("IP"))},
        {QStringLiteral("Fund"), m_fund},
        {QStringLiteral("FundName"), m_fundName},
        {QStringLiteral("OtherDesigDetailTotalOriginal"), otherDesig, AppValue::Form::Text, false},
        {QStringLiteral("Version"), QStringLiteral("Version ") + s.AppVersion, AppValue::Form::Text,
         true, s.AppVersion},
        {QStringLiteral("PrevInterimPeriod"), s.PrevInterimPeriod},
        {QStringLiteral("BudgetPeriodUsed"), s.BudgetPeriodUsed},
        {QStringLiteral("LEATypeNameAbbrCAPS"), s.LEATypeNameAbbrCAPS},
        {QStringLiteral("LEATypeNameHeader"), s.LEATypeNameHeader},
        {QStringLiteral("DBOwner"), s.DBOwner},
    };
}

QString F1BookHandler::ReplacePlaceholders(const QString& text) const
{
    return replacePlaceholders(text, false);
}

const QList<std::pair<QString, QString>>& F1BookHandler::placeholders() const
{
    if (m_placeholders.isEmpty()) {
        for (const AppValue& v : appValues()) {
            if (!v.placeholder)
                continue;
            const QString name = u'{' + v.name + u'}';
            m_placeholders.append({name, v.placeholderValue});
            bool number = false;
            const double value = v.placeholderValue.trimmed().toDouble(&number);
            number = number && std::isfinite(value) && v.form == AppValue::Form::Number;
            m_boundPlaceholders.append(
                {name, number ? MarkerValue::ofNumber(value) : QVariant(v.placeholderValue)});
        }
    }
    return m_placeholders;
}

const QList<std::pair<QString, QVariant>>& F1BookHandler::boundPlaceholders() const
{
    placeholders();
    return m_boundPlaceholders;
}

QString F1BookHandler::replacePlaceholders(const QString& text, bool inFormula) const
{
    QString result = text;
    result.replace(u'\n', u'\r');
    if (!result.contains(u'{'))
        return result;
    for (const auto& [placeholder, value] : placeholders()) {
        if (!inFormula)
            result.replace(placeholder, value);
        else
            result.replace(placeholder, QString(value).replace(u'"', QStringLiteral("\"\"")));
    }
    return result;
}

void F1BookHandler::LoadAppValues()
{
    m_placeholders.clear(); // the values of this load
    m_boundPlaceholders.clear();
    sheet::Book& b = book();
    b.setTitle(m_state.AppTitle);
    // Every name by its place, so that the names of other sheets than the
    // current one (the print range the reference spreadsheet keeps as a name of its sheet
    // in an .xlsx file) are read and substituted too.
    const int names = b.nameCount();
    for (int i = 1; i <= names; ++i) {
        try {
            // A statement keeps its placeholders, which it binds as values, as
            // a directive's statement in a cell does.
            const QString definition = b.nameDefinitionAt(i);
            if (holdsStatement(b.nameAt(i), definition))
                continue;
            const QString replaced = replacePlaceholders(definition, true);
            if (replaced != definition)
                b.setNameDefinitionAt(i, replaced);
        } catch (const RuntimeError& error) {
            WexoUtilities::ErrorProc(error, QStringLiteral("Loading Application Values CellName"));
        }
    }
    for (const AppValue& v : appValues()) {
        try {
            b.setNameDefinition(v.name, v.form == AppValue::Form::Text || !isNumber(v.value)
                                            ? textConstant(v.value)
                                            : v.value.trimmed());
        } catch (const RuntimeError& error) {
            WexoUtilities::ErrorProc(error, QStringLiteral("Loading Application Values ") + v.name);
        }
    }
}

void F1BookHandler::RetrieveWorkbookValues()
{
    ui::CallByName::setMember(m_parentForm, QStringLiteral("ViewSlider.Value"), book().viewScale());
    const auto nameValue = [&](const QString& name) {
        return book().hasName(name) ? FormulaString(name) : QString();
    };
    m_headerFY = nameValue(QStringLiteral("HeaderFY"));
    if (m_headerFY.isEmpty())
        m_headerFY = m_state.periodFiscalYear();
    m_headerColCode = nameValue(QStringLiteral("HeaderColCode"));
    if (m_headerColCode.isEmpty())
        m_headerColCode = WexoUtilities::PeriodColCode(m_state.CurrentPeriod);
    if (GetDefinedFlag(QStringLiteral("Landscape")) == QLatin1String("TRUE")) {
        for (int i = 1; i <= book().sheetCount(); ++i)
            book().sheet(i).setLandscape(true);
    }
}

void F1BookHandler::LoadDefinedNameValues()
{
    for (int n = 1;; ++n) {
        const QString number = QString::number(n);
        QString evaluated;
        try {
            const QString formula = book().nameDefinition(QStringLiteral("ac_") + number);
            if (!formula.isEmpty())
                evaluated = FormulaString(formula);
        } catch (const RuntimeError&) {
            return;
        }
        QString value;
        if (CellDirective::isComplete(evaluated)) {
            const CellDirective directive = CellDirective::fromText(evaluated);
            if (directive.isRead()) {
                // The pass reports nothing: a read that fails leaves the
                // value empty, and the next pair follows.
                try {
                    value = readValue(directive);
                } catch (const RuntimeError&) {
                    value.clear();
                }
            }
        }
        try {
            book().setNameDefinition(QStringLiteral("bc_") + number, textConstant(value));
        } catch (const RuntimeError&) {
            continue;
        }
    }
}

void F1BookHandler::putSheetHeaderText(bool footer)
{
    sheet::Sheet& sheet = currentSheet();
    const QString current = footer ? sheet.printSettings().footer : sheet.printSettings().header;
    QString text = ReplacePlaceholders(current);
    if (text.size() > kMaxHeaderLength) {
        text.truncate(kMaxHeaderLength);
        ui::DialogService::instance().message(footer ? QStringLiteral("Print Footer Too Long")
                                                     : QStringLiteral("Print Header Too Long"),
                                              QStringLiteral("Truncated! Press 'OK'"),
                                              ui::Buttons::Ok, ui::Icon::None, dialogParent());
    }
    if (footer)
        sheet.setPrintFooter(text);
    else
        sheet.setPrintHeader(text);
}

void F1BookHandler::recordWriteDirective(int row, int col, const QString& callString)
{
    book().setNameDefinition(WriteBinding{row, col, book().currentSheet()}.name(),
                             WriteBinding::definitionOf(callString));
}

void F1BookHandler::bindWriteDirective(int row, int col)
{
    const sheet::Sheet& sheet = currentSheet();
    const QString text = CellDirective::cellText(sheet, row, col);
    if (CellDirective::isComplete(text)) {
        const CellDirective d = CellDirective::fromText(text);
        if (d.isWrite() && d.token(2).trimmed().isEmpty())
            recordWriteDirective(row, col, d.callString());
        return;
    }
    // The heads are formatted only for a cell that may join one: most
    // cells hold plain values.
    QString joined;
    if (text.endsWith(u']') && !text.contains(u'[')) {
        if (const QString rowHead = sheet.shownText(row, 1); rowHead.startsWith(u'['))
            joined = rowHead + text;
    }
    if (joined.isEmpty() && text.startsWith(u'[') && !text.contains(u']')) {
        if (const QString colHead = sheet.shownText(1, col); colHead.endsWith(u']'))
            joined = text + colHead;
    }
    if (joined.isEmpty())
        return;
    const CellDirective d = CellDirective::fromText(joined);
    if (d.isWrite())
        recordWriteDirective(row, col, d.callString());
}

void F1BookHandler::LoadSheetValues()
{
    sheet::Sheet& sheet = currentSheet();
    // The step's name and the place the message names (the sheet, and the
    // cell of a cell's step) are made only for its error message: a sheet
    // has many cells.
    const auto step = [&](const auto& name, const auto& cell, const auto& work) {
        try {
            work();
        } catch (const RuntimeError& error) {
            QString place = QStringLiteral("sheet ") + sheet.name();
            if (const auto [row, col] = cell(); row > 0)
                place += QStringLiteral(", cell ") + sheet::A1Reference::cell(row, col);
            WexoUtilities::ErrorProc(placedError(error, place),
                                     QStringLiteral("Loading Sheet Values ") + name());
        }
    };
    const auto noCell = [] { return std::pair{0, 0}; };
    step([] { return QStringLiteral("PrintHeader"); }, noCell, [&] { putSheetHeaderText(false); });
    step([] { return QStringLiteral("PrintFooter"); }, noCell, [&] { putSheetHeaderText(true); });
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        for (int col = 1; col <= sheet.lastCol(); ++col) {
            const auto name = [&] {
                return QStringLiteral("Row %1 Col %2 %1/%2").arg(row).arg(col);
            };
            step(
                name,
                [&] {
                    return std::pair{row, col};
                },
                [&] {
                    const sheet::Cell* cell = sheet.cell(row, col);
                    if (!cell)
                        return;
                    // A constant figure holds no placeholder: its entry is not
                    // made.
                    if (cell->hasFormula() || !cell->storedValue().isNumber()) {
                        const QString text = sheet.entry(row, col);
                        if (text.isEmpty())
                            return;
                        if (text.contains(u'{')) {
                            // In a formula the values stand inside text constants;
                            // a statement keeps its placeholders, which it binds
                            // as values.
                            const QString replaced =
                                isStatementDirective(text)
                                    ? QString(text)
                                          .replace(u'\n', u'\r')
                                          .replace(QStringLiteral("{DBOwner}"), m_state.DBOwner)
                                    : replacePlaceholders(text, text.startsWith(u'='));
                            if (replaced != text)
                                sheet.setText(row, col, replaced);
                        }
                    }
                    if (row == 1 || col == 1)
                        return;
                    bindWriteDirective(row, col);
                });
        }
    }
}

} // namespace wexo::tmpl
