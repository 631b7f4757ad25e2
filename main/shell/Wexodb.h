#pragma once

#include "util/WexodBU.h"

namespace wexo::shell {

class AppState;

// The main program's database object: the library's WexodBU member for
// member, with the context taken from the program's shared state instead of
// WexoVars. It owns the process's connection: made (unopened) on
// construction, opened by Connect, and closed when the object is released,
// for every WexodBU that was handed the same connection.
class Wexodb : public WexodBU
{
public:
    explicit Wexodb(const AppState& state);
    ~Wexodb() override;

    // KeyString with the table alias (its dot included, as "U1.") put before
    // every column name, for statements that join a table with itself. A
    // value naming its own column stays a raw condition without the alias,
    // under the same grammar as KeyString's.
    QString KeyStringB(const QString& SQLstring, const CriteriaValue& FY,
                       const CriteriaValue& ColCode, const CriteriaValue& LEA = {},
                       const CriteriaValue& Period = {}, const QString& strTabAlias = QString());

    // With the FORM fiscal-year column, only the release budget year's form,
    // whatever the current years are.
    QString GetForm(const CriteriaValue& Form, const ColumnRef& Column = "Description") override;

protected:
    QString ContextLEA() override;
    QString ContextPeriod() override;
    QString ContextOwner() override;
    bool ContextFiscalYearExists() override;
    // A result with rows is walked to its end and back, so that its record
    // count is known to callers that test it before they walk it.
    void AfterOpen(db::Recordset& recordset) override;

private:
    const AppState& m_state;
};

} // namespace wexo::shell
