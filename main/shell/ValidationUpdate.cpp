/*
 * Runs the validation-table update from the main window's menu. mUpdateValidation_Click gets a
 * folder through chooseFolder and refuses one whose update file list is empty. It then builds a
 * request from the shared state's connection string, owner and budget year, and passes it to the
 * injected updater while MenusDisabled keeps the top menus off. A thrown error is shown, and tell
 * reports the result unless the library already did.
 */
#include "ValidationUpdate.h"

#include "AppState.h"
#include "DirBrowse.h"
#include "WexoMDI.h"
#include "platform/ui/DialogService.h"
#include "update/UpdateDB.h"
#include "update/UpdateFiles.h"
#include "util/WexoUtilities.h"

#include <QCoreApplication>
#include <QDir>

namespace wexo::shell {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The top-level menus stay disabled while it lives.
class MenusDisabled
{
public:
    explicit MenusDisabled(WexoMDI& window) : m_window(window) { m_window.EnableTopMenus(false); }
    // Runs when mUpdateValidation_Click leaves its scope, so the menus come back after the
    // updater's result or its caught error alike.
    ~MenusDisabled() { m_window.EnableTopMenus(true); }
    MenusDisabled(const MenusDisabled&) = delete;
    MenusDisabled& operator=(const MenusDisabled&) = delete;

private:
    WexoMDI& m_window;
};

} // namespace

ValidationUpdate::ValidationUpdate(WexoMDI& window, const AppState& state, Updater updater)
    : m_window(window), m_state(state), m_updater(std::move(updater))
{}

QString ValidationUpdate::DefaultFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/UPDATE");
}

QString ValidationUpdate::DataSourceArgument(const QString& connectString, const QString& owner)
{
    // Example: a field "DSN=Budget" at index 2 and owner "dbo." give "Budget;dbo."; a string with
    // fewer fields gives just ";" followed by the owner.
    const QString field = WexoUtilities::GetAllTokens(connectString, QStringLiteral(";")).value(2);
    const qsizetype equals = field.indexOf(u'=');
    // Only the first '=' splits, so "DSN=a=b" gives "a=b"; a field with no '=' is used whole.
    return (equals < 0 ? field : field.mid(equals + 1)) + u';' + owner;
}

ValidationUpdateOutcome ValidationUpdate::BeginUpdate(const ValidationUpdateRequest& request)
{
    // A new UpdateDB is made on each call; the login goes in before BeginUpdate, and OutcomeTold
    // is read afterwards to say whether the library already showed the result.
    update::UpdateDB update;
    update.setLogin(request.user, request.password);
    const int result =
        update.BeginUpdate(request.PathIn, request.DataSourceIn, request.FiscalYearIn);
    return {result, update.OutcomeTold()};
}

void ValidationUpdate::mUpdateValidation_Click()
{
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    // Checked before the menus are disabled, so a refused folder leaves them untouched.
    if (update::UpdateFiles::List(folder).isEmpty()) {
        DialogService::instance().message(
            QStringLiteral("Sorry..."),
            QStringLiteral("The directory ") + CrLf + folder + CrLf +
                QStringLiteral(" does not contain any .TXT files for the update."),
            Buttons::Ok, Icon::None, &m_window);
        return;
    }

    ValidationUpdateRequest request;
    request.PathIn = folder;
    request.DataSourceIn = DataSourceArgument(m_state.CurrentConnectString, m_state.DBOwner);
    request.FiscalYearIn = m_state.BudgetFY;
    request.user =
        WexoUtilities::GetAllTokens(m_state.CurrentConnectString, QStringLiteral(";")).value(3);
    request.password =
        WexoUtilities::LoginPassword(AppState::RegAppName, m_state.CurrentConnectString);

    // Nothing else may start while the library yields to the message loop.
    const MenusDisabled menus(m_window);
    ValidationUpdateOutcome outcome;
    try {
        outcome = m_updater(request);
    } catch (const std::exception& error) {
        DialogService::instance().message(m_state.AppTitle,
                                          QStringLiteral("The validation table update failed: ") +
                                              QString::fromLocal8Bit(error.what()),
                                          Buttons::Ok, Icon::Critical, &m_window);
    }
    // The library's box over its log said it already: one box says what
    // the update did.
    if (!outcome.told)
        tell(outcome.result != 0 ? update::UpdateDB::NotUpdated : update::UpdateDB::Updated);
}

QString ValidationUpdate::chooseFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const Answer answer = DialogService::instance().message(
        QStringLiteral("Confirm..."),
        QStringLiteral("Is this the Directory ALL the latest combination and description files "
                       "are in? ") +
            CrLf + CrLf + DefaultFolder() + QStringLiteral(" ") + CrLf +
            QStringLiteral("If not, select a new path by clicking No."),
        Buttons::YesNoCancel, Icon::None, &m_window);
    if (answer == Answer::Yes)
        return DefaultFolder();
    // Any answer other than Yes or No returns empty text, which mUpdateValidation_Click takes as
    // giving up.
    if (answer != Answer::No)
        return QString();
    DirBrowse picker(&m_window);
    // Cleared first so cancelled() reflects only this browse, which starts in the program's
    // folder.
    picker.setCancelled(false);
    picker.setWindowTitle(QStringLiteral("Update Path..."));
    const QString chosen = picker.GetPath(programFolder);
    return picker.cancelled() ? QString() : chosen;
}

void ValidationUpdate::tell(const QString& text) const
{
    // tell's boxes carry the program's title and sit over the main window.
    DialogService::instance().message(m_state.AppTitle, text, Buttons::Ok, Icon::None, &m_window);
}

} // namespace wexo::shell
