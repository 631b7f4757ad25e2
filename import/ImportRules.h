#pragma once

#include "platform/base/Currency.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace wexo::importrules {

// The one rule for an amount of a file: every comma taken out (the format's
// thousands separators), blanks around it, then a decimal number (an
// optional sign, digits with an optional point and decimals, or a point and
// decimals) within the amount range. Anything else (NaN, 1e5, 0x10, $5,
// (5), --5, 12-, an empty text) is no amount.
std::optional<Currency> fileAmount(QStringView text);

// The amount of a ledger detail: the format's null (#NULL#) stands for no
// amount and counts as 0. Empty when the text is no amount.
std::optional<Currency> ledgerAmount(QStringView text);

// Why a detail of a group cannot be stored, as a text for the log naming
// the item ("Account ... is longer than its 19 characters"), or empty when
// it can: each item is held to its column's width, amounts to the amount
// rule, the check log's sequence to a whole number, and a group's detail
// must have the items its kind is written from.
QString detailRefusal(const QString& groupType, const QStringList& tokens);

// The longest line any valid record can be, its quotes and commas counted;
// a longer line is refused without being read whole.
qsizetype longestRecord();

// At most the first 60 characters of a text from a file, marked when cut,
// for a log line.
QString excerpt(QStringView text);

// A county code and LEA identifier joined ("1212345") as the log shows
// them: "12-12345".
QString countyLEAText(const QString& code);

// Ledger lines that are never imported: budget ("BB") lines of funds 76, 95,
// 96 and 97, and asset or liability objects (9100 to 9699) in budget and
// interim groups.
bool isSkippedBudgetFund(const QString& colCode, const QString& fund);
bool isSkippedBalanceSheet(const QString& colCode, const QString& object);

// Element codes that belong to the database they stand in: lock rows (who
// works on a data set there) and the review's validity (a data set is valid
// by a review run there). Never taken from a file; the forms' save stamps
// are, as every other element. Matched in any letter case and without the
// blanks around it.
bool isReservedElement(const QString& code);

// The period codes and the type-of-data codes a data set's key can hold.
bool isPeriod(const QString& period);
bool isColCode(const QString& colCode);

// The element prefix of a code: up to and including its first "."; the whole
// code when it has none or begins with it.
QString elementPrefix(const QString& code);

// The data-set list of the recalculations from the ledger keys of a file
// (packed data-set key and fund): each data set's LEA, fiscal year, period
// and column code joined by "," and followed by ";", once per data set.
QString recalculationList(const QStringList& ledgerKeys);

} // namespace wexo::importrules
