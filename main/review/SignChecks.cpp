// The sign checks: ledger totals that should not be negative, and
// contributions that move money into or out of the lottery resources.
#include "SignChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"
#include "util/WexodBU.h"

#include <functional>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// Rows outside this filter go to OtherFundRows, so each ledger row falls in exactly one branch of
// a total. Both prefixes end in " AND " so the key string can follow directly.
const QString GeneralFundRows = QStringLiteral("WHERE FUNDCODE IN ('01','03','06') AND ");
const QString OtherFundRows = QStringLiteral("WHERE FUNDCODE NOT IN ('01','03','06') AND ");
// ExpenditureStatement labels its pooled 7200-7600 rows with this code. The separate-function
// branch leaves out that range, so a FUNCTIONCODE of "7200" in the result can only be the group.
const QString FunctionGroup = QStringLiteral("7200");

// The texts BeginCheck needs for one check. Begin adds the severity and the detail tab stops.
struct SignCheck
{
    QString TRCID;
    QString requirement;
    QString message;
    QString heading1;
    QString heading2;
};

// The rows of a code whose totals by fund are offending: the funds outside
// the general fund one by one, then funds 01, 03 and 06 pooled as "01".
// conditions and having each end in a blank.
QString TotalsByFund(const QString& owner, const QString& key, const QString& code,
                     const QString& conditions, const QString& having)
{
    // owner is joined to USERGL with nothing between, so it must carry whatever goes before the
    // table name, or be empty.
    const QString from = QStringLiteral("From ") + owner + QStringLiteral("USERGL ");
    // With code ObjectCODE, a row of fund 01 object 8100 at -600 and one of fund 03 object 8100 at
    // -500 give one pooled row 01/8100 at -1100, which meets "<= -1000" although neither would
    // alone. In SQL a UNION takes its column names from its first SELECT, so the pooled '01' is
    // read back as FUNDCODE. There is no ORDER BY here because callers append one after the last
    // branch, where it sorts the whole union.
    return QStringLiteral("SELECT FUNDCODE, ") + code +
           QStringLiteral(", SUM(VALUEDATA) AS TOTAL ") + from + OtherFundRows + key +
           QStringLiteral(" AND ") + conditions + QStringLiteral("GROUP by FUNDCODE, ") + code +
           QStringLiteral("  ") + having + QStringLiteral(" Union ") +
           QStringLiteral("SELECT '01', ") + code + QStringLiteral(", SUM(VALUEDATA) as TOTAL ") +
           from + GeneralFundRows + key + QStringLiteral(" AND ") + conditions +
           QStringLiteral("GROUP by ") + code + QStringLiteral("  ") + having;
}

QString ObjectStatement(const QString& owner, const QString& key)
{
    // The codes are compared as text, so these ranges hold numerically only for four-digit codes.
    const QString conditions =
        QStringLiteral("OBJECTCODE between '1000' and '9999' "
                       "  AND ObjectCODE NOT in ('8089','8091','8097','5750',"
                       "'7350','8019','9793','9795',"
                       "'8319','8662','9111','9425','9435','9445','7380') ");
    // "order by 1,2" sorts by fund and then by code across both branches, so the pooled "01" rows
    // sit among the other funds.
    return TotalsByFund(owner, key, QStringLiteral("ObjectCODE"), conditions,
                        QStringLiteral("HAVING SUM(VALUEDATA) <= -1000 ")) +
           QStringLiteral("order by 1,2 ");
}

QString RevenueStatement(const QString& owner, const QString& key)
{
    // 8979 is the top of the range, which leaves out contributions 8980-8999, as the check's
    // message says.
    return TotalsByFund(owner, key, QStringLiteral("ResourceCODE"),
                        QStringLiteral("OBJECTCODE between '8000' and '8979' "),
                        QStringLiteral("HAVING SUM(VALUEDATA) <= -10 ")) +
           QStringLiteral("order by 1,2 ");
}

// Functions 7200 to 7600 are one group per fund, reported as function
// "7200"; the other functions are totalled one by one.
QString ExpenditureStatement(const QString& owner, const QString& key)
{
    const QString from = QStringLiteral("From ") + owner + QStringLiteral("USERGL ");
    const QString objects = QStringLiteral("OBJECTCODE between '1000' and '7999' ");
    const QString group = QStringLiteral("AND FunctionCODE between '7200' and '7600' ");
    const QString having = QStringLiteral("HAVING SUM(VALUEDATA) <= -10 ");
    // The union has three branches. The first gives the other functions by fund, the second the
    // 7200-7600 group per fund outside 01/03/06, and the third the group pooled over 01/03/06. The
    // third has no GROUP BY, so it is one aggregate over all its rows. When none match, SUM is
    // NULL, the HAVING test is not true, and no row results.
    return TotalsByFund(owner, key, QStringLiteral("FunctionCODE"),
                        objects + QStringLiteral("AND FunctionCODE NOT between '7200' and '7600' "),
                        having) +
           QStringLiteral(" Union ") +
           QStringLiteral(" SELECT FUNDCODE, '7200', SUM(VALUEDATA) AS TOTAL ") + from +
           OtherFundRows + key + QStringLiteral(" AND ") + objects + group +
           QStringLiteral("GROUP by FUNDCODE  ") + having + QStringLiteral(" Union ") +
           QStringLiteral("SELECT '01', '7200', SUM(VALUEDATA) as TOTAL ") + from +
           GeneralFundRows + key + QStringLiteral(" AND ") + objects + group + having +
           QStringLiteral(" order by 1,2 ");
}

// Single ledger lines: resource 6300 of any amount but zero, resource 1100
// above zero.
QString LotteryStatement(const QString& owner, const QString& key)
{
    // Builds one SELECT: resource is the code and amount the comparison operator. ("1100", ">")
    // gives "RESOURCECODE = '1100' AND VALUEDATA > 0".
    const auto contributions = [&](const char* resource, const char* amount) {
        return QStringLiteral("SELECT Account,RESOURCECODE, OBJECTCODE, VALUEDATA") +
               QStringLiteral("  FROM ") + owner + QStringLiteral("USERGL ") +
               QStringLiteral("  WHERE ") + key +
               QStringLiteral("   AND OBJECTCODE BETWEEN   '8980' AND '8999' ") +
               QStringLiteral("   AND RESOURCECODE = '") + QLatin1String(resource) +
               QStringLiteral("' ") + QStringLiteral("   AND VALUEDATA ") + QLatin1String(amount) +
               QStringLiteral(" 0 ");
    };
    // ORDER BY 1 sorts the combined lines by Account.
    return contributions("6300", "<>") + QStringLiteral("  UNION ") + contributions("1100", ">") +
           QStringLiteral("  ORDER BY 1 ");
}

// One exception of a total by fund and code.
TRCArgs TotalRow(const db::Recordset& rs, const QString& code, const QString& description)
{
    // Parm1 (fund) and Parm2 (code) form the key that ExceptionAction compares with the previous
    // result and looks explanations up by.
    TRCArgs args;
    const QString fund = rs.Value(QStringLiteral("FUNDCODE")).toString();
    const QVariant total = rs.Value(QStringLiteral("TOTAL"));
    args.Parm1 = fund;
    args.Parm1Description = QStringLiteral("FUND");
    args.Parm2 = code;
    args.Parm2Description = description;
    // Fund, code and amount are separated by TAB so they line up under AmountHeading's columns and
    // the {1440, 3000} stops set in Begin.
    args.DetailErrorMsg = fund + TAB + code + TAB + AmountText(total);
    args.Value1 = AmountOf(total).toString();
    return args;
}

// Reports every row of rs as an exception, or the pass when it has none,
// and ends the check.
void ReportRows(ReviewEngine& engine, db::Recordset& rs,
                const std::function<TRCArgs(const db::Recordset&)>& describe)
{
    ReviewState& s = engine.state();
    // A count of zero or less is taken as no offending rows.
    if (rs.RecordCount() <= 0) {
        ReportPass(engine);
    } else {
        // describe fills only the row's own fields; the message and sequence come from the check's
        // state and overwrite whatever describe set. DetailLine is set before each call so the
        // state shows the row being reported.
        for (; !rs.Eof(); rs.MoveNext()) {
            TRCArgs args = describe(rs);
            s.DetailLine = args.DetailErrorMsg;
            args.ErrorMessage = s.CheckMessage;
            args.Sequence = QString::number(s.CheckSequence);
            engine.TRCManager(ReviewEngine::CheckException, args);
        }
    }
    // EndCheck is sent on both paths, so the check's held lines are written and progress moves
    // whether it passed or not.
    engine.TRCManager(ReviewEngine::EndCheck);
}

void Begin(ReviewEngine& engine, const SignCheck& check, const QString& severity)
{
    // The tab stops sit at 1440 and 3000 twips, 1 inch and about 2.08 inches, for the
    // TAB-separated detail columns.
    BeginCheck(engine, {check.TRCID,
                        check.requirement,
                        severity,
                        check.message,
                        check.heading1,
                        check.heading2,
                        {1440, 3000}});
}

// A check of totals by fund and code, read forward-only and read-only.
void RunTotalCheck(ReviewEngine& engine, const SignCheck& check,
                   QString (*statement)(const QString&, const QString&), const QString& code,
                   const QString& description)
{
    // The total checks always carry severity "W"; only the lottery check takes its severity from
    // the period.
    Begin(engine, check, QStringLiteral("W"));
    const QString sql = statement(engine.app().DBOwner, engine.state().TRCKeyString);
    const auto rs = engine.db().GetRecordsetA(sql, 0, 0, 1);
    // code is the uppercase column name. Only "FUNCTIONCODE" maps the group, so the group's Parm2
    // and detail read "7200-7600".
    ReportRows(engine, *rs, [&](const db::Recordset& row) {
        QString value = row.Value(code).toString();
        if (code == QLatin1String("FUNCTIONCODE") && value == FunctionGroup)
            value = QStringLiteral("7200-7600");
        return TotalRow(row, value, description);
    });
}

QString AmountHeading(const QString& code)
{
    // A column heading laid out like TotalRow's detail line: fund, code and value, separated by
    // TAB.
    return QStringLiteral("FUND") + TAB + code + TAB + QStringLiteral("       VALUE____");
}

} // namespace

void TRC_OBJ_POSITIVE(ReviewEngine& engine)
{
    const SignCheck check{
        QStringLiteral("OBJ-POSITIVE"),
        QStringLiteral("All amounts should be positive by object, by fund. "),
        QStringLiteral("The following objects have a negative balance, by fund."),
        QString(),
        AmountHeading(QStringLiteral("OBJECT")),
    };
    // "OBJECTCODE" is the column read for Parm2; "OBJECT" is the description stored with it.
    RunTotalCheck(engine, check, ObjectStatement, QStringLiteral("OBJECTCODE"),
                  QStringLiteral("OBJECT"));
}

void TRC_REV_POSITIVE(ReviewEngine& engine)
{
    const SignCheck check{
        QStringLiteral("REV-POSITIVE"),
        QStringLiteral("Revenue amounts should be positive by resource, by fund."),
        QStringLiteral("In the following resources, total revenues "
                       "exclusive of Objects 8980-8999 are negative, "
                       "by fund. "),
        QString(),
        AmountHeading(QStringLiteral("RESOURCE")),
    };
    // The description's letter case is the one results have always carried.
    RunTotalCheck(engine, check, RevenueStatement, QStringLiteral("RESOURCECODE"),
                  QStringLiteral("RESOURCe"));
}

void TRC_EXP_POSITIVE(ReviewEngine& engine)
{
    const SignCheck check{
        QStringLiteral("EXP-POSITIVE"),
        QStringLiteral("Expenditure amounts should be positive by function, by fund. "),
        QStringLiteral("The following expenditure functions have a negative balance, by fund. "),
        QString(),
        AmountHeading(QStringLiteral("FUNCTION")),
    };
    RunTotalCheck(engine, check, ExpenditureStatement, QStringLiteral("FUNCTIONCODE"),
                  QStringLiteral("FUNCTION"));
}

void TRC_LOTTERY_CONTRIB(ReviewEngine& engine)
{
    const SignCheck check{
        QStringLiteral("LOTTERY-CONTRIB"),
        QStringLiteral("There should be no contributions (objects 8980-8999) to "
                       " the State Lottery (resources 1100 and 6300) or from the Lottery: "
                       "Instructional Materials (Resource 6300). "),
        QStringLiteral("Contributions (objects 8980-8999) to the State Lottery"
                       " (resources 1100/6300) or from the Lottery: Instructional Materials "
                       "(Resource 6300) exist. Per Government Code Section 8880.5.l., "
                       "LEAs are required to establish a separate account for the "
                       "receipt and expenditure of lottery moneys. "),
        QStringLiteral("         ACCOUNT"),
        QStringLiteral("FD - RS -PY- GO - FN - OB ") + TAB + QStringLiteral("     AMOUNT_____"),
    };
    // The severity follows engine.app().CurrentPeriod through SeverityByPeriod, not a fixed "W".
    Begin(engine, check, SeverityByPeriod(engine.app().CurrentPeriod));
    const QString sql = LotteryStatement(engine.app().DBOwner, engine.state().TRCKeyString);
    // GetRecordset is used here rather than GetRecordsetA with the arguments the total checks
    // pass.
    const auto rs = engine.db().GetRecordset(sql);
    // Lines are keyed by resource and object only: a later line of the same
    // pair replaces the earlier one's result row.
    ReportRows(engine, *rs, [](const db::Recordset& row) {
        // The same amount text serves both the detail line and Value1, whereas TotalRow derives
        // Value1 through AmountOf.
        const QString amount = AmountText(row.Value(QStringLiteral("VALUEDATA")));
        TRCArgs args;
        args.DetailErrorMsg =
            FormatMask(row.Value(QStringLiteral("ACCOUNT")).toString(), AccountMask) + TAB + amount;
        args.Parm1 = row.Value(QStringLiteral("RESOURCECODE")).toString();
        args.Parm1Description = QStringLiteral("RESOURCE");
        args.Parm2 = row.Value(QStringLiteral("OBJECTCODE")).toString();
        args.Parm2Description = QStringLiteral("OBJECT");
        args.Value1 = amount;
        return args;
    });
}

} // namespace wexo::review
