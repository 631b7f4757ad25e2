#pragma once

#include <QString>

namespace wexo::shell {

// The main program's shared state: what every window of the program reads.
// Each member is named after the WexoVars property that start-up copies it
// into, so the two stay easy to match; the libraries read only WexoVars.
class AppState
{
public:
    // Release constants of this build.
    static inline const QString ReleaseBudgetFY = QStringLiteral("2003");
    static inline const QString ReleaseActualsFY = QStringLiteral("2002");
    static inline const QString DBVersion = QStringLiteral("2002_1");
    static inline const QString RegAppName = QStringLiteral("WEXOSUITE");
    // The fiscal year of the catalogue rows (FORM, FORMDEPENDENCY, TRC) that
    // this build reads where those tables keep a year. Every catalogue query
    // uses it, whatever year the data under review belongs to, so that a data
    // set of another year meets the same forms and checks.
    static inline const QString CatalogueFY = ReleaseBudgetFY;

    // Title and version of the running program ("major.minor.revision").
    static QString programTitle();
    static QString programVersion();

    QString BudgetFY = ReleaseBudgetFY;
    QString ActualsFY = ReleaseActualsFY;
    QString InterimFY;
    QString AppTitle = programTitle();
    QString AppVersion = programVersion();
    QString CurrentConnectString;
    QString CurrentWorkbookPath;
    QString CurrentLEA = QStringLiteral("00000");
    QString CurrentLEAName;
    QString CurrentLEAType;
    QString CurrentDistrictType;
    QString CurrentCounty;
    QString CurrentCountyName;
    QString CurrentPeriod;
    QString CurrentActualsColCode;
    QString CurrentAdoptionType;
    bool CurrentNoActuals = false;
    bool DebugMode = false;
    QString PrevInterimPeriod;
    QString BudgetPeriodUsed;
    QString LEATypeNameAbbrCAPS;
    QString LEATypeNameHeader;
    QString CurrentUser;
    QString DBOwner;
    bool blnFiscalYearExists = false;
    // Windows of the program that are loaded, hidden ones included; the main
    // window counts 1 once it has loaded.
    int OpenWindowCount = 0;

    // The fiscal year that names the current period in captions and headings:
    // the budget year in the budget periods, the actuals year in "A" and the
    // interim year otherwise.
    QString periodFiscalYear() const;
};

} // namespace wexo::shell
