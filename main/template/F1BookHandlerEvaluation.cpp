// Formulas and defined names computed by the book itself, in cell (1, 1) of
// the current sheet: templates keep their settings as names and formulas,
// and the engine never parses them on its own.

#include "F1BookHandler.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"

#include <QRegularExpression>

namespace wexo::tmpl {

namespace {

// Empties the evaluation cell and enters the formula there, where it stays.
void enterInEvaluationCell(sheet::Sheet& sheet, const QString& formula)
{
    sheet.setText(1, 1, QString());
    if (!formula.isEmpty())
        sheet.setFormula(1, 1, formula);
}

} // namespace

double F1BookHandler::FormulaNumeric(const QString& Formula)
{
    sheet::Sheet& sheet = currentSheet();
    enterInEvaluationCell(sheet, Formula);
    return sheet.number(1, 1);
}

QString F1BookHandler::FormulaString(const QString& Formula)
{
    sheet::Sheet& sheet = currentSheet();
    enterInEvaluationCell(sheet, Formula);
    return sheet.shownText(1, 1);
}

QString F1BookHandler::GetDefinedName(const QString& NameString) const
{
    try {
        return book().nameDefinition(NameString);
    } catch (const sheet::SheetError& error) {
        if (error.number() == sheet::SheetError::NameNotFound)
            return QString();
        throw;
    }
}

QString F1BookHandler::GetDefinedFlag(const QString& NameString) const
{
    QString text = GetDefinedName(NameString).trimmed();
    if (text.startsWith(u'='))
        text = text.mid(1).trimmed();
    static const QRegularExpression logical(QStringLiteral("^(TRUE|FALSE) *\\( *\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto match = logical.match(text); match.hasMatch())
        return match.captured(1).toUpper();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

QString F1BookHandler::GetDefinedNameFormulaString(const QString& InString)
{
    QString definition;
    QString value;
    try {
        definition = GetDefinedName(InString);
        value = FormulaString(definition);
    } catch (const RuntimeError&) {
        value.clear();
    }
    if (!value.isEmpty() && !evaluationShowsError(value))
        return value;
    return definition;
}

bool F1BookHandler::evaluationShowsError(const QString& shown) const
{
    return shown.startsWith(u'#') || currentSheet().value(1, 1).isError();
}

} // namespace wexo::tmpl
