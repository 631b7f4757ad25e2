// Attendance of two programs against their forms and their ledger rows.
#include "AttendanceChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "UnreadableNumber.h"
#include "main/shell/AppState.h"
#include "platform/db/Recordset.h"

#include <optional>
#include <vector>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// An ADA element and the Form A line that shows it (as the detail line
// closes it).
struct AdaLine
{
    // The Form A element whose amount is read as the ADA.
    const char* element;
    // Ends in ")" because the detail line writes it straight after "(Form A, Line ", for example
    // "17)".
    const char* line;
};

// Everything that differs between the two programs. RunAdaPresent and RunNoAda read only this, so
// the same two functions serve both Correctional and CommunityDay.
struct Program
{
    const char* adaTRCID;
    const char* noAdaTRCID;
    // How the detail line names the program's ADA.
    const char* name;
    // Element read as text. Any non-empty value counts as the form having been saved and makes the
    // ADA-present check pass.
    const char* stamp;
    // Bound, after the goal, as the second query parameter of the no-ADA check.
    const char* resource;
    const char* goal;
    // The Form A line text of the requirement and message texts.
    const char* districtLines;
    const char* otherLines;
    // The ADA lines of the LEA type: for the ADA-present check, and for the
    // no-ADA check.
    std::vector<AdaLine> (*adaLines)(const QString& leaType, bool noAda);
    // The texts, around the Form A line text L.
    QString (*adaRequirement)(const QString& L);
    QString (*adaMessage)();
    QString (*noAdaRequirement)(const QString& L);
    QString (*noAdaMessage)(const QString& L);
    // LEAs the no-ADA check passes without reading anything.
    std::vector<const char*> exempt;
};

// Correctional has one ADA line for both checks, and its no-ADA check passes at once for the three
// listed LEA IDs.
const Program Correctional{
    "CORR-ADA",
    "CORR-NO-ADA",
    "Adults in Correctional Facilities",
    "CORR.DATETIME.LAST.SAVED",
    "6015",
    "4620",
    "17",
    "18",
    [](const QString& leaType, bool) {
        // noAda is ignored. A district reads A.CORRECTIONAL.AN and shows it as "17)"; every other
        // type reads the same element and shows "18)".
        return std::vector<AdaLine>{{"A.CORRECTIONAL.AN", leaType == u"D" ? "17)" : "18)"}};
    },
    [](const QString& L) {
        return QStringLiteral("If Adults in Correctional Facilities ADA is reported in Form A, "
                              "Line ") +
               L +
               QStringLiteral(", general ledger data for Adults in Correctional Facilities "
                              "(Resource 6015, Goal 4620) must be provided and Form CORR "
                              "(Education of Adults in County Correctional Facilities) must be "
                              "completed.");
    },
    [] {
        return QStringLiteral(
            "The Education of Adults in County Correctional Facilities form (Form CORR) has not "
            "been completed. Because Adults in Correctional Facilities ADA has been reported in "
            "Form A, general ledger data for Adults in Correctional Facilities (Resource 6015, "
            "Goal 4620) must be provided and Form CORR must be completed. Incomplete or "
            "incorrect data may impact subsequent apportionments. ");
    },
    [](const QString& L) {
        return QStringLiteral("If Adults in Correctional Facilities ADA is not reported in Form "
                              "A, Line ") +
               L +
               QStringLiteral(", general ledger data for Adults in Correctional Facilities "
                              "(Resource 6015, Goal 4620) should not be reported. ");
    },
    [](const QString& L) {
        return QStringLiteral("Adults in Correctional Facilities general ledger data exists with "
                              "no supporting ADA. Because Adults in Correctional Facilities ADA "
                              "has not been reported in Form A, Line ") +
               L +
               QStringLiteral(", general ledger data for Adults in Correctional Facilities "
                              "(Resource 6015, Goal 4620) should not be reported.");
    },
    {"10215", "10074", "10330"},
};

// CommunityDay has two ADA lines per LEA type and no exempt LEA.
const Program CommunityDay{
    "DAY-ADA",
    "DAY-NO-ADA",
    "Community Day Schools",
    "DAY.DATETIME.LAST.SAVED",
    "2430",
    "3550",
    "1.g. or 4.e.",
    "7 or 21",
    [](const QString& leaType, bool noAda) {
        // A district reads its elementary and high school elements, shown as "1.g.)" and "4.e.)".
        if (leaType == u"D")
            return std::vector<AdaLine>{{"A.GE.DAY.EL.AN", "1.g.)"}, {"A.GE.DAY.HS.AN", "4.e.)"}};
        // The ADA-present check reads nothing for a type other than a
        // district or county office; the no-ADA check reads the county
        // office's lines for every such type.
        if (leaType == u"C" || noAda)
            return std::vector<AdaLine>{{"A.COMMUNITY.DAY.EL.AN", "7)"},
                                        {"A.COMMUNITY.DAY.HS.AN", "21)"}};
        // With an empty list nothing is reported, so the ADA-present check passes.
        return std::vector<AdaLine>{};
    },
    [](const QString& L) {
        return QStringLiteral("If Community Day Schools ADA is reported in Form A, Line ") + L +
               QStringLiteral(", general ledger data for Community Day Schools (Resource 2430, "
                              "Goal 3550) and Form DAY (Community Day Schools) must be "
                              "provided.");
    },
    [] {
        return QStringLiteral(
            "The Community Day Schools form (Form DAY) has not been provided. Because Community "
            "Day Schools ADA has been reported on Form A, general ledger data for Community Day "
            "Schools (Resource 2430, Goal 3550) and Form DAY must be provided. Incomplete or "
            "incorrect data may impact subsequent apportionments. ");
    },
    [](const QString& L) {
        return QStringLiteral("If Community Day Schools ADA is not reported in Form A, Line ") + L +
               QStringLiteral(", general ledger data for Community Day Schools (Resource 2430, "
                              "Goal 3550) should not be reported. ");
    },
    [](const QString& L) {
        return QStringLiteral("The Community Day Schools general ledger data exists with no "
                              "supporting ADA. Because Community Day Schools ADA has not been "
                              "reported in Form A, Line ") +
               L +
               QStringLiteral(", general ledger data for Community Day Schools (Resource 2430, "
                              "Goal 3550) should not be reported.");
    },
    {},
};

// For example, TRCLEAType "D" gives "17" for Correctional and "1.g. or 4.e." for CommunityDay,
// while "C" or any other type gives "18" and "7 or 21".
QString LinesText(const Program& program, const QString& leaType)
{
    return QLatin1String(leaType == u"D" ? program.districtLines : program.otherLines);
}

bool Reported(const QString& ada, const char* element)
{
    // The amount is compared with a default Currency: 0 is not reported, and any other amount, a
    // negative one included, is.
    return ElementAmount(ada, QString::fromLatin1(element)) != Currency();
}

// Whether any of the lines reports ADA. A line that holds no number
// matters only when no other line reports: the check could not be made.
bool AnyAdaReported(ReviewEngine& engine, const std::vector<AdaLine>& lines)
{
    // Holds only the first UnreadableNumber seen; later ones are dropped.
    std::optional<UnreadableNumber> unreadable;
    for (const AdaLine& line : lines) {
        // The try covers both reading and testing one line, so one unreadable line does not stop
        // the remaining lines from being tried.
        try {
            if (Reported(UserElement(engine, QString::fromLatin1(line.element)), line.element))
                return true;
        } catch (const UnreadableNumber& error) {
            if (!unreadable)
                unreadable = error;
        }
    }
    // For example, if line one is unreadable and line two is 0, line one's error is thrown. If
    // line one is unreadable and line two is 3.5, the function has already returned true.
    if (unreadable)
        throw *unreadable;
    return false;
}

void RunAdaPresent(ReviewEngine& engine, const Program& program)
{
    // RunAdaPresent passes when no ADA line reports or the program's stamp is not empty; otherwise
    // it gives one severity "F" exception per reported line.
    ReviewState& s = engine.state();
    const QString leaType = s.TRCLEAType;
    BeginCheck(engine, {QString::fromLatin1(program.adaTRCID),
                        program.adaRequirement(LinesText(program, leaType)),
                        QStringLiteral("F"),
                        program.adaMessage(),
                        {},
                        {},
                        {5000}});
    // Keeps the text read, so the exception shows each ADA exactly as read, without a second read.
    struct Read
    {
        AdaLine line;
        QString ada;
    };
    std::vector<Read> reported;
    for (const AdaLine& line : program.adaLines(leaType, false)) {
        const QString ada = UserElement(engine, QString::fromLatin1(line.element));
        if (Reported(ada, line.element))
            reported.push_back({line, ada});
    }
    // Because of the short-circuit, the stamp is read only when at least one line reported.
    if (reported.empty() || !UserElement(engine, QString::fromLatin1(program.stamp)).isEmpty()) {
        ReportPass(engine);
    } else {
        for (const Read& read : reported) {
            ReportException(engine, QStringLiteral("   ") + QLatin1String(program.name) +
                                        QStringLiteral(" ADA (Form A, Line ") +
                                        QLatin1String(read.line.line) + TAB +
                                        read.ada.rightJustified(6, u' '));
        }
    }
    // Every path ends the check through TRCManager.
    engine.TRCManager(ReviewEngine::EndCheck);
}

void RunNoAda(ReviewEngine& engine, const Program& program)
{
    // The no-ADA check works in order: exempt list first, then the ledger query, and the ADA only
    // when the query returned rows.
    ReviewState& s = engine.state();
    const QString leaType = s.TRCLEAType;
    const QString L = LinesText(program, leaType);
    BeginCheck(engine, {QString::fromLatin1(program.noAdaTRCID),
                        program.noAdaRequirement(L),
                        QStringLiteral("W"),
                        program.noAdaMessage(L),
                        AccountHeading1,
                        AccountHeading2,
                        {1440, 3000}});
    for (const char* lea : program.exempt) {
        // The LEA ID must match exactly. An exempt LEA passes and ends the check here, before any
        // query runs.
        if (s.TRCLEAID == QLatin1String(lea)) {
            ReportPass(engine);
            engine.TRCManager(ReviewEngine::EndCheck);
            return;
        }
    }
    // The ADA decides only when the program has ledger rows: without them
    // the check passes whatever the ADA holds.
    const auto rows = engine.OpenQuery(
        QStringLiteral("SELECT ACCOUNT, RESOURCECODE, GOALCODE, VALUEDATA FROM ") +
            engine.app().DBOwner + QStringLiteral("USERGL WHERE ") + s.TRCKeyString +
            QStringLiteral(" AND GOALCODE = ? AND RESOURCECODE = ? AND VALUEDATA <> 0 "
                           "ORDER BY ACCOUNT"),
        {QString::fromLatin1(program.goal), QString::fromLatin1(program.resource)});
    // Stays false when the query returned no row or some ADA line reported; both cases pass.
    bool listed = false;
    // Eof is tested before any MoveNext, so the loop below starts at the first row. The no-ADA
    // list is read, so for CommunityDay every type other than "D" reads the county-office lines.
    if (!rows->Eof() && !AnyAdaReported(engine, program.adaLines(leaType, true))) {
        for (; !rows->Eof(); rows->MoveNext()) {
            TRCArgs key;
            // Each exception is keyed by the row's resource as Parm1 and its goal as Parm2,
            // described as "Resource" and "Goal".
            key.Parm1 = rows->Value(1).toString();
            key.Parm2 = rows->Value(2).toString();
            key.Parm1Description = QStringLiteral("Resource");
            key.Parm2Description = QStringLiteral("Goal");
            // The detail line is the masked account, a tab, and the amount through FormatAmount.
            ReportException(engine,
                            FormatMask(rows->Value(0).toString(), AccountMask) + TAB +
                                ReviewEngine::FormatAmount(AmountOf(rows->Value(3))),
                            key);
            listed = true;
        }
    }
    if (!listed)
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

// Each public check binds one Program to one of the two run functions.
void TRC_CORR_ADA(ReviewEngine& engine)
{
    RunAdaPresent(engine, Correctional);
}

void TRC_DAY_ADA(ReviewEngine& engine)
{
    RunAdaPresent(engine, CommunityDay);
}

void TRC_CORR_NO_ADA(ReviewEngine& engine)
{
    RunNoAda(engine, Correctional);
}

void TRC_DAY_NO_ADA(ReviewEngine& engine)
{
    RunNoAda(engine, CommunityDay);
}

} // namespace wexo::review
