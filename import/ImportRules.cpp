#include "ImportRules.h"

#include <QRegularExpression>
#include <QStringList>

namespace wexo::importrules {

double leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^ *([-+]?[0-9]*\\.?[0-9]*)"));
    return number.match(text).captured(1).toDouble();
}

bool isSkippedBudgetFund(const QString& colCode, const QString& fund)
{
    static const QStringList funds = {"76", "95", "96", "97"};
    return colCode == QStringLiteral("BB") && funds.contains(fund);
}

bool isSkippedBalanceSheet(const QString& colCode, const QString& object)
{
    return object >= QStringLiteral("9100") && object <= QStringLiteral("9699") &&
           (colCode == QStringLiteral("BB") || colCode.startsWith(QLatin1Char('I')));
}

bool isReservedElement(const QString& code)
{
    return code.endsWith(QStringLiteral(".LOCKED")) || code == QStringLiteral("TRC.VALID") ||
           code.endsWith(QStringLiteral(".DATETIME.LAST.SAVED"));
}

QString elementPrefix(const QString& code)
{
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    return dot > 0 ? code.left(dot + 1) : code;
}

} // namespace wexo::importrules
