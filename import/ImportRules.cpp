#include "ImportRules.h"

namespace wexo::importrules {

bool leadingNumberIsZero(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !point)
            point = true;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        else if (c != QLatin1Char('0'))
            return false;
    }
    return true;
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

QString recalculationList(const QStringList& ledgerKeys)
{
    QString list;
    for (const QString& key : ledgerKeys) {
        const QString item = key.mid(0, 8).trimmed() + QLatin1Char(',') + key.mid(8, 4).trimmed() +
                             QLatin1Char(',') + key.mid(12, 4).trimmed() + QLatin1Char(',') +
                             key.mid(16, 4).trimmed();
        if (!list.contains(item))
            list += item + QLatin1Char(';');
    }
    return list;
}

} // namespace wexo::importrules
