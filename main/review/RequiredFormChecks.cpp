// Checks over the form catalogue: required forms saved, and saved after the
// forms whose data they use.
#include "RequiredFormChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "util/DateTimeText.h"

namespace wexo::review {

using namespace CheckSupport;

namespace {

const QString FormHeadingTab = QStringLiteral("FORM") + TAB;
const QList<int> FormTabs{1440, 5000};

// The FORM column that says whether a form is required in the period.
QString RequirementColumn(const QString& period)
{
    if (period == u"BS1" || period == u"BD1" || period == u"BD2")
        return QStringLiteral("REQBUDGET");
    if (period == u"A")
        return QStringLiteral("REQACTUALS");
    if (period == u"I1" || period == u"I2" || period == u"I3")
        return QStringLiteral("REQINTERIM");
    return QString();
}

// The FORM column that names the LEA type's template; empty for a form the
// type is not offered.
QString TemplateColumn(const QString& leaType)
{
    if (leaType == u"C")
        return QStringLiteral("COUNTYFILE");
    if (leaType == u"D")
        return QStringLiteral("DISTRICTFILE");
    if (leaType == u"J")
        return QStringLiteral("JPAFILE");
    return QString();
}

// The two catalogue columns of the data set under review. A period or LEA
// type the catalogue does not know ends the check.
struct CatalogueColumns
{
    QString requirement;
    QString file;
};

CatalogueColumns ColumnsOf(ReviewEngine& engine)
{
    const QString& period = engine.app().CurrentPeriod;
    const QString& leaType = engine.state().TRCLEAType;
    const CatalogueColumns columns{RequirementColumn(period), TemplateColumn(leaType)};
    if (columns.requirement.isEmpty())
        throw RuntimeError(5, QStringLiteral("No form is required in period \"%1\".").arg(period));
    if (columns.file.isEmpty())
        throw RuntimeError(5,
                           QStringLiteral("No form is offered to LEA type \"%1\".").arg(leaType));
    return columns;
}

QString Stamp(const QString& form)
{
    return form + QStringLiteral(".DATETIME.LAST.SAVED");
}

bool IsInterim(const QString& period)
{
    return period == u"I1" || period == u"I2" || period == u"I3";
}

// The order of a stamp that is no date: its year (characters 7 to 10), its
// month and day with their slashes (the first 6), AM or PM (the last 2), then
// the time between them, so that the writer's own form sorts by time. A
// stamp of fewer than 12 characters has no such parts and cannot be ordered.
QString SortingKey(const QString& form, const QString& stamp)
{
    if (stamp.size() < 12)
        throw RuntimeError(5, QStringLiteral("The date and time form %1 was last saved, \"%2\", "
                                             "is no date and too short to be ordered")
                                  .arg(form, stamp));
    return stamp.mid(6, 4) + stamp.left(6) + stamp.right(2) + stamp.mid(10, stamp.size() - 12);
}

// Whether a form was saved before the form it depends on. Stamps that are
// dates are compared as such, whoever wrote them; otherwise their sorting
// keys decide.
bool SavedBefore(const QString& form, const QString& saved, const QString& dependentOn,
                 const QString& dependentSaved)
{
    const QDateTime savedAt = DateTimeText::parseWritten(saved);
    const QDateTime dependentSavedAt = DateTimeText::parseWritten(dependentSaved);
    if (savedAt.isValid() && dependentSavedAt.isValid())
        return savedAt < dependentSavedAt;
    return SortingKey(form, saved) < SortingKey(dependentOn, dependentSaved);
}

} // namespace

void TRC_CriteriaStandardsProvided(ReviewEngine& engine)
{
    const ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    BeginCheck(
        engine,
        {QStringLiteral("CS-PROVIDE"),
         QStringLiteral("Criteria and Standards data has been provided for all applicable funds."),
         QStringLiteral("F"),
         QStringLiteral("Criteria and Standards data has not been provided for the "
                        "following applicable forms."),
         {},
         FormHeadingTab + QStringLiteral("DESCRIPTION"),
         FormTabs});
    const CatalogueColumns c = ColumnsOf(engine);
    const QString required = QStringLiteral("F1.") + c.requirement;
    QString sql = QStringLiteral("SELECT F1.FORM AS FORM, F1.DESCRIPTION AS DESCRIPTION, ") +
                  required + QStringLiteral(" FROM ") + app.DBOwner +
                  QStringLiteral("FORM F1 WHERE F1.FORMTYPE = 'C' AND F1.") + c.file +
                  QStringLiteral(" <> ''");
    QVariantList params;
    if (app.blnFiscalYearExists) {
        sql += QStringLiteral(" AND F1.FISCALYEAR = ?");
        params << ReviewEngine::YearValue(shell::AppState::CatalogueFY);
    }
    // A form of a fund ("RD") is required when the data set has ledger rows
    // of the fund its code begins with.
    sql += QStringLiteral(" AND (") + required + QStringLiteral(" = 'R' OR (") + required +
           QStringLiteral(" = 'RD' AND SUBSTR(F1.FORM, 1, 2) IN (SELECT DISTINCT FUNDCODE FROM ") +
           app.DBOwner +
           QStringLiteral("USERGL WHERE LEAID = ? AND PERIOD = ? AND COLCODE = ? AND "
                          "FISCALYEAR = ?))) ORDER BY F1.FORM");
    params << s.TRCLEAID << app.CurrentPeriod << s.TRCColCode
           << ReviewEngine::YearValue(s.TRCFiscalYear);

    const auto forms = engine.OpenQuery(sql, params);
    QString missing;
    for (; !forms->Eof(); forms->MoveNext()) {
        const QString form = forms->Value(QStringLiteral("FORM")).toString();
        if (UserElement(engine, Stamp(form)).isEmpty())
            missing += form + TAB + forms->Value(QStringLiteral("DESCRIPTION")).toString() + CRLF;
    }
    if (missing.isEmpty())
        ReportPass(engine);
    else
        ReportException(engine, missing);
    engine.TRCManager(ReviewEngine::EndCheck);
}

void TRC_CHK_DEPENDENCY(ReviewEngine& engine)
{
    ReviewState& s = engine.state();
    const shell::AppState& app = engine.app();
    QString message = QStringLiteral("Data has been changed that may affect other forms. To "
                                     "ensure their accuracy, the form(s) in the left column "
                                     "must be opened and saved");
    if (IsInterim(app.CurrentPeriod))
        message += QLatin1Char('.');
    else
        message += QStringLiteral(" before an Official export can occur. (Note: If applicable, "
                                  "open Form PCRAF before Form PCR and open Form CA last.)");
    BeginCheck(engine, {QStringLiteral("CHK-DEPENDENCY"),
                        QStringLiteral("If data has changed that affects other forms, the "
                                       "affected forms must be opened and saved."),
                        QStringLiteral("F"),
                        message,
                        {},
                        FormHeadingTab + QStringLiteral("DEPENDENT ON FORM"),
                        FormTabs});
    const CatalogueColumns c = ColumnsOf(engine);
    const QString required = QStringLiteral("F1.") + c.requirement;
    // Forms of every type take part.
    QString sql = QStringLiteral("SELECT F1.FORM AS FORM, F1.DESCRIPTION AS DESCRIPTION, "
                                 "FD.DEPENDENTONFORM AS DEPENDENT_ON_FORM, ") +
                  required + QStringLiteral(" FROM ") + app.DBOwner +
                  QStringLiteral("FORMDEPENDENCY FD, ") + app.DBOwner +
                  QStringLiteral("FORM F1 WHERE FD.FORM = F1.FORM AND FD.PERIOD = ? AND "
                                 "FD.COLCODE = ?");
    QVariantList params{app.CurrentPeriod, s.TRCColCode};
    if (app.blnFiscalYearExists) {
        sql += QStringLiteral(" AND F1.FISCALYEAR = ? AND FD.FISCALYEAR = ?");
        params << ReviewEngine::YearValue(shell::AppState::CatalogueFY)
               << ReviewEngine::YearValue(shell::AppState::CatalogueFY);
    }
    sql += QStringLiteral(" AND F1.") + c.file + QStringLiteral(" <> '' AND (") + required +
           QStringLiteral(" = 'R' OR ") + required +
           QStringLiteral(" = 'RD') ORDER BY F1.FORM, FD.DEPENDENTONFORM");

    const auto pairs = engine.OpenQuery(sql, params);
    for (; !pairs->Eof(); pairs->MoveNext()) {
        const QString form = pairs->Value(QStringLiteral("FORM")).toString().trimmed();
        const QString dependentOn = pairs->Value(QStringLiteral("DEPENDENT_ON_FORM")).toString();
        const QString saved = UserElement(engine, Stamp(form));
        const QString dependentSaved = UserElement(engine, Stamp(dependentOn.trimmed()));
        // A form never saved, or depending on one never saved, is in order.
        if (saved.isEmpty() || dependentSaved.isEmpty() ||
            !SavedBefore(form, saved, dependentOn.trimmed(), dependentSaved))
            continue;
        TRCArgs key;
        key.Parm1 = form;
        key.Parm1Description = QStringLiteral("Form");
        ReportException(engine, form + TAB + dependentOn, key);
    }
    if (s.DetailLine.isEmpty())
        ReportPass(engine);
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace wexo::review
