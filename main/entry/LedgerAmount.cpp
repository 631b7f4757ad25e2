/*
 * Converts general-ledger amounts between typed text, display text and sort keys, working in whole
 * cents rounded from the Currency's raw units.
 */
#include "LedgerAmount.h"

#include <QRegularExpression>

namespace wexo::entry {

namespace {

// Raw Currency units per cent.
constexpr qint64 CentsScale = Currency::Scale / 100;

// The magnitude in cents, rounded half away from zero.
qint64 roundedCents(Currency amount)
{
    const qint64 raw = amount.raw() < 0 ? -amount.raw() : amount.raw();
    // Adding half a cent before the integer division rounds halves up on the magnitude.
    return (raw + CentsScale / 2) / CentsScale;
}

QString groupedUnits(qint64 units)
{
    QString digits = QString::number(units);
    // Commas go in every three digits from the right: 1234567 becomes "1,234,567".
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u',');
    // Zero units give no digits, which is why zero displays as ".00 ".
    return units == 0 ? QString() : digits;
}

QString fixedDigits(qint64 cents)
{
    return QStringLiteral("%1.%2")
        .arg(cents / 100, 14, 10, QLatin1Char('0'))
        .arg(cents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<Currency> LedgerAmount::parse(const QString& text)
{
    static const QRegularExpression decimals(QStringLiteral("\\.(\\d*)\\)?\\s*$"));
    const QRegularExpressionMatch match = decimals.match(text);
    // More than four decimals are refused here, before Currency::tryParse sees the text.
    if (match.hasMatch() && match.capturedLength(1) > 4)
        return std::nullopt;
    return Currency::tryParse(text);
}

QString LedgerAmount::display(Currency amount)
{
    const qint64 cents = roundedCents(amount);
    const QString body = groupedUnits(cents / 100) + u'.' +
                         QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // A negative amount that rounds to zero cents shows as ".00 " without parentheses.
    return amount.raw() < 0 && cents != 0 ? u'(' + body + u')' : body + u' ';
}

QString LedgerAmount::sortKey(Currency amount)
{
    static const qint64 ceilingCents = 99999999999999;
    if (amount.raw() == 0)
        return QStringLiteral("B00000000000000.00 ");
    if (amount.raw() > 0)
        return u'C' + fixedDigits(roundedCents(amount)) + u' ';
    // Subtracting the magnitude from the ceiling reverses the order of negatives: -1.00 gives
    // "A00999999999998.99 " and -2.00 gives "A00999999999997.99 ", which sorts first.
    const qint64 complement = ceilingCents - roundedCents(amount);
    return u'A' + fixedDigits(complement < 0 ? 0 : complement) + u' ';
}

Currency LedgerAmount::leadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
    QString compact = text;
    compact.remove(u' ').remove(u'\t');
    const QRegularExpressionMatch match = number.match(compact);
    if (!match.hasMatch())
        return Currency();
    QString digits = match.captured(0);
    // Decimals beyond the fourth are cut, never rounded into a wrong amount.
    const int point = digits.indexOf(u'.');
    if (point >= 0 && digits.size() - point - 1 > 4)
        digits.truncate(point + 5);
    return Currency::tryParse(digits).value_or(Currency());
}

} // namespace wexo::entry
