#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <optional>

namespace wexo::entry {

// The amount of a general-ledger line as the entry windows type, show and
// sort it.
class LedgerAmount
{
public:
    // A typed amount: an optional sign or the whole number in parentheses,
    // optional "," thousands separators, at most four decimals, blanks around
    // it. Anything else ("abc", "12abc", "1.23456") is no amount.
    static std::optional<Currency> parse(const QString& text);

    // "1,234.50 " for a positive amount (trailing blank), "(1,234.50)" for a
    // negative one and ".00 " for zero; rounded half away from zero to cents,
    // without a leading zero before the point.
    static QString display(Currency amount);

    // A text whose ascending order is the order of the amounts: "C" and the
    // amount in 14 integer digits and 2 decimals for a positive amount,
    // "B00000000000000.00" for zero, and "A" with 999999999999.99 less the
    // magnitude for a negative one; each followed by a blank.
    static QString sortKey(Currency amount);

    // The number a text begins with (blanks skipped, optional sign, digits,
    // point and decimals); 0 when it does not begin with one. Commas and
    // parentheses end the number.
    static Currency leadingNumber(const QString& text);
};

} // namespace wexo::entry
