#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace wexo::shell {

class AppState;
class WexoMDI;

// What the main window hands the validation-table update: the folder of the
// update files, the data source name with ";" and the owner prefix, the
// budget fiscal year, and the program's own login for the library's
// connection.
struct ValidationUpdateRequest
{
    QString PathIn;
    QString DataSourceIn;
    QString FiscalYearIn;
    QString user;
    QString password;
};

// How an update ended: 0 when the table was rebuilt and committed, and
// whether the update library's own box said what became of the table.
struct ValidationUpdateOutcome
{
    int result = -1;
    bool told = false;
};

// File > Update Validation: the main window's side of the rebuild of
// VALIDATION. It asks whether the default folder (UPDATE beside the
// program) holds the latest files or lets the user pick another, refuses a
// folder without ".TXT" files (without regard to case), disables the main
// window's top-level menus while the update library runs, and tells the
// outcome where the library's box did not. The menus come back on every
// path, a failure of the library's call included.
class ValidationUpdate
{
public:
    // Runs one update.
    using Updater = std::function<ValidationUpdateOutcome(const ValidationUpdateRequest&)>;

    // The library's update unless another is given (tests).
    ValidationUpdate(WexoMDI& window, const AppState& state, Updater updater = BeginUpdate);

    // The menu entry's handler, once the main window has made sure no other
    // window is loaded.
    void mUpdateValidation_Click();

    // A new UpdateDB of the update library, given the login, runs the
    // update.
    static ValidationUpdateOutcome BeginUpdate(const ValidationUpdateRequest& request);
    // The data source name of a connection string (field 3, after its first
    // "=", or the whole field without one), ";" and the owner prefix.
    static QString DataSourceArgument(const QString& connectString, const QString& owner);
    // The default update folder: UPDATE in the program's folder.
    static QString DefaultFolder();

private:
    // The folder the user confirms or picks; empty when the user cancelled.
    QString chooseFolder();
    void tell(const QString& text) const;

    WexoMDI& m_window;
    const AppState& m_state;
    Updater m_updater;
};

} // namespace wexo::shell
