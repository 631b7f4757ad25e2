/*
 * Holds the libraries' context as private fields behind getter and setter pairs: each getter
 * returns its field by value and each setter overwrites it, so no property depends on another. The
 * two Booleans exchanged as text keep a bool and convert at the boundary, through BooleanText when
 * read and BooleanFromTextOrThrow when written. blnFiscalYearExists is a plain bool with no
 * conversion. Fields start empty or false except the few that have fixed defaults in their
 * initializers, which hold until a setter replaces them.
 */
#pragma once

#include "BooleanText.h"

#include <QString>

namespace wexo {

// The shared state of the libraries: the current LEA, period, fiscal years,
// connection settings, owner prefix, user and flags. The libraries read their
// context only from here; the host copies its own values in at start-up and
// whenever the user changes them. Values are stored exactly as written (case,
// blanks and length included); nothing is validated.
//
// CurrentNoActuals and DebugMode are Booleans exchanged as text: writing takes
// True or False in any case, or a number (0 false, anything else true), and
// throws RuntimeError 13 "Type mismatch" for other text, keeping the value;
// reading gives "True" or "False".
class WexoVars
{
public:
    // ActualsFY and gActualsFY, like BudgetFY and gBudgetFY, are separate fields: setting one
    // leaves the other as it was, so a caller that reads the wrong one gets that field's default
    // or last written value.
    QString ActualsFY() const { return m_ActualsFY; }
    void setActualsFY(const QString& value) { m_ActualsFY = value; }
    QString AppTitle() const { return m_AppTitle; }
    void setAppTitle(const QString& value) { m_AppTitle = value; }
    QString AppVersion() const { return m_AppVersion; }
    void setAppVersion(const QString& value) { m_AppVersion = value; }
    QString BudgetFY() const { return m_BudgetFY; }
    void setBudgetFY(const QString& value) { m_BudgetFY = value; }
    QString DBVersion() const { return m_DBVersion; }
    void setDBVersion(const QString& value) { m_DBVersion = value; }
    QString RegAppName() const { return m_RegAppName; }
    void setRegAppName(const QString& value) { m_RegAppName = value; }
    QString BudgetPeriodUsed() const { return m_BudgetPeriodUsed; }
    void setBudgetPeriodUsed(const QString& value) { m_BudgetPeriodUsed = value; }
    QString CurrentConnectString() const { return m_CurrentConnectString; }
    void setCurrentConnectString(const QString& value) { m_CurrentConnectString = value; }
    QString CurrentLEA() const { return m_CurrentLEA; }
    void setCurrentLEA(const QString& value) { m_CurrentLEA = value; }
    QString CurrentLEAName() const { return m_CurrentLEAName; }
    void setCurrentLEAName(const QString& value) { m_CurrentLEAName = value; }
    QString CurrentLEAType() const { return m_CurrentLEAType; }
    void setCurrentLEAType(const QString& value) { m_CurrentLEAType = value; }
    QString CurrentWorkbookPath() const { return m_CurrentWorkbookPath; }
    void setCurrentWorkbookPath(const QString& value) { m_CurrentWorkbookPath = value; }
    QString CurrentCounty() const { return m_CurrentCounty; }
    void setCurrentCounty(const QString& value) { m_CurrentCounty = value; }
    QString CurrentCountyName() const { return m_CurrentCountyName; }
    void setCurrentCountyName(const QString& value) { m_CurrentCountyName = value; }
    QString CurrentDistrictType() const { return m_CurrentDistrictType; }
    void setCurrentDistrictType(const QString& value) { m_CurrentDistrictType = value; }
    QString CurrentPeriod() const { return m_CurrentPeriod; }
    void setCurrentPeriod(const QString& value) { m_CurrentPeriod = value; }
    QString CurrentActualsColCode() const { return m_CurrentActualsColCode; }
    void setCurrentActualsColCode(const QString& value) { m_CurrentActualsColCode = value; }
    QString CurrentAdoptionType() const { return m_CurrentAdoptionType; }
    void setCurrentAdoptionType(const QString& value) { m_CurrentAdoptionType = value; }
    // Reading never throws: the stored bool has only two states, so the text is always one of the
    // two forms BooleanText gives.
    QString CurrentNoActuals() const { return BooleanText(m_CurrentNoActuals); }
    void setCurrentNoActuals(const QString& value)
    {
        // The conversion runs before the assignment, so when it throws the field is never written;
        // writing "-1" stores true, since any number other than 0 counts as true.
        m_CurrentNoActuals = BooleanFromTextOrThrow(value);
    }
    QString DebugMode() const { return BooleanText(m_DebugMode); }
    // Same text rules as CurrentNoActuals but a separate field, so switching debug mode leaves
    // CurrentNoActuals untouched.
    void setDebugMode(const QString& value) { m_DebugMode = BooleanFromTextOrThrow(value); }
    QString InterimFY() const { return m_InterimFY; }
    void setInterimFY(const QString& value) { m_InterimFY = value; }
    QString LEATypeNameAbbrCAPS() const { return m_LEATypeNameAbbrCAPS; }
    void setLEATypeNameAbbrCAPS(const QString& value) { m_LEATypeNameAbbrCAPS = value; }
    QString PrevInterimPeriod() const { return m_PrevInterimPeriod; }
    void setPrevInterimPeriod(const QString& value) { m_PrevInterimPeriod = value; }
    QString LEATypeNameHeader() const { return m_LEATypeNameHeader; }
    void setLEATypeNameHeader(const QString& value) { m_LEATypeNameHeader = value; }
    QString gBudgetFY() const { return m_gBudgetFY; }
    // The setter capitalizes the g (setGBudgetFY) while the getter keeps gBudgetFY; the same holds
    // for gActualsFY, and callers must use both spellings as they stand.
    void setGBudgetFY(const QString& value) { m_gBudgetFY = value; }
    QString gActualsFY() const { return m_gActualsFY; }
    void setGActualsFY(const QString& value) { m_gActualsFY = value; }
    QString CurrentUser() const { return m_CurrentUser; }
    void setCurrentUser(const QString& value) { m_CurrentUser = value; }
    // Unlike the two Booleans above, this one is read and written as a bool, so it takes no text
    // and never throws.
    bool blnFiscalYearExists() const { return m_blnFiscalYearExists; }
    void setBlnFiscalYearExists(bool value) { m_blnFiscalYearExists = value; }
    QString VarsVersion() const { return m_VarsVersion; }
    void setVarsVersion(const QString& value) { m_VarsVersion = value; }
    QString CommandLine() const { return m_CommandLine; }
    void setCommandLine(const QString& value) { m_CommandLine = value; }
    QString DBOwner() const { return m_DBOwner; }
    void setDBOwner(const QString& value) { m_DBOwner = value; }

private:
    QString m_ActualsFY;
    QString m_AppTitle;
    QString m_AppVersion;
    QString m_BudgetFY;
    // Not empty at start: readers of DBVersion and RegAppName get these texts until the host
    // writes its own.
    QString m_DBVersion = QStringLiteral("2002_1");
    QString m_RegAppName = QStringLiteral("WEXOSUITE");
    QString m_BudgetPeriodUsed;
    QString m_CurrentConnectString;
    QString m_CurrentLEA;
    QString m_CurrentLEAName;
    QString m_CurrentLEAType;
    QString m_CurrentWorkbookPath;
    QString m_CurrentCounty;
    QString m_CurrentCountyName;
    QString m_CurrentDistrictType;
    QString m_CurrentPeriod;
    QString m_CurrentActualsColCode;
    QString m_CurrentAdoptionType;
    // Both start false, so reading either before any write gives "False".
    bool m_CurrentNoActuals = false;
    bool m_DebugMode = false;
    QString m_InterimFY;
    QString m_LEATypeNameAbbrCAPS;
    QString m_PrevInterimPeriod;
    QString m_LEATypeNameHeader;
    // The g fiscal years start with fixed texts, while ActualsFY and BudgetFY start empty.
    QString m_gBudgetFY = QStringLiteral("2003");
    QString m_gActualsFY = QStringLiteral("2002");
    QString m_CurrentUser;
    bool m_blnFiscalYearExists = false;
    // Starts with a fixed text and, like every field here, changes only through its setter.
    QString m_VarsVersion = QStringLiteral("1.17");
    QString m_CommandLine;
    QString m_DBOwner;
};

} // namespace wexo
