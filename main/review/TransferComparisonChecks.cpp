// Transfer and special-education comparison checks: general-fund ledger
// amounts against the special-education and revenue-limit forms.
#include "TransferComparisonChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"

#include <array>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Severity shared by every check begun in this file.
const QString Severity = QStringLiteral("WC");
// Band of 100 for every comparison in this file.
const Currency Tolerance = Currency::fromInteger(100);

// General-fund filter prefix ending in AND, so a resource clause can follow it directly.
const QString GeneralFund = QStringLiteral("FUNDCODE IN ('01','03','06') AND ");

Currency SpecialEducationTransfer(ReviewEngine& engine)
{
    // Resource 6500 with object 8091. Both special-education ADA transfer checks read their ledger
    // side through this helper, so they always see the same amount.
    return LedgerSum(engine,
                     GeneralFund + QStringLiteral("RESOURCECODE = '6500' AND OBJECTCODE = '8091'"));
}

// One of the three conditions of the state special-education check: the
// ledger amount compared, its grading and whether it is explained.
struct Condition
{
    // Key passed to Explanation and reported as Parm1, e.g. CONDITION2.
    QString name;
    // Ledger side of the comparison; for the third condition it is the sum of the other two.
    Currency ledger;
    // Ledger minus net state aid, set in the grading loop.
    Currency difference;
    // The string Grade returns, later reported as ExpTransUse.
    QString percentage;
    // CheckStatus captured right after this condition's Grade, because each later Grade call
    // overwrites the shared engine state; it is written back before this condition's report.
    QString status;
    // True when Explanation returns non-empty text for this condition's name.
    bool explained = false;
};

} // namespace

void TRC_SpecialEdADATsfAgreeRevLimitFundsTsf(ReviewEngine& engine)
{
    // Single comparison on tabs 6000 and 7440, with applies fixed to true.
    BeginCheck(engine, {QStringLiteral("SE-ADA-XFR-SD"),
                        QStringLiteral("Special Education (6500) ADA Transfer (8091) should agree "
                                       "with Revenue Limit Funds Transfer calculated on the SE. "),
                        Severity,
                        QStringLiteral("Special Education ADA Transfer does not agree with Revenue "
                                       "Limit Funds Transfer reported on the SE."),
                        QString(),
                        QString(),
                        {6000, 7440}});
    const Currency form = UserAmount(engine, QStringLiteral("SE.RL.XFR.TOTAL.ALLOWANCE"));
    const Currency ledger = SpecialEducationTransfer(engine);
    // Ledger minus form, e.g. 10,250 - 10,000 = 250.
    const Currency difference = ledger - form;
    // The detail shows the absolute difference, while PassOrGrade receives the signed one, with
    // the ledger amount first.
    PassOrGrade(engine, true, difference, Tolerance,
                QStringLiteral("Revenue Limit Tsf (Resource 6500/Object 8091) ") + TAB + F(ledger) +
                    CRLF + QStringLiteral("           Revenue Limit Funds Transfer on SE ") + TAB +
                    F(form) + CRLF +
                    QStringLiteral("                                   Difference ") + TAB +
                    F(Absolute(difference)) + CRLF,
                ledger.toString(), form.toString());
    EndCheck(engine);
}

void TRC_SpecEdADARevLmtTsfSpEdDayClasses(ReviewEngine& engine)
{
    // Two comparisons in one check: the ledger must fall within the band of both form amounts for
    // the check to pass.
    BeginCheck(
        engine,
        {QStringLiteral("SE-ADA-XFR-COE"),
         QStringLiteral("Special Education (6500) ADA Transfer (8091) should agree with Revenue "
                        "Limits Funds Transfer calculated on the SE and with Transfer of Special "
                        "Education Day classes Revenue Limit from School Districts (EDP 951) on "
                        "the RL."),
         Severity,
         QStringLiteral("Special Education (6500) ADA Transfer (8091) does not agree with one or "
                        "both of the following: Revenue Limits Funds Transfer reported on the SE "
                        "or Transfer of Special Education Day classes Revenue Limit from School "
                        "Districts (EDP 951) reported on the RL."),
         QString(),
         QString(),
         {6050, 7440}});
    const Currency form = UserAmount(engine, QStringLiteral("SE.RL.XFR.TOTAL.ALLOWANCE"));
    const Currency dayClasses = UserAmount(engine, QStringLiteral("RL.SE.DAY.XFER"));
    const Currency ledger = SpecialEducationTransfer(engine);
    const Currency difference1 = ledger - form;
    const Currency difference2 = ledger - dayClasses;
    // Both differences must pass WithinBand; if either fails, both rows are reported, including
    // one that would have passed on its own.
    if (WithinBand(difference1, Tolerance) && WithinBand(difference2, Tolerance)) {
        ReportPass(engine);
        EndCheck(engine);
        return;
    }

    // Both comparisons are listed, each graded by its own difference. They
    // share one result, which keeps the second's amounts; it stays
    // explained, or material, when the first was.
    TRCArgs values;
    // Value1 stays the ledger for both rows; only Value2 and Difference are replaced before the
    // second report.
    values.Value1 = ledger.toString();
    values.Value2 = form.toString();
    values.Difference = difference1.toString();
    // The first row is graded by difference1 alone.
    Grade(engine, difference1);
    ReportException(
        engine,
        QStringLiteral("Revenue Limit Tsf(Resource 6500/Object 8091)") + TAB + F(ledger) + CRLF +
            QStringLiteral("Revenue Limit Transfer Funds (Line 48 on SE)") + TAB + F(form) + CRLF +
            QStringLiteral("                                  Difference") + TAB +
            F(Absolute(difference1)) + CRLF,
        values);
    // The first status is captured before the second Grade overwrites the shared state.
    ReviewState& s = engine.state();
    const QString first = s.CheckStatus;
    Grade(engine, difference2);
    // Only the literal statuses E and M are carried over; any other first status yields to the
    // second grading.
    if (first == QLatin1String("E") || first == QLatin1String("M"))
        s.CheckStatus = first;
    // Both rows go out under the same check; the second row carries the day-class amount and
    // difference2.
    values.Value2 = dayClasses.toString();
    values.Difference = difference2.toString();
    ReportException(engine,
                    QStringLiteral("   Revenue Limit Tsf(Resource 6500/Object 8091)") + TAB +
                        F(ledger) + CRLF +
                        QStringLiteral("Transfer of Spec. Ed. Day Class (EDP 951) on RL") + TAB +
                        F(dayClasses) + CRLF +
                        QStringLiteral("                                     Difference") + TAB +
                        F(Absolute(difference2)) + CRLF,
                    values);
    EndCheck(engine);
}

void TRC_JuvCrtSchoolsCalc(ReviewEngine& engine)
{
    // One comparison on tabs 1440, 5000 and 7000, with applies fixed to true.
    BeginCheck(engine,
               {QStringLiteral("JUV-CCS-COMPARISON"),
                QStringLiteral("The Revenue Limit Transfer for the Juvenile Court and County "
                               "Community Schools (Lines 1 & 28) and Homeless (Line 2) in the RL, "
                               "should agree with Revenue Limit Transfers for Juvenile Court "
                               "Schools and County Community Schools, and Homeless (8091)."),
                Severity,
                QStringLiteral("The Revenue Limit Transfer for Juvenile Court and County Community "
                               "Schools (Lines 1 & 28) and Homeless (Line 2) calculated on the RL, "
                               "does not agree with Revenue Limit Transfers for Juvenile Court "
                               "Schools and County Community Schools, and Homeless (8091)."),
                QString(),
                QString(),
                {1440, 5000, 7000}});
    // Resources 2400, 2410 and 2420 under object 8091 are summed into one ledger amount.
    const Currency ledger =
        LedgerSum(engine, GeneralFund + QStringLiteral("RESOURCECODE IN ('2400','2410','2420') AND "
                                                       "OBJECTCODE = '8091'"));
    const Currency communitySchools = UserAmount(engine, QStringLiteral("RL.COMM.SD.XFR"));
    const Currency homeless = UserAmount(engine, QStringLiteral("RL.HOMELESS"));
    const Currency juvenileCourt = UserAmount(engine, QStringLiteral("RL.JUV.COMM"));
    // Total of the three RL lines, e.g. 650 + 50 + 300 = 1,000; a ledger of 1,080 gives a
    // difference of 80.
    const Currency total = communitySchools + homeless + juvenileCourt;
    const Currency difference = ledger - total;
    PassOrGrade(engine, true, difference, Tolerance,
                QStringLiteral("Revenue Limit Transfer for JUV/CCS and Homeless") + CRLF +
                    QStringLiteral("               (Resource 2400 - 2420, Object 8091) ") + TAB +
                    TAB + F(ledger) + CRLF + QStringLiteral("Revenue Limit Transfer (RL) ") + CRLF +
                    QStringLiteral("             JUV/CCS (Line 1)") + TAB + F(juvenileCourt) +
                    CRLF + QStringLiteral("  Transfer of CCS RL from ") + CRLF +
                    QStringLiteral("          districts (Line 28)") + TAB + F(communitySchools) +
                    CRLF + QStringLiteral("            Homeless (Line 2)") + TAB + F(homeless) +
                    CRLF + QStringLiteral("                                            Total ") +
                    TAB + TAB + F(total) + CRLF +
                    QStringLiteral("                                       Difference ") + TAB +
                    TAB + F(Absolute(difference)) + CRLF,
                ledger.toString(), total.toString());
    EndCheck(engine);
}

void TRC_PregnantMinorRvCalc(ReviewEngine& engine)
{
    BeginCheck(engine,
               {QStringLiteral("PM-COMPARISON"),
                QStringLiteral("The Deficited Revenue Limit Transfer for the Pregnant Minor "
                               "Program (Line 41), should agree with the Revenue Limit Transfers "
                               "for Pregnant Minors (8091)."),
                Severity,
                QStringLiteral("The Deficited Revenue Limit Transfer for the Pregnant Minor "
                               "Program, (Line 41) calculated on the RL, does not agree with the "
                               "Revenue Limit Transfers for Pregnant Minors (8091)."),
                QString(),
                QString(),
                {1440, 3200, 6400}});
    // Form side: the deficited transfer amount read from RL.PREG.DEF.XFR.
    const Currency form = UserAmount(engine, QStringLiteral("RL.PREG.DEF.XFR"));
    // Every matching row counts, in whichever fund of the general fund.
    const Currency ledger = LedgerSum(
        engine, GeneralFund + QStringLiteral("RESOURCECODE = '2500' AND OBJECTCODE = '8091'"));
    // Ledger minus form, e.g. ledger 900 and form 1,000 give -100.
    const Currency difference = ledger - form;
    // Here the form amount is passed before the ledger amount in the two value strings.
    PassOrGrade(
        engine, true, difference, Tolerance,
        QStringLiteral("Revenue Limit Transfers for PM") + CRLF +
            QStringLiteral("                     (Resource 2500, Object 8091)") + TAB + F(ledger) +
            CRLF + QStringLiteral("Deficited Revenue Limit Transfer for PM on the RL") + TAB +
            F(form) + CRLF + QStringLiteral("                                       Difference") +
            TAB + F(difference) + CRLF,
        form.toString(), ledger.toString());
    EndCheck(engine);
}

void TRC_SpecialEdPerUDC_PL94(ReviewEngine& engine)
{
    // One comparison on tab 6440: resource 3310, object 8181 against the SE contributions amount.
    BeginCheck(engine, {QStringLiteral("SE-FEDERAL"),
                        QStringLiteral("Special Education (3310) per UDC (8181) should agree with "
                                       "PL 94-142 Contributions (EDP 335) on the SE."),
                        Severity,
                        QStringLiteral("Special Education (3310) per UDC (8181) does not agree "
                                       "with PL 94-142 Contributions (EDP 335) on the SE."),
                        QString(),
                        QString(),
                        {6440}});
    const Currency ledger = LedgerSum(
        engine, GeneralFund + QStringLiteral("RESOURCECODE = '3310' AND OBJECTCODE = '8181'"));
    const Currency form = UserAmount(engine, QStringLiteral("SE.FED.CONT.ALLOWANCE"));
    const Currency difference = ledger - form;
    // The signed difference goes to PassOrGrade; the detail shows it in absolute form.
    PassOrGrade(engine, true, difference, Tolerance,
                QStringLiteral("Special Education Per UDC (Resource 3310, Object 8181)") + TAB +
                    F(ledger) + CRLF +
                    QStringLiteral("                  PL 94-142 Contributions (EDP 335-SE)") + TAB +
                    F(form) + CRLF +
                    QStringLiteral("                                            Difference") + TAB +
                    F(Absolute(difference)),
                ledger.toString(), form.toString());
    EndCheck(engine);
}

void TRC_SpEdRevSEAgree(ReviewEngine& engine)
{
    // The message is left empty here; each condition's own message is filled in from reports only
    // when the check fails.
    const CheckStart start{
        QStringLiteral("SE-STATE"),
        QStringLiteral("Special Education Revenues should agree with the SE under any of three "
                       "conditions."),
        Severity,
        QString(),
        QString(),
        QString(),
        {7000}};
    // Resource 6500 prefix; both ledger sums are read before the check is begun.
    const QString resource = GeneralFund + QStringLiteral("RESOURCECODE = '6500' AND ");
    const Currency masterPlan = LedgerSum(engine, resource + QStringLiteral("OBJECTCODE = '8311'"));
    const Currency redistributions =
        LedgerSum(engine, resource + QStringLiteral("OBJECTCODE BETWEEN '8791' AND '8793'"));
    BeginCheck(engine, start);
    // The single form amount that all three conditions are compared against.
    const Currency netStateAid = UserAmount(engine, QStringLiteral("SE.ST.AID.NET.ALLOWANCE"));

    // The third condition's ledger is the sum of the other two, e.g. 700 + 300 = 1,000.
    std::array<Condition, 3> conditions{{
        {QStringLiteral("CONDITION1"), masterPlan, {}, {}, {}, false},
        {QStringLiteral("CONDITION2"), redistributions, {}, {}, {}, false},
        {QStringLiteral("CONDITION3"), masterPlan + redistributions, {}, {}, {}, false},
    }};
    bool agrees = false;
    // Points to the first explained condition in array order; later explained ones are not
    // reported in Parm1.
    const Condition* explained = nullptr;
    // Every condition is graded and looked up, even after one already agrees, so each keeps its
    // own status and grading string for a possible report.
    for (Condition& c : conditions) {
        c.difference = c.ledger - netStateAid;
        c.percentage = Grade(engine, c.difference);
        c.status = engine.state().CheckStatus;
        // Explanation is looked up by check id and condition name; any non-empty text marks the
        // condition explained.
        c.explained = !Explanation(engine, start.TRCID, c.name).isEmpty();
        // e.g. net state aid 1,000 with ledgers 700, 300 and 1,000 gives differences -300, -700
        // and 0, so only the third condition agrees.
        agrees = agrees || WithinBand(c.difference, Tolerance);
        if (c.explained && !explained)
            explained = &c;
    }

    ReviewState& s = engine.state();
    // The check passes if any condition is within the band or any condition is explained.
    if (agrees || explained) {
        // An explanation passes the check even when no condition agrees.
        TRCArgs values;
        // Parm1 names the explained condition, or is * when the pass rests only on agreement.
        values.Parm1 = explained ? explained->name : QStringLiteral("*");
        values.Sequence = QString::number(s.CheckSequence);
        // An explanation wins over agreement: the status is E whenever some condition is
        // explained, even if another agrees.
        s.CheckStatus = explained ? QStringLiteral("E") : QStringLiteral("P");
        // CheckPassed goes through TRCManager directly, so that the Parm1 and Sequence values
        // travel with the pass.
        engine.TRCManager(ReviewEngine::CheckPassed, values);
        EndCheck(engine);
        return;
    }

    struct Report
    {
        QString requirement;
        QString message;
        QString detail;
        QString value1;
    };
    const Condition& c1 = conditions[0];
    const Condition& c2 = conditions[1];
    const Condition& c3 = conditions[2];
    // One entry per condition, in the same order as conditions; value1 is each condition's ledger
    // side.
    const Report reports[] = {
        {QStringLiteral("Special Education Master Plan (8311) should agree with the Net State Aid "
                        "- Special Education and SELPA Redistributions (Line 43) on the SE. "),
         QStringLiteral("Special Education Master Plan (8311) does not agree with the Net State "
                        "Aid - Special Education and/or SELPA Redistributions (Line 43) on the "
                        "SE. "),
         QStringLiteral("Special Education Master Plan (Resource 6500,Object 8311) ") + TAB +
             F(masterPlan) + CRLF + QStringLiteral("Net State Aid - Special Education and/or ") +
             CRLF + QStringLiteral("                               SELPA Redistributions (SE)") +
             TAB + F(netStateAid) + CRLF +
             QStringLiteral("                                               Difference") + TAB +
             F(Absolute(c1.difference)) + CRLF,
         masterPlan.toString()},
        {QStringLiteral(
             "The SELPA Redistributions (8791-8793) should agree with thee Net State Aid "
             "- Special Education and SELPA Redistributions (Line 43) on the SE."),
         QStringLiteral("The SELPA Redistributions (8791-8793) do not agree with the Net State Aid "
                        "- Special Education and SELPA Redistributions (Line 43) on the SE."),
         QStringLiteral("SELPA Redistributions (Resource 6500,Object 8791-8793)") + TAB +
             F(redistributions) + CRLF +
             QStringLiteral("Net State Aid - Special Education and/or ") + CRLF +
             QStringLiteral("                            SELPA Redistributions (SE)") + TAB +
             F(netStateAid) + CRLF +
             QStringLiteral("                                            Difference") + TAB +
             F(c2.difference) + CRLF,
         redistributions.toString()},
        {QStringLiteral("The Special Education Master Plan (8311) plus the SELPA Redistributions "
                        "(8791-8793) should agree with the Net State Aid - Special Education and "
                        "SELPA Redistributions (Line 43) on the SE."),
         QStringLiteral("The Special Education Master Plan (8311) plus the SELPA Redistributions "
                        "(8791-8793) does not agree with the Net State Aid - Special Education "
                        "and SELPA Redistributions (Line 43) on the SE."),
         QStringLiteral("  Special Education Master Plan (Resource 6500,Object 8311)") + TAB +
             F(masterPlan) + CRLF +
             QStringLiteral("     SELPA Redistributions (Resource 6500,Object 8791-8793)") + TAB +
             F(redistributions) + CRLF +
             QStringLiteral("                                                   Subtotal") + TAB +
             F(c3.ledger) + CRLF +
             QStringLiteral("Net State Aid - Special Education and SELPA Redistributions") + TAB +
             F(netStateAid) + CRLF +
             QStringLiteral("                                                 Difference") + TAB +
             F(c3.difference) + CRLF,
         c3.ledger.toString()},
    };
    // Each condition is reported as a check of its own; the run counts the
    // catalogue row once.
    for (size_t i = 0; i < conditions.size(); ++i) {
        const Condition& c = conditions[i];
        const Report& r = reports[i];
        // Each row copies start and replaces only its requirement and message.
        CheckStart condition = start;
        condition.requirement = r.requirement;
        condition.message = r.message;
        // The first condition reuses the check begun above by switching context; the other two
        // begin new checks.
        if (i == 0)
            SetContext(engine, condition);
        else
            BeginCheck(engine, condition);
        // Writes back the status captured in the loop, since the last Grade call left the third
        // condition's status in the shared state.
        s.CheckStatus = c.status;
        TRCArgs values;
        values.Parm1 = c.name;
        values.Parm1Description = c.name;
        values.Value1 = r.value1;
        values.Value2 = netStateAid.toString();
        // The grading string for this condition goes out as ExpTransUse.
        values.ExpTransUse = c.percentage;
        values.Difference = c.difference.toString();
        ReportException(engine, r.detail, values);
        // All but the last are closed with EndExtraCheck; the EndCheck after the loop closes the
        // last one.
        if (i + 1 < conditions.size())
            EndExtraCheck(engine);
    }
    EndCheck(engine);
}

} // namespace wexo::review
