// PutParsedValue: one value written back through a write directive, and the
// data sets the writes touched, kept for the stamps at the end of a save.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateError.h"
#include "TemplateNumber.h"
#include "TemplateSql.h"
#include "main/shell/AppState.h"
#include "platform/base/ElementNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/GuardRoles.h"
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/ui/StoredTextRefusal.h"
#include "util/WexodBU.h"

#include <QRegularExpression>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace wexo::tmpl {

namespace {

// The amount a cell's text stands for, read as the cell shows it (grouping
// commas, a currency sign, parentheses or a sign for negatives), as plain
// decimal text. An empty text stays empty; any other text that is no
// number is refused, so that "25OO" is never stored as 25.
QString amountOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return text;
    const std::optional<QString> number = NumberFormat::parseShownText(text);
    if (!number)
        throw TemplateError(TemplateError::NotAnAmount,
                            QStringLiteral("The text \"%1\" is not an amount").arg(text.left(100)));
    return *number;
}

// The stored number plus the cell's (an empty cell adds 0), in general
// number format with a blank where a minus sign would stand.
QString sumText(const QString& stored, const QString& cell)
{
    const double sum = leadingNumber(stored) + amountOf(cell).toDouble();
    const QString text = QString::number(sum, 'g', 15);
    return sum < 0 ? text : u' ' + text;
}

// The texts cut or padded with blanks to their widths, one after another.
QString fittedKey(std::initializer_list<std::pair<QStringView, int>> parts)
{
    qsizetype size = 0;
    for (const auto& part : parts)
        size += part.second;
    QString key(size, u' ');
    QChar* at = key.data();
    for (const auto& [text, width] : parts) {
        const QStringView kept = text.left(width);
        std::copy(kept.begin(), kept.end(), at);
        at += width;
    }
    return key;
}

// The six account parts of a ledger directive, in the order the account
// joins them: its token, width, name and what an empty part becomes.
struct AccountPart
{
    int token;
    int width;
    const char* name;
    const char* empty;
};
constexpr AccountPart kAccountParts[] = {{9, 2, "fund", "00"},        {8, 4, "resource", "0000"},
                                         {7, 1, "project year", "0"}, {6, 4, "goal", "0000"},
                                         {5, 4, "function", "0000"},  {4, 4, "object", "0000"}};

QString accountOf(const CellDirective& d)
{
    QString account;
    for (const AccountPart& part : kAccountParts) {
        const QString value = d.token(part.token);
        account += value.isEmpty() ? QString::fromLatin1(part.empty) : value;
    }
    return account;
}

// Each part written is a code of its width in digits, as the account is
// stored and read: "one" as a fund would shift every part after it.
void checkAccountParts(const CellDirective& d)
{
    for (const AccountPart& part : kAccountParts) {
        const QString value = d.token(part.token);
        const bool digits =
            std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (value.isEmpty() || (value.size() == part.width && digits))
            continue;
        throw TemplateError(TemplateError::AccountPart,
                            QStringLiteral("The %1 \"%2\" (part %3 of the %4 directive) is not "
                                           "%5 digit%6")
                                .arg(QString::fromLatin1(part.name), value)
                                .arg(part.token)
                                .arg(d.keyword())
                                .arg(part.width)
                                .arg(part.width == 1 ? QString() : QStringLiteral("s")));
    }
}

// Whether a key part still holds a placeholder no load replaced, such as
// the "{LINE}" of a block's hidden template line: such a directive belongs
// to no cell of the form and writes nothing.
bool keyHoldsPlaceholder(const CellDirective& d, int firstToken, int lastToken)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z][A-Za-z0-9]*\\}"));
    for (int token = firstToken; token <= lastToken; ++token) {
        const QString value = d.token(token);
        if (value.contains(u'{') && value.contains(placeholder))
            return true;
    }
    return false;
}

// A value its cell shows (a formula's result, a format's added text) may be
// longer than any typed entry: it is held to what a row stores as the
// editors hold an entry, counted as stored and with no character the export
// could not carry, so that the export of the data set is taken back by the
// import.
// So is the number it holds, as stored, to what a stored element value may
// hold.
void checkStoredLength(const QString& value)
{
    const auto refusal = ui::StoredTextRefusal::of(QStringLiteral("An element value"), value);
    if (refusal.refused())
        throw TemplateError(TemplateError::TextTooLong, refusal.reason.chopped(1));
    if (const QString past = ElementNumber::pastBound(WexodBU::QuoteEscape(value)); !past.isEmpty())
        throw TemplateError(TemplateError::TextTooLong,
                            QStringLiteral("An element value holds %1").arg(past));
}

} // namespace

QString F1BookHandler::AccountCode(const QString& CallString)
{
    return accountOf(CellDirective(CallString));
}

int F1BookHandler::PutParsedValue(const QString& Value, const QString& CallString)
{
    return putParsedValue(Value, CellDirective(CallString));
}

int F1BookHandler::putParsedValue(const QString& Value, const CellDirective& d)
{
    const QString keyword = d.keyword();
    if (keyword == QLatin1String("USEL") || keyword == QLatin1String("USELU")) {
        if (keyHoldsPlaceholder(d, 4, 8))
            return 0;
        const QString fy = d.token(5), colCode = d.token(6), element = d.token(4);
        const QString lea = d.token(7), period = d.token(8);
        // An empty cell adds nothing: nothing is written for it. Nor is it
        // where nothing is stored: writing it would change nothing but
        // create the element, and with it a data set the agency may not have.
        if (Value.trimmed().isEmpty() &&
            (keyword == QLatin1String("USELU") ||
             m_db.GetUserElement(fy, colCode, element, lea, period, "ValueData").isEmpty()))
            return 0;
        QString value = Value;
        if (keyword == QLatin1String("USELU"))
            value =
                sumText(m_db.GetUserElement(fy, colCode, element, lea, period, "ValueData"), Value);
        checkStoredLength(value);
        const int status = m_db.PutUserElement(fy, colCode, element, value, lea, period);
        RecordChangedKey(fy, colCode, lea, period);
        return status;
    }
    if (keyword == QLatin1String("USGL") || keyword == QLatin1String("USGLU")) {
        if (keyHoldsPlaceholder(d, 4, 13))
            return 0;
        checkAccountParts(d);
        const QString fy = d.token(10), colCode = d.token(11);
        const QString lea = d.token(12), period = d.token(13);
        // An empty cell over no stored line would only create the line.
        if (Value.trimmed().isEmpty() && storedAmount(d).isEmpty())
            return 0;
        QString value = keyword == QLatin1String("USGL") ? amountOf(Value) : Value;
        if (keyword == QLatin1String("USGLU"))
            value = sumText(storedAmount(d), Value);
        const int status =
            m_db.PutUserGL(fy, colCode, accountOf(d), value, QStringLiteral("E"), lea, period);
        RecordChangedKey(fy, colCode, lea, period);
        return status;
    }
    if (keyword == QLatin1String("EXECUTE"))
        return executeDirective(d);
    return 0;
}

bool F1BookHandler::isAddition(const CellDirective& d)
{
    const QString keyword = d.keyword();
    return d.isWrite() && (keyword == QLatin1String("USELU") || keyword == QLatin1String("USGLU"));
}

QString F1BookHandler::additionLeft(const CellDirective& d, std::pair<int, int> cell,
                                    const QString& value)
{
    const QString formula = currentSheet().formula(cell.first, cell.second);
    const auto added = m_formulaAdded.constFind(d.callString());
    if (formula.isEmpty() || added == m_formulaAdded.cend() || added->first != formula)
        return value;
    // A result that is no amount is refused as it stands; an empty one
    // takes back what the formula added.
    const std::optional<QString> number =
        value.trimmed().isEmpty() ? QStringLiteral("0") : NumberFormat::parseShownText(value);
    if (!number)
        return value;
    return QString::number(number->toDouble() - added->second, 'g', 15);
}

void F1BookHandler::keepAddition(const CellDirective& d, std::pair<int, int> cell)
{
    const sheet::Sheet& sheet = currentSheet();
    const std::optional<QString> amount =
        NumberFormat::parseShownText(sheet.shownText(cell.first, cell.second));
    m_additions.append({{book().currentSheet(), cell},
                        d.callString(),
                        sheet.formula(cell.first, cell.second),
                        amount ? amount->toDouble() : 0});
}

QString F1BookHandler::storedAmount(const CellDirective& d)
{
    return m_db.GetUserGL(d.token(10), d.token(11), d.token(12), d.token(13), QString(), d.token(9),
                          d.token(8), d.token(7), d.token(6), d.token(5), d.token(4), "ValueData");
}

int F1BookHandler::executeDirective(const CellDirective& directive)
{
    const auto connection = m_db.DBConnection();
    if (!connection)
        throw RuntimeError(91, QStringLiteral("Object variable not set"),
                           QStringLiteral("F1BookHandler"));
    // The statement's placeholders and the values of the two cells it names
    // are bound to its markers in order.
    const TemplateSql::BoundQuery statement =
        TemplateSql::bind(directive.token(4), m_state.DBOwner, boundPlaceholders(),
                          markerValues(directive, 5), connection->dialect());
    // The text the engine reads, values in place where they go into it.
    TemplateSql::checkStatement(
        db::GuardRoles::GuardedText(*connection, statement.sql, statement.params), m_state.DBOwner,
        connection->dialect(), directive.token(4));
    connection->SetCommandTimeout(executeTimeout());
    // The engine holds the statement to the rows of the writable tables as
    // well: the text check alone would stand between a template and the data.
    std::optional<int> changed;
    cancellable(*connection, [&] {
        changed = connection->ExecuteGuarded(TemplateSql::writableTables(), statement.sql,
                                             statement.params);
    });
    connection->SetCommandTimeout(m_db.CommandTimeout());
    if (!changed)
        return m_db.ErrorProc(QStringLiteral("Execute"));
    m_db.setRecordsAffected(*changed);
    return 0;
}

int F1BookHandler::executeTimeout() const
{
    const int command = m_db.CommandTimeout();
    if (m_executeTimeout <= 0)
        return command;
    return command <= 0 ? m_executeTimeout : std::min(command, m_executeTimeout);
}

void F1BookHandler::RecordChangedKey(const QString& FY, const QString& ColCode, const QString& LEA,
                                     const QString& Period)
{
    const QString key = fittedKey({{FY, 4}, {ColCode, 4}, {LEA, 5}, {Period, 4}});
    if (!m_changedKeys.contains(key))
        m_changedKeys.append(key);
}

} // namespace wexo::tmpl
