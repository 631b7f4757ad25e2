// Presence checks: one frame over a table of what each check reads and when
// what it read counts as missing.
#include "PresenceChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "UnreadableNumber.h"
#include "main/shell/AppState.h"

#include <QStringList>
#include <functional>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// What a check's texts and elements depend on.
struct Context
{
    // Filled from the app's CurrentPeriod when a check runs.
    QString period;
    // The type of the LEA under review.
    QString leaType;
};

// "I" followed by anything: the interim periods.
bool Interim(const Context& c)
{
    return c.period.startsWith(u'I');
}

// The word that names the period's reports.
QString PeriodWord(const Context& c)
{
    // Any period outside these lists, such as "I5", gives "unknown".
    if (c.period == u"A")
        return QStringLiteral("Actuals");
    if (c.period == u"BS1" || c.period == u"BD1" || c.period == u"BD2")
        return QStringLiteral("Budget");
    if (c.period == u"I1" || c.period == u"I2" || c.period == u"I3" || c.period == u"I4")
        return QStringLiteral("Interim");
    return QStringLiteral("unknown");
}

// The suffix of the interim variant of a form's code.
QString FormSuffix(const Context& c)
{
    // Only I1 to I4 get the suffix; for example, the multiyear check in I2 reads
    // MYPI.DATETIME.LAST.SAVED.
    return PeriodWord(c) == u"Interim" ? QStringLiteral("I") : QString();
}

QString CertificationWord(const Context& c)
{
    // Every non-interim period, period A included, gives "Budget".
    return Interim(c) ? QStringLiteral("Interim") : QStringLiteral("Budget");
}

// When the values read (one per element, empty when none was read) count as
// missing.
enum class Missing {
    // The first value is empty after trimming.
    TrimmedEmpty,
    // The first value is empty or exactly "0".
    EmptyOrZero,
    // The certification option is empty, or the adoption cycle is neither S
    // nor D (upper-cased).
    NoCertification,
    // The first value is an amount equal to 0 (empty counts as 0; a text
    // that is no amount ends the check).
    ZeroAmount,
    // The leading number of the first value is below 0.
    Negative,
};

using Text = std::function<QString(const Context&)>;

// One row of the table: identifiers, severity, the texts built from the context, the elements
// read, and the rule that decides what counts as missing.
struct Presence
{
    const char* TRCID;
    // The identifier in the interim periods, when it differs.
    const char* interimTRCID;
    const char* severity;
    Text requirement;
    Text message;
    // The element codes are read in order, and IsMissing looks at the first value and, for
    // certification, the second.
    std::function<QStringList(const Context&)> elements;
    Missing missing;
};

// The lambda captures the pointer, so it takes texts that outlive the check, such as the literals
// and constants here.
Text Fixed(const char* text)
{
    return [text](const Context&) { return QString::fromLatin1(text); };
}

std::function<QStringList(const Context&)> Element(const char* code)
{
    return [code](const Context&) { return QStringList{QString::fromLatin1(code)}; };
}

// For example, "01I" gives "01I.DATETIME.LAST.SAVED".
QString Stamp(const QString& form)
{
    return form + QStringLiteral(".DATETIME.LAST.SAVED");
}

const Presence Fund01{
    "FUND01-PROVIDE",
    nullptr,
    "F",
    Fixed("Fund 01 GL data must be provided and Form 01 (Form 01I) opened and saved."),
    Fixed("Fund 01 GL data has not been provided and Form 01 (Form 01I) opened and saved."),
    [](const Context& c) {
        return QStringList{Stamp(Interim(c) ? QStringLiteral("01I") : QStringLiteral("01"))};
    },
    Missing::TrimmedEmpty,
};

const Presence RevenueLimit{
    "RL-SUPP-PROVIDE",
    nullptr,
    "F",
    Fixed(" Revenue Limit Supplemental Data must be provided."),
    Fixed("Revenue Limit Supplemental Data has not been provided."),
    [](const Context& c) {
        // An LEA type other than "D" or "C" reads no element; the first value is then empty, and
        // EmptyOrZero counts it as missing.
        if (c.leaType == u"D")
            return QStringList{QStringLiteral("RL.TOTAL")};
        if (c.leaType == u"C")
            return QStringList{QStringLiteral("RL.OTHER.CSSF.TOTAL")};
        return QStringList();
    },
    Missing::EmptyOrZero,
};

const Presence UnauditedCertification{
    "UNAUDIT-CERT-PROVIDE",
    nullptr,
    "F",
    Fixed(" Unaudited Actual Certification Data must be provided."),
    Fixed("Unaudited Actual Certification Data has not been provided. Please complete Form CA, "
          "including the Selection of Budget Adoption Cycle section."),
    [](const Context&) {
        // The certification option comes first and the adoption cycle second, which is the order
        // IsMissing reads them.
        return QStringList{QStringLiteral("CA.CERT.OPTION.1"), QStringLiteral("CA.ADOPTION.CYCLE")};
    },
    Missing::NoCertification,
};

const Presence BudgetCertification{
    "BUDGET-CERT-PROVIDE",
    "INTERIM-CERT-PROVIDE",
    "F",
    [](const Context& c) {
        return QLatin1Char(' ') + CertificationWord(c) +
               QStringLiteral(" Certification must be provided.");
    },
    [](const Context& c) {
        return CertificationWord(c) + QStringLiteral(" Certification has not been provided.");
    },
    [](const Context& c) {
        return QStringList{Interim(c) ? QStringLiteral("CI.PREPAREDBY")
                                      : QStringLiteral("CB.CONTACT.1")};
    },
    Missing::EmptyOrZero,
};

const Presence Attendance{
    "A-PROVIDE",
    nullptr,
    "F",
    Fixed(" Average Daily Attendance data must be provided."),
    Fixed("Average Daily Attendance data has not been provided."),
    [](const Context& c) {
        // Periods outside these two lists, I4 among them, read no element; ZeroAmount treats the
        // empty value as "0" and reports the data as missing.
        if (c.period == u"A" || c.period == u"BS1" || c.period == u"BD1" || c.period == u"BD2")
            return QStringList{c.leaType == u"C" ? QStringLiteral("A.EL.HS.TOTAL.RL")
                                                 : QStringLiteral("A.K12.TOTAL.RL")};
        if (c.period == u"I1" || c.period == u"I2" || c.period == u"I3")
            return QStringList{QStringLiteral("AI.K12.TOTAL.IO")};
        return QStringList();
    },
    Missing::ZeroAmount,
};

const Presence HealthWelfare{
    "HW-PROVIDE",
    nullptr,
    "F",
    Fixed(" Health and Welfare/Workers' Compensation Certification must be provided."),
    Fixed(" Health and Welfare/Workers Compensation Certification has not been provided."),
    Element("CC.HW.CONTACT"),
    Missing::EmptyOrZero,
};

const Presence IndirectCostRate{
    "ICR-PROVIDE",
    nullptr,
    "F",
    Fixed("Indirect Cost Rate Worksheet data must be provided."),
    Fixed("Indirect Cost Rate Worksheet data has not been provided."),
    Element("ICR.DATETIME.LAST.SAVED"),
    Missing::TrimmedEmpty,
};

// Used as both the requirement and the message.
const char* const CashflowText =
    "A Cashflow Worksheet must be provided with your Interim reports. (Note: LEAs may use a "
    "cashflow worksheet other than Form CASH, as long as it provides a monthly cashflow "
    "projected through the end of the fiscal year.)";

const Presence Cashflow{
    "CASHFLOW-PROVIDE",
    nullptr,
    "W",
    Fixed(CashflowText),
    Fixed(CashflowText),
    Element("CASH.DATETIME.LAST.SAVED"),
    Missing::TrimmedEmpty,
};

// For example, in period "A" the text reads "...provided with your Actuals. (Note: ...".
QString MultiyearText(const Context& c)
{
    return QStringLiteral("A Multiyear Projection Worksheet must be provided with your ") +
           PeriodWord(c) +
           QStringLiteral(". (Note: LEAs may use a multiyear projection worksheet other than "
                          "Form MYP, with approval of their reviewing agency, as long as it "
                          "provides current and at least two subsequent fiscal years, and "
                          "separately projects unrestricted resources, restricted resources and "
                          "combined total resources.)");
}

const Presence Multiyear{
    "MYP-PROVIDE",
    nullptr,
    "W",
    MultiyearText,
    MultiyearText,
    [](const Context& c) { return QStringList{Stamp(QStringLiteral("MYP") + FormSuffix(c))}; },
    Missing::TrimmedEmpty,
};

const char* const RateRequestText =
    "JPAs must indicate on the Unaudited Actual Certification (Form CA) whether or not they "
    "are requesting a state approved indirect cost rate.";

const Presence RateRequest{
    "ICRATE-REQST-PRVDED",
    nullptr,
    "F",
    Fixed(RateRequestText),
    Fixed(RateRequestText),
    Element("CA.JPA.ICRATE.REQUEST"),
    Missing::TrimmedEmpty,
};

const Presence NegativeRate{
    "IC-NEGATIVE",
    nullptr,
    "W",
    Fixed("The indirect cost rate after the carry forward adjustment (ICR Part III, Item D) "
          "should not be negative."),
    Fixed("Your indirect cost rate after the carry forward adjustment (ICR Part III, Item D) is "
          "negative. A negative rate occurs when there is an over-recovery amount in the fixed "
          "with carry-forward calculation that exceeds the actual indirect costs for the "
          "reporting year. Please verify the accuracy of the data reported, and provide a "
          "written narrative explaining what material organizational changes have occurred "
          "that may have contributed to the change in costs."),
    Element("ICR.ICR"),
    Missing::Negative,
};

// Decides missing from the values read, one per element, in element order.
bool IsMissing(Missing rule, const QStringList& values)
{
    // value(0) returns an empty string when no element was read.
    const QString first = values.value(0);
    switch (rule) {
    case Missing::TrimmedEmpty:
        return first.trimmed().isEmpty();
    case Missing::EmptyOrZero:
        return first.isEmpty() || first == u"0";
    case Missing::NoCertification: {
        const QString cycle = values.value(1).toUpper();
        // For example, a cycle of "s" becomes "S" and is not missing, while "X" or an empty cycle
        // is missing whatever the option holds.
        return first.toUpper().isEmpty() || (cycle != u"S" && cycle != u"D");
    }
    case Missing::ZeroAmount:
        // An empty value becomes "0" before conversion, so only a non-empty text can fail to
        // convert.
        return AmountOf(first.isEmpty() ? QStringLiteral("0") : first) == Currency();
    case Missing::Negative:
        return AmountOf(first) < Currency();
    }
    // Reached only for a value outside the enum, which counts as missing.
    return true;
}

// Builds the context, begins the check with no headings or tab stops, reads the elements, and
// reports an exception or a pass before ending the check.
void RunPresence(ReviewEngine& engine, const Presence& check)
{
    const Context context{engine.app().CurrentPeriod, engine.state().TRCLEAType};
    // The interim identifier is used only when one is set and the period starts with "I"; for
    // example, the budget certification in I1 logs as INTERIM-CERT-PROVIDE.
    const char* TRCID = check.interimTRCID && Interim(context) ? check.interimTRCID : check.TRCID;
    BeginCheck(engine, {QString::fromLatin1(TRCID),
                        check.requirement(context),
                        QString::fromLatin1(check.severity),
                        check.message(context),
                        {},
                        {},
                        {}});
    const QStringList elements = check.elements(context);
    QStringList values;
    for (const QString& element : elements)
        values << UserElement(engine, element);
    // Starts as true, so missing is assumed unless the rule says otherwise.
    bool missing = true;
    try {
        missing = IsMissing(check.missing, values);
    } catch (const UnreadableNumber& error) {
        // The rethrown error names the first element, which is the only one whose value is
        // converted to an amount.
        throw error.of(elements.value(0));
    }
    if (missing)
        ReportException(engine, QString());
    else
        ReportPass(engine);
    // Not reached when the conversion error is rethrown, so such a check gets no EndCheck here.
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace

void TRC_Fund01Provided(ReviewEngine& engine)
{
    RunPresence(engine, Fund01);
}

void TRC_RevenueLimitSuppProvided(ReviewEngine& engine)
{
    RunPresence(engine, RevenueLimit);
}

// Needs both the certification option and an adoption cycle of S or D.
void TRC_UnauditedActualCertificated(ReviewEngine& engine)
{
    RunPresence(engine, UnauditedCertification);
}

void TRC_BudgetCertificated(ReviewEngine& engine)
{
    RunPresence(engine, BudgetCertification);
}

void TRC_ADAProvided(ReviewEngine& engine)
{
    // The element read depends on the period and on whether the LEA type is "C".
    RunPresence(engine, Attendance);
}

void TRC_HealthWelfareProvided(ReviewEngine& engine)
{
    RunPresence(engine, HealthWelfare);
}

void TRC_ICR_PROVIDE(ReviewEngine& engine)
{
    RunPresence(engine, IndirectCostRate);
}

void TRC_CASHFLOW_PROVIDE(ReviewEngine& engine)
{
    RunPresence(engine, Cashflow);
}

void TRC_MYP_PROVIDE(ReviewEngine& engine)
{
    RunPresence(engine, Multiyear);
}

void TRC_ICRATE_REQST_PRVDED(ReviewEngine& engine)
{
    RunPresence(engine, RateRequest);
}

void TRC_IC_Negative(ReviewEngine& engine)
{
    // Warns when the leading number of ICR.ICR is below zero.
    RunPresence(engine, NegativeRate);
}

} // namespace wexo::review
