#pragma once

#include "ReviewFixture.h"

namespace wexo::review::test {

// The supplemental-data comparison checks on the budget data set of BD1
// (2003, "BB") of LEA 12345, run through the engine's dispatcher with the
// program's own checks. Every case starts from a ledger that holds only the
// general fund's expenditures (Expenditures), so that a difference of less
// than 500.00 grades as immaterial and one of 500.00 or more as material.
class SupplementalCheckTest : public ReviewTest
{
public:
    static const QString Expenditures;

    void SetUp() override;

    // Empties the ledger, the elements, the explanations and the results,
    // and books the expenditures again.
    void clearData();
    void gl(const QString& account, const QString& value);
    // A general-fund ledger amount of resource 0000, goal 0000, function 0000.
    void gl(const char* object, const QString& value);
    void element(const QString& code, const QString& value);
    void explain(const QString& TRCID, const QString& parm1, const QString& text);

    // Runs the SUPP phase of the given checks, in that order, for an LEA of
    // the given type.
    void run(const QStringList& TRCIDs, const QString& leaType = QStringLiteral("D"));

    // What a check's results store beyond their key and severities, as
    // "ErrorMessage|Value1|Value2|ExpTransUse|Difference|Percentage".
    QStringList stored(const QString& TRCID) const;
    // As stored() without the message.
    QStringList values(const QString& TRCID) const;
    QString report() const;
    // The report with the run's time stamp replaced, for golden texts.
    QString stableReport() const;
};

} // namespace wexo::review::test
