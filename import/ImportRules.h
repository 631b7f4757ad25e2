#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace wexo::importrules {

// Whether the number at the start of a text is 0, as the amounts of a file
// are tested: leading blanks skipped, a sign, digits and one decimal point;
// anything else (a thousands comma included) ends it. No number counts as 0.
bool leadingNumberIsZero(QStringView text);

// Ledger lines that are never imported: budget ("BB") lines of funds 76, 95,
// 96 and 97, and asset or liability objects (9100 to 9699) in budget and
// interim groups.
bool isSkippedBudgetFund(const QString& colCode, const QString& fund);
bool isSkippedBalanceSheet(const QString& colCode, const QString& object);

// Element codes the system keeps for itself (lock rows, the review's
// validity, save stamps): never taken from a file.
bool isReservedElement(const QString& code);

// The element prefix of a code: up to and including its first "."; the whole
// code when it has none or begins with it.
QString elementPrefix(const QString& code);

// The data-set list of the recalculations from the ledger keys of a file
// (packed data-set key and fund): each data set's LEA, fiscal year, period
// and column code joined by "," and followed by ";", once per data set.
QString recalculationList(const QStringList& ledgerKeys);

} // namespace wexo::importrules
