// PutParsedValue: one value written back through a write directive, and the
// data sets the writes touched, kept for the stamps at the end of a save.

#include "CellDirective.h"
#include "F1BookHandler.h"
#include "TemplateNumber.h"
#include "TemplateSql.h"
#include "main/shell/AppState.h"
#include "platform/sheet/Book.h"
#include "util/WexodBU.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace wexo::tmpl {

namespace {

// The number a cell shows: grouping commas are display, not a stop.
double shownNumber(const QString& text)
{
    QString digits = text;
    digits.remove(u',');
    return leadingNumber(digits);
}

// The stored number plus the cell's, in general number format with a blank
// where a minus sign would stand.
QString sumText(const QString& stored, const QString& cell)
{
    const double sum = leadingNumber(stored) + shownNumber(cell);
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

// Fund, resource, project year, goal, function, object.
QString accountOf(const CellDirective& d)
{
    static const std::pair<int, const char*> segments[] = {{9, "00"},   {8, "0000"}, {7, "0"},
                                                           {6, "0000"}, {5, "0000"}, {4, "0000"}};
    QString account;
    for (const auto& [token, empty] : segments) {
        const QString value = d.token(token);
        account += value.isEmpty() ? QString::fromLatin1(empty) : value;
    }
    return account;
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
        const QString fy = d.token(5), colCode = d.token(6), element = d.token(4);
        const QString lea = d.token(7), period = d.token(8);
        QString value = Value;
        if (keyword == QLatin1String("USELU"))
            value =
                sumText(m_db.GetUserElement(fy, colCode, element, lea, period, "ValueData"), Value);
        const int status = m_db.PutUserElement(fy, colCode, element, value, lea, period);
        RecordChangedKey(fy, colCode, lea, period);
        return status;
    }
    if (keyword == QLatin1String("USGL") || keyword == QLatin1String("USGLU")) {
        const QString fy = d.token(10), colCode = d.token(11);
        const QString lea = d.token(12), period = d.token(13);
        QString value = Value;
        if (keyword == QLatin1String("USGLU"))
            value =
                sumText(m_db.GetUserGL(fy, colCode, lea, period, QString(), d.token(9), d.token(8),
                                       d.token(7), d.token(6), d.token(5), d.token(4), "ValueData"),
                        Value);
        const int status =
            m_db.PutUserGL(fy, colCode, accountOf(d), value, QStringLiteral("E"), lea, period);
        RecordChangedKey(fy, colCode, lea, period);
        return status;
    }
    if (keyword == QLatin1String("EXECUTE"))
        return executeDirective(d);
    return 0;
}

int F1BookHandler::executeDirective(const CellDirective& directive)
{
    // The statement's placeholders and the texts of the two cells it names
    // are bound to its markers in order; a cell not named (a position below
    // 1) gives none.
    QStringList texts;
    const auto cellText = [&](int rowToken, int colToken) {
        const int row = leadingInt(directive.token(rowToken));
        const int col = leadingInt(directive.token(colToken));
        if (row > 0 && col > 0)
            texts << currentSheet().shownText(row, col);
    };
    cellText(5, 6);
    cellText(7, 8);
    const TemplateSql::BoundQuery statement =
        TemplateSql::bind(directive.token(4), m_state.DBOwner, placeholders(), texts);
    TemplateSql::checkStatement(statement.sql);
    return m_db.Execute(statement.sql, statement.params);
}

void F1BookHandler::RecordChangedKey(const QString& FY, const QString& ColCode, const QString& LEA,
                                     const QString& Period)
{
    const QString key = fittedKey({{FY, 4}, {ColCode, 4}, {LEA, 5}, {Period, 4}});
    if (!m_changedKeys.contains(key))
        m_changedKeys.append(key);
}

} // namespace wexo::tmpl
