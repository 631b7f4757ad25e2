#pragma once

#include "db/tests/TestDatabase.h"
#include "main/review/ReviewEngine.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/ui/ScopedDialogScript.h"
#include "util/WexoUtilities.h"

#include <QStringList>
#include <QTextBlock>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace wexo::review::test {

using Engine = schema::TestDatabase::Engine;

// A 19-character account from its fund, resource, goal, function and object
// (project year "0").
QString Account(const QString& fund, const QString& resource, const QString& goal,
                const QString& function, const QString& object);

// A review engine of LEA 12345 (a district of county 12, type "D") on a
// fresh sample database, with a catalogue of the test's own checks. Periods
// and years are the program's defaults: budget 2003, actuals 2002, interim
// 2003, current period "BD1" with actuals "BE". Dialogs are scripted: one
// that a test did not expect fails it.
class ReviewTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the engine anew (after the test changed the shared state).
    void makeEngine();

    // A ledger row of a data set of LEA 12345: account segments from the
    // 19-character account.
    void addLedger(const QString& fiscalYear, const QString& period, const QString& colCode,
                   const QString& account, const QString& value);
    // An element of a data set of LEA 12345; a null value is stored as null.
    void addElement(const QString& fiscalYear, const QString& period, const QString& colCode,
                    const QString& code, const QString& value);
    // A catalogue row for LEA type "D" and fiscal year 2003.
    void addCatalogue(const QString& TRCID, int phase, int sequence, const QString& period,
                      const QString& colCode, const QString& leaType = QStringLiteral("D"),
                      int fiscalYear = 2003);
    void addExplanation(const QString& fiscalYear, const QString& period, const QString& colCode,
                        const QString& TRCID, const QString& parm1, const QString& text,
                        const QString& lea = QStringLiteral("12345"));
    void addLogRow(const QString& fiscalYear, const QString& period, const QString& colCode,
                   const QString& TRCID, const QString& parm1, const QString& original,
                   const QString& current, const QString& lea = QStringLiteral("12345"));

    // Checks of the test: each records its TRCID in calls when it runs.
    // A passing check: begin, pass, end.
    void addPassingCheck(ReviewPhase phase, const QString& TRCID);
    // A check with the given exceptions (Parm1 values) and severity.
    void addFailingCheck(ReviewPhase phase, const QString& TRCID, const QString& severity,
                         const QStringList& parm1s, const QString& status = QString());
    void addCheck(ReviewPhase phase, const QString& TRCID, CheckProcedure check);

    // Runs the given checks of one phase, in that order, with the program's
    // own check procedures (or those of checks), on a catalogue of their rows
    // alone in the current period; the LEA becomes of type leaType.
    // prepare, when given, sees the new engine before its run starts.
    void runStandardChecks(PhaseOption phase, const QStringList& TRCIDs,
                           ColumnOption column = ColumnOption::Budget,
                           const QString& leaType = QStringLiteral("D"),
                           const CheckCatalogue& checks = CheckCatalogue::standard(),
                           const std::function<void(ReviewEngine&)>& prepare = {});

    // The percentages the progress display showed during the last
    // runStandardChecks, in order.
    QList<int> progress;

    // Result rows of LEA 12345 as "TRCID|Parm1|Parm2|Parm3|original|current|
    // fiscal year|period|column", ordered.
    QStringList logRows() const;
    // Each row of a query (written for the owner "WEXO.") as its values
    // joined by "|".
    QStringList rows(const QString& query) const;
    QStringList explanationRows() const;
    // The results of a check as "Parm1|Parm2|Parm3|original|current",
    // ordered by Parm1 and Parm2.
    QStringList results(const QString& TRCID) const;
    // The "TRC.VALID" element of a data set of LEA 12345 ("" when none).
    QString validity(const QString& fiscalYear, const QString& period,
                     const QString& colCode) const;

    std::unique_ptr<schema::TestDatabase> database;
    shell::AppState app;
    std::shared_ptr<shell::Wexodb> db;
    std::shared_ptr<WexoUtilities> utils;
    CheckCatalogue catalogue;
    std::unique_ptr<ReviewEngine> engine;
    QStringList calls;
    std::unique_ptr<ui::ScopedDialogScript> dialogs;
};

// Each row of a query (written for the owner "WEXO.") as its values joined
// by "|".
QStringList QueryRows(const schema::TestDatabase& database, const QString& query);

// Expects text to equal the golden text of that name; with
// WEXO_UPDATE_GOLDEN=1 the golden text is rewritten from text first.
void ExpectGoldenText(const QString& name, const QString& text);

// The tab stops of a report paragraph in characters of the report's
// fixed-pitch type (120 twips each), to two decimals.
QList<qreal> TabStopCharacters(const ReviewReport& report, const QTextBlock& block);

std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

} // namespace wexo::review::test
