/*
 * Edits working copies of the period, fiscal year, actuals column code, adoption type, connection
 * string, template folder, user and LEA, and writes them into the shared AppState and WexoVars
 * only when Close passes every check. The constructor wires the radio-button groups and buttons,
 * then loads the working copies from the state and fills the LEA list from the database when a
 * connection is open. Saving runs in a fixed order: warnings first, then the checks, then apply
 * with a rollback of both state objects on any std::exception, and finally the settings store.
 * done() stops any close that would leave the program without an LEA.
 */
#include "WexoPref.h"

#include "AppState.h"
#include "DirBrowse.h"
#include "LockService.h"
#include "MainLEA.h"
#include "MainSettings.h"
#include "Module1.h"
#include "Progress.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/CallByName.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoPref.h"
#include "util/BooleanText.h"
#include "util/CodeTables.h"
#include "util/ConnectionFields.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QButtonGroup>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScreen>
#include <optional>

namespace wexo::shell {

using ui::Answer;
using ui::Buttons;
using ui::CallByName;
using ui::DialogService;
using ui::Icon;

namespace {

// Title of every message raised while saving, including the settings-store warning.
const QString SavingPreferences = QStringLiteral("Saving Preferences...");
const QString LineBreak = QStringLiteral("\r\n");
// Shown by changeODBC when ConnectionFields::IsWhole refuses the typed string.
const QString UnsplitConnectString = QStringLiteral(
    "The connection string must hold six fields separated by \";\": the provider, the security "
    "setting, Data Source= and the data source's name, the user, the password and the owner "
    "prefix, as in Provider=MSDASQL.1;Persist Security Info=False;Data "
    "Source=WEXOSUITE;USER;PASSWORD;WEXO. Without the owner prefix and its \";\" (five "
    "fields) the tables have no owner prefix. A password that holds \";\" or a double quote, or "
    "begins with \"{\", is written in braces, each \"}\" in it doubled: the password a;b}c is "
    "written {a;b}}c}.");
// The last fiscal year the dialog accepts: ten years after the release.
constexpr int YearsAhead = 10;

// An unknown period code finds no table entry and so belongs to no year kind: isBudgetPeriod and
// isInterimPeriod are both false for it.
bool isPeriodOf(const QString& period, CodeTables::PeriodYear year)
{
    const CodeTables::Period* entry = CodeTables::FindPeriod(period);
    return entry && entry->year == year;
}

bool isBudgetPeriod(const QString& period)
{
    return isPeriodOf(period, CodeTables::PeriodYear::Budget);
}

bool isInterimPeriod(const QString& period)
{
    return isPeriodOf(period, CodeTables::PeriodYear::Interim);
}

// The numeric value of a text as the year checks read it; none for text that
// is no number.
std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    // Spaces around the number are ignored; empty text fails the conversion and yields none.
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The following year's last two digits after a slash: 2003 gives "2004", then "04", so "/04", as
// in the caption's "2003/04".
QString nextYearSuffix(double year)
{
    return QLatin1Char('/') + QString::number(year + 1).right(2);
}

// Reads the dynamic "tag" property given to the button; empty text when the button has none.
QString tagOf(const QAbstractButton* button)
{
    return button->property("tag").toString();
}

// ReleaseBudgetFY read as an integer plus YearsAhead: a release budget year of 2004 gives "2014".
QString lastYear()
{
    return QString::number(AppState::ReleaseBudgetFY.toInt() + YearsAhead);
}

// Whether a stored folder holds a template: a workbook under the fixed name
// kind (*.VTS) or one of the workbook files the template engine reads.
// Names match letter case aside (QDir's name filters ignore case unless told
// otherwise).
bool holdsTemplates(const QString& storedFolder)
{
    // An empty stored folder counts as holding no templates, without touching the disk.
    if (storedFolder.isEmpty())
        return false;
    // The stored text goes through FolderPath before the folder is listed.
    QDir folder(WexoUtilities::FolderPath(storedFolder));
    folder.setNameFilters(
        {QStringLiteral("*.VTS"), QStringLiteral("*.xlsx"), QStringLiteral("*.ods")});
    folder.setFilter(QDir::Files);
    // A folder that does not exist counts as holding none.
    return folder.exists() && !folder.entryList().isEmpty();
}

// The password of a connection string's login; empty when it holds none.
QString passwordOf(const QString& connectString)
{
    // PasswordField counts from one, hence the minus one; value() gives empty text when the string
    // has too few fields.
    return ConnectionFields::Fields(connectString).value(ConnectionFields::PasswordField - 1);
}

// An answer that changes the value: empty text and Cancel change nothing.
std::optional<QString> newValue(std::optional<QString> answer)
{
    // A missing answer is Cancel; both it and empty text mean "keep what was there".
    if (!answer || answer->isEmpty())
        return std::nullopt;
    return answer;
}

QString currentValue(const QString& shown)
{
    return QStringLiteral("Current Value: ") + shown;
}

bool isUnset(const QString& lea)
{
    // "00000" means no LEA, exactly as empty text does.
    return lea.isEmpty() || lea == u"00000";
}

} // namespace

// Both button groups are parented to the dialog, so they go with it.
WexoPref::WexoPref(const WexoPrefContext& context, QWidget* parent)
    : QDialog(parent), ui(new Ui::WexoPref), m_context(context), m_periods(new QButtonGroup(this)),
      m_actuals(new QButtonGroup(this))
{
    ui->setupUi(this);
    // Data and tooltip are set by index right after each addTab, so the order of the two addTab
    // calls fixes indices 0 and 1, which selectTab relies on.
    ui->tbsOptions->addTab(QStringLiteral("LEA Preferences"));
    ui->tbsOptions->setTabData(0, QStringLiteral("LEA Preferences"));
    ui->tbsOptions->setTabToolTip(0, QStringLiteral("Setup for LEA"));
    ui->tbsOptions->addTab(QStringLiteral("System"));
    ui->tbsOptions->setTabData(1, QStringLiteral("System"));
    ui->tbsOptions->setTabToolTip(1, QStringLiteral("Set Other System Options"));
    // Hidden, yet still loaded from the state and written back by apply.
    ui->chkNoActuals->setVisible(false);

    // Button ids run from 1 to 7 so that a period's CodeTables index is also its button id, as
    // selectPeriod uses it.
    const QList<QRadioButton*> periods{ui->optPeriod_1, ui->optPeriod_2, ui->optPeriod_3,
                                       ui->optPeriod_4, ui->optPeriod_5, ui->optPeriod_6,
                                       ui->optPeriod_7};
    for (int i = 0; i < periods.size(); ++i)
        m_periods->addButton(periods[i], i + 1);
    m_actuals->addButton(ui->optActualsColCode_1, 1);
    m_actuals->addButton(ui->optActualsColCode_2, 2);

    connect(ui->tbsOptions, &QTabBar::currentChanged, this, &WexoPref::selectTab);
    // idClicked comes only from a user click; a programmatic check sends nothing, which is why
    // selectPeriod calls periodRule itself.
    connect(m_periods, &QButtonGroup::idClicked, this, &WexoPref::periodRule);
    // Picking an actuals type only records its tag; periodRule may override it on the next period
    // change.
    connect(m_actuals, &QButtonGroup::idClicked, this,
            [this](int id) { m_WorkActualsColCode = tagOf(m_actuals->button(id)); });
    // textChanged also fires on periodRule's setText, so the stored year and the "/yy" label
    // follow every change, typed or set.
    connect(ui->txtFY, &QLineEdit::textChanged, this, &WexoPref::fyChanged);
    // A chosen LEA reads from its county code on, however narrow the box.
    connect(ui->LEAList, &QComboBox::currentIndexChanged, this,
            [this] { ui->LEAList->lineEdit()->setCursorPosition(0); });
    connect(ui->cmdChangeCurrentUser, &QPushButton::clicked, this, &WexoPref::changeCurrentUser);
    connect(ui->cmdChangeODBC, &QPushButton::clicked, this, &WexoPref::changeODBC);
    connect(ui->cmdChangeWorkbookPath, &QPushButton::clicked, this, &WexoPref::changeWorkbookPath);
    // The dialog closes only when SavePreferences succeeds; a failed check leaves it open with its
    // values.
    connect(ui->cmdClose, &QPushButton::clicked, this, [this] {
        if (SavePreferences())
            accept();
    });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Load: Cancel stays off until the program has an LEA to go back to; a
    // first start proposes the unaudited actuals.
    ui->cmdCancel->setEnabled(false);
    // Must run before the LEA test below, which decides Cancel and the first-start period.
    LoadPreferences();
    if (!isUnset(m_context.state->CurrentLEA))
        ui->cmdCancel->setEnabled(true);
    else
        selectPeriod(CodeTables::FindPeriod(QStringLiteral("A"))->index);
    // Enables only the first page, because no currentChanged fires for an index already current.
    selectTab(0);
}

WexoPref::~WexoPref() = default;

// Each created dialog gets its own copy of the context; the objects it points to are shared.
WindowFactory::Creator WexoPref::Creator(const WexoPrefContext& context)
{
    return [context](QWidget* parent) { return new WexoPref(context, parent); };
}

// True only when no LEA was set and the dialog was shown for it.
bool WexoPref::ChooseLEAWhenNone(const AppState& state, const WindowFactory& windows)
{
    if (!isUnset(state.CurrentLEA))
        return false;
    ShowModal(windows);
    return true;
}

void WexoPref::ShowModal(const WindowFactory& windows, QWidget* parent)
{
    // The window is owned here and deleted once exec returns; a created window that is not a
    // QDialog is deleted without being shown.
    std::unique_ptr<QWidget> window(windows.create(WindowKind::WexoPref, parent));
    if (auto* dialog = qobject_cast<QDialog*>(window.get()))
        dialog->exec();
}

// ---- Load ------------------------------------------------------------------

void WexoPref::LoadPreferences()
{
    // The progress window shows with its Cancel button hidden while the values and the LEA list
    // load.
    const AppState& state = *m_context.state;
    Progress& progress = Module1::progress();
    CallByName::setMember(&progress, QStringLiteral("cmdCancel.Visible"), false);
    CallByName::setProperty(&progress, QStringLiteral("Caption"),
                            QStringLiteral("Loading Preferences..."));
    CallByName::setProperty(&progress, QStringLiteral("Label"), QString());
    progress.show();
    progress.Refresh();

    setConnectString(state.CurrentConnectString);
    ui->lblWorkbookPath->setText(state.CurrentWorkbookPath);
    ui->lblCurrentUserString->setText(state.CurrentUser);

    // The year, actuals code and adoption type loaded here last only where periodRule, run by
    // selectPeriod, leaves them alone.
    m_WorkFY = state.InterimFY;
    m_WorkPeriod = state.CurrentPeriod;
    m_WorkActualsColCode = state.CurrentActualsColCode;
    m_WorkAdoptionType = state.CurrentAdoptionType;
    const CodeTables::Period* period = CodeTables::FindPeriod(m_WorkPeriod);
    // Checking the period's button runs periodRule, which may replace the year, the actuals code
    // and the adoption type with what that period demands.
    if (period) {
        selectPeriod(period->index);
    } else {
        DialogService::instance().message(state.AppTitle,
                                          QStringLiteral("Unknown Period passed to PeriodIndex"),
                                          Buttons::Ok, Icon::None, this);
        // An unknown period checks no button and leaves the year as stored.
        ui->txtFY->setText(m_WorkFY);
    }
    ui->chkNoActuals->setChecked(state.CurrentNoActuals);

    // Without an open connection the list stays empty, and failedCheck then asks for no LEA.
    if (hasConnection())
        fillLEAList();
    // The progress window is unloaded whether or not the list was filled.
    Module1::unloadProgress();
}

void WexoPref::fillLEAList()
{
    const AppState& state = *m_context.state;
    // The owner prefix from the state goes directly before the table name.
    const std::shared_ptr<db::Recordset> rows =
        m_context.db->GetRecordset(QStringLiteral("select * from ") + state.DBOwner +
                                   QStringLiteral("LEA order by CCode, LEAID"));
    // A null or closed recordset leaves the list empty.
    if (!rows || !rows->IsOpen())
        return;
    const qint64 count = rows->RecordCount();
    qint64 done = 0;
    Progress& progress = Module1::progress();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        const QString leaid = db::ValueText(rows->Value(QStringLiteral("LEAID")));
        // Display text is county code, LEAID, " - " and name, e.g. "01" + "61119" + " - " + name;
        // the item data holds the LEAID alone, which selectedLEA returns.
        ui->LEAList->addItem(db::ValueText(rows->Value(QStringLiteral("CCode"))) + leaid +
                                 QStringLiteral(" - ") +
                                 db::ValueText(rows->Value(QStringLiteral("Name"))),
                             leaid);
        ++done;
        // Percentage of rows done: row 50 of 200 sets 25.
        CallByName::setMember(&progress, QStringLiteral("progressbar.Value"),
                              static_cast<int>(done * 100 / count));
    }
    // The identifier is compared as the text it is stored as, leading zeros
    // and all; "00000" and empty text choose no item.
    ui->LEAList->setCurrentIndex(-1);
    const QString current = state.CurrentLEA.trimmed();
    // There is no break, so with duplicate identifiers the last matching item wins.
    for (int i = 0; i < ui->LEAList->count(); ++i) {
        if (!isUnset(current) && ui->LEAList->itemData(i).toString().trimmed() == current)
            ui->LEAList->setCurrentIndex(i);
    }
}

// ---- Pages -----------------------------------------------------------------

void WexoPref::showEvent(QShowEvent* event)
{
    // m_centred limits the size cap and the centring to the first show; later shows keep where the
    // user moved the dialog.
    QDialog::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    if (const QScreen* screen = this->screen()) {
        // Never larger than the screen, so that the tabs and buttons stay
        // within reach on a small one.
        const QRect area = screen->availableGeometry();
        setMaximumSize(area.size());
        resize(size().boundedTo(area.size()));
        // Centred in the available area: an area 1920 wide at x 0 with a dialog 600 wide puts it
        // at x 660.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Reached only on the first show.
    ui->tbsOptions->setCurrentIndex(0);
}

void WexoPref::selectTab(int index)
{
    // Only the chosen tab's page is enabled, so focus and keys cannot reach controls on the hidden
    // page; PictureFrame switches to the same index.
    const QList<QWidget*> pages{ui->fraPreference_1, ui->fraPreference_2};
    for (int i = 0; i < pages.size(); ++i)
        pages[i]->setEnabled(i == index);
    ui->PictureFrame->setCurrentIndex(index);
}

void WexoPref::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Tab steps through the tabs and wraps: from tab 1 of 2, (1 + 1) % 2 gives 0.
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        ui->tbsOptions->setCurrentIndex((ui->tbsOptions->currentIndex() + 1) %
                                        ui->tbsOptions->count());
        return;
    }
    // Esc answers the Cancel button, and only while it is enabled.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (ui->cmdCancel->isEnabled())
            ui->cmdCancel->click();
        return;
    }
    // Other keys go to QDialog, which keeps its own Enter handling.
    QDialog::keyPressEvent(event);
}

// ---- Period, year and actuals type -----------------------------------------

void WexoPref::checkOnly(QButtonGroup* group, int id)
{
    // Exclusivity is turned off so that every button can end up unchecked when no id matches; an
    // exclusive group refuses to uncheck its checked button.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(group->id(button) == id);
    group->setExclusive(true);
}

void WexoPref::selectPeriod(int index)
{
    checkOnly(m_periods, index);
    periodRule(index);
}

void WexoPref::periodRule(int index)
{
    // Expects a button with this id; its tag becomes the working period.
    m_WorkPeriod = tagOf(m_periods->button(index));

    // Only period "BD2" lets the user choose the actuals type.
    const bool dualSeptember = m_WorkPeriod == u"BD2";
    for (QWidget* control :
         {static_cast<QWidget*>(ui->fraActualsColCode),
          static_cast<QWidget*>(ui->optActualsColCode_1),
          static_cast<QWidget*>(ui->optActualsColCode_2), static_cast<QWidget*>(ui->lblDualUA)})
        control->setEnabled(dualSeptember);

    // Budget periods take the release budget year, editable only when the command line carries
    // /ALLPERIODS.
    if (isBudgetPeriod(m_WorkPeriod)) {
        m_WorkFY = AppState::ReleaseBudgetFY;
        setFYLocked(!allPeriods());
    } else if (isPeriodOf(m_WorkPeriod, CodeTables::PeriodYear::Actuals)) {
        m_WorkFY = AppState::ReleaseActualsFY;
        setFYLocked(true);
    } else {
        if (m_WorkFY < AppState::ReleaseBudgetFY)
            m_WorkFY = AppState::ReleaseBudgetFY;
        setFYLocked(false);
    }
    // Fires fyChanged, which refreshes the "/yy" label.
    ui->txtFY->setText(m_WorkFY);

    // BS1, BD1 and interim periods force "BE", "A" forces "BA"; any other period, BD2 included,
    // keeps the current code.
    if (m_WorkPeriod == u"BS1" || m_WorkPeriod == u"BD1" || isInterimPeriod(m_WorkPeriod))
        m_WorkActualsColCode = QStringLiteral("BE");
    else if (m_WorkPeriod == u"A")
        m_WorkActualsColCode = QStringLiteral("BA");
    // Stays 0 when no button's tag matches, and checkOnly then clears both buttons.
    int actuals = 0;
    for (QAbstractButton* button : m_actuals->buttons()) {
        if (tagOf(button) == m_WorkActualsColCode)
            actuals = m_actuals->id(button);
    }
    checkOnly(m_actuals, actuals);

    // Adoption type is "S" for BS1 and "D" for BD1 and BD2; other periods keep the current type.
    if (m_WorkPeriod == u"BS1")
        m_WorkAdoptionType = QStringLiteral("S");
    else if (m_WorkPeriod == u"BD1" || dualSeptember)
        m_WorkAdoptionType = QStringLiteral("D");

    // Disabled for interim periods, though its checked state is left as it was.
    ui->chkNoActuals->setEnabled(!isInterimPeriod(m_WorkPeriod));
}

void WexoPref::setFYLocked(bool locked)
{
    // A locked year is read-only and painted with the button colour so it looks disabled;
    // unlocking restores the application's base colour.
    ui->txtFY->setReadOnly(locked);
    QPalette palette = ui->txtFY->palette();
    palette.setColor(QPalette::Base, locked ? palette.color(QPalette::Button)
                                            : QGuiApplication::palette().color(QPalette::Base));
    ui->txtFY->setPalette(palette);
}

void WexoPref::fyChanged(const QString& text)
{
    // A text that is no number leaves the year at the last number typed.
    if (numberIn(text))
        m_WorkFY = text;
    const std::optional<double> year = numberIn(m_WorkFY);
    ui->lblFY2->setText(year ? nextYearSuffix(*year) : QString());
}

// ---- System values ---------------------------------------------------------

void WexoPref::changeCurrentUser()
{
    // The input box offers the shown user; an empty answer or Cancel keeps it.
    const QString shown = ui->lblCurrentUserString->text();
    if (const auto user = newValue(DialogService::instance().input(
            QStringLiteral("Current User..."), currentValue(shown), shown, this)))
        ui->lblCurrentUserString->setText(*user);
}

void WexoPref::changeODBC()
{
    const QString title = QStringLiteral("ODBC Connection Parameters...");
    const QString shown = ui->lblConnectString->text();
    // A string that is not whole is offered again as typed, after the box
    // that says how to write it.
    QString offered = shown;
    for (;;) {
        // The password shows masked while it is typed, as it does afterwards.
        const auto answer = newValue(DialogService::instance().secretInput(
            title, currentValue(shown), offered, ConnectionFields::TypedPasswordSpan, this));
        // Cancel, empty text or the unchanged shown string ends the edit with nothing changed.
        if (!answer || *answer == shown)
            return;
        // A string whose fields stand out of place would be read a field
        // early at the next start: refused as one that does not split.
        const bool whole = ConnectionFields::IsWhole(*answer);
        const QString unreadable = whole ? WexoUtilities::UnreadableConnection(*answer) : QString();
        if (whole && unreadable.isEmpty()) {
            takeConnectString(*answer);
            return;
        }
        DialogService::instance().message(title, whole ? unreadable : UnsplitConnectString,
                                          Buttons::Ok, Icon::Exclamation, this);
        // The loop reopens the box with what was typed, until a string is taken or the edit is
        // cancelled.
        offered = *answer;
    }
}

void WexoPref::takeConnectString(const QString& typed)
{
    // The password field shows empty: left empty, it keeps the password
    // typed before; the fifth field of a string out of place is none.
    const QString typedBefore = ConnectionFields::Misplaced(m_connectString).isEmpty()
                                    ? passwordOf(m_connectString)
                                    : QString();
    // With "…;USER;secret;WEXO" before and "…;USER;;WEXO" typed, the result carries "secret"
    // again; a typed password is taken as typed.
    if (passwordOf(typed).isEmpty() && !typedBefore.isEmpty())
        setConnectString(ConnectionFields::WithPassword(typed, typedBefore));
    else
        setConnectString(typed);
}

void WexoPref::setConnectString(const QString& connectString)
{
    m_connectString = connectString;
    // Neither the password nor its length shows.
    ui->lblConnectString->setText(WexoUtilities::WithoutPassword(connectString));
}

bool WexoPref::connectionChanged() const
{
    // Anything besides the password differing counts as a change.
    const QString current = m_context.state->CurrentConnectString;
    if (WexoUtilities::WithoutPassword(m_connectString) != WexoUtilities::WithoutPassword(current))
        return true;
    // A password typed again as the login already has it changes nothing.
    const QString typed = passwordOf(m_connectString);
    // An empty typed password leaves the login's password, so it is no change.
    return !typed.isEmpty() && typed != WexoUtilities::LoginPassword(AppState::RegAppName, current);
}

void WexoPref::changeWorkbookPath()
{
    // Kept so that a folder without templates can be undone.
    const QString old = ui->lblWorkbookPath->text();
    {
        DirBrowse picker(this);
        picker.setWindowTitle(QStringLiteral("Template Path..."));
        const QString chosen = picker.GetPath(old);
        // A cancelled picker keeps the folder as it was, whatever it holds.
        if (picker.cancelled())
            return;
        ui->lblWorkbookPath->setText(chosen);
    }
    const QString folder = ui->lblWorkbookPath->text();
    // A chosen folder without templates is refused: warning, then the previous path is restored.
    if (!holdsTemplates(folder)) {
        DialogService::instance().message(QStringLiteral("Warning"),
                                          QStringLiteral("The path ") + folder +
                                              QStringLiteral(" does not contain any *.VTS files."),
                                          Buttons::Ok, Icon::Exclamation, this);
        ui->lblWorkbookPath->setText(old);
    }
}

// ---- Save ------------------------------------------------------------------

bool WexoPref::SavePreferences()
{
    // Warnings come first and never stop the save, even when a check then fails.
    warnBeforeSave();
    const QString failure = failedCheck();
    if (!failure.isEmpty()) {
        DialogService::instance().message(SavingPreferences, failure, Buttons::Ok, Icon::None,
                                          this);
        return false;
    }

    // Settings are stored only after the state took the new values.
    if (!applyOrRollBack())
        return false;
    storeSettings();
    return true;
}

bool WexoPref::applyOrRollBack()
{
    AppState& state = *m_context.state;
    // Whole copies of AppState and WexoVars are taken before apply, so any std::exception from
    // apply or from the caption restores both; other exception types pass on.
    const AppState oldState = state;
    const WexoVars oldVars = *m_context.vars;
    try {
        apply();
        showCaptionOfMainWindow();
        return true;
    } catch (const std::exception& error) {
        // Back to where the program was: its state, the libraries' state
        // and the caption.
        state = oldState;
        *m_context.vars = oldVars;
        showCaptionOfMainWindow();
        const auto* runtime = dynamic_cast<const RuntimeError*>(&error);
        // Errors that are not RuntimeError are reported with number 0 and their what() text.
        WexoUtilities::ErrorProc(runtime ? *runtime
                                         : RuntimeError(0, QString::fromLocal8Bit(error.what())),
                                 SavingPreferences);
        return false;
    }
}

void WexoPref::storeSettings()
{
    try {
        // A failed store only warns; SavePreferences still returns true and the values hold until
        // the program closes.
        MainSettings::SaveRegistry(*m_context.state);
    } catch (const RuntimeError& error) {
        // The choices hold for this run all the same: a settings folder that
        // cannot be written must not keep a user from working.
        DialogService::instance().message(
            SavingPreferences,
            QStringLiteral("Your preferences apply until you close ") + m_context.state->AppTitle +
                QStringLiteral(", but they could not be saved for its next start.") + LineBreak +
                LineBreak + error.description(),
            Buttons::Ok, Icon::Exclamation, this);
    }
}

void WexoPref::warnBeforeSave()
{
    const AppState& state = *m_context.state;
    const QString lea = selectedLEA();
    // Locks are checked only with a lock service, a chosen LEA, and an LEA or period differing
    // from the current ones.
    if (m_context.locks && !lea.isEmpty() &&
        (lea != state.CurrentLEA || m_WorkPeriod != state.CurrentPeriod)) {
        const QString locks =
            m_context.locks->CheckLock(lea, m_WorkFY, m_WorkPeriod, QString(), QString());
        if (!locks.isEmpty())
            DialogService::instance().message(
                QStringLiteral("LEA In Use"),
                locks + LineBreak + QStringLiteral(" Use Cautiously or Change Preferences or Exit"),
                Buttons::Ok, Icon::None, this);
    }
    // apply still stores the new string in the state; the message says it takes effect only after
    // a restart.
    if (connectionChanged())
        DialogService::instance().message(
            QStringLiteral("ODBC Connection String has been Changed"),
            QStringLiteral("The Application must be closed and reopened") + LineBreak +
                QStringLiteral("for the modified connection to take effect."),
            Buttons::Ok, Icon::None, this);
}

QString WexoPref::failedCheck() const
{
    // A year that is no number counts as 0 and so fails the range check below.
    const double year = numberIn(m_WorkFY).value_or(0);
    const double last = lastYear().toDouble();
    // Interim periods are checked first: with a release budget year of 2004 and a last year of
    // 2014, an interim year of 2003 gets the interim message.
    if (isInterimPeriod(m_WorkPeriod) && (m_WorkFY < AppState::ReleaseBudgetFY || year > last))
        return QStringLiteral("Interim Fiscal Year must be ") + AppState::ReleaseBudgetFY +
               QStringLiteral(" - ") + lastYear();
    // Every period, interim ones included, must lie between the release actuals year and the last
    // year.
    if (year < AppState::ReleaseActualsFY.toDouble() || year > last)
        return QStringLiteral("Fiscal Year must be ") + AppState::ReleaseActualsFY +
               QStringLiteral(" - ") + lastYear();
    // A string the next start could not read (one stored so by an earlier
    // version, shown here after a start it stopped) is not saved again.
    if (const QString unreadable = WexoUtilities::UnreadableConnection(m_connectString);
        !unreadable.isEmpty())
        return unreadable;
    // An LEA is required only when connected with a non-empty list; typed text matching no item
    // counts as none.
    if (hasConnection() && ui->LEAList->count() > 0 && selectedLEA().isEmpty())
        return QStringLiteral("You must select an LEA from the list");
    return QString();
}

void WexoPref::apply()
{
    AppState& state = *m_context.state;
    WexoVars& vars = *m_context.vars;
    // Each value goes to the state first, then is mirrored into WexoVars.
    state.InterimFY = m_WorkFY;
    state.CurrentPeriod = m_WorkPeriod;
    state.CurrentActualsColCode = m_WorkActualsColCode;
    state.CurrentAdoptionType = m_WorkAdoptionType;
    // A password typed into the string is kept apart from it.
    state.CurrentConnectString =
        WexoUtilities::KeepPasswordApart(AppState::RegAppName, m_connectString);
    state.CurrentWorkbookPath = ui->lblWorkbookPath->text();
    state.CurrentUser = ui->lblCurrentUserString->text();
    state.CurrentNoActuals = ui->chkNoActuals->isChecked();
    vars.setInterimFY(state.InterimFY);
    vars.setCurrentPeriod(state.CurrentPeriod);
    vars.setCurrentActualsColCode(state.CurrentActualsColCode);
    vars.setCurrentAdoptionType(state.CurrentAdoptionType);
    vars.setCurrentConnectString(state.CurrentConnectString);
    vars.setCurrentWorkbookPath(state.CurrentWorkbookPath);
    vars.setCurrentUser(state.CurrentUser);
    vars.setCurrentNoActuals(BooleanText(state.CurrentNoActuals));

    state.PrevInterimPeriod = MainSettings::PrevInterimPeriod(state.CurrentPeriod);
    // A budget year of 2005 gives actuals year 2004; a known non-budget period takes both release
    // years; an unknown period leaves both as they were.
    if (isBudgetPeriod(state.CurrentPeriod)) {
        state.BudgetFY = state.InterimFY;
        state.ActualsFY = QString::number(state.BudgetFY.toInt() - 1);
    } else if (CodeTables::FindPeriod(state.CurrentPeriod)) {
        state.BudgetFY = AppState::ReleaseBudgetFY;
        state.ActualsFY = AppState::ReleaseActualsFY;
    }
    vars.setPrevInterimPeriod(state.PrevInterimPeriod);
    vars.setBudgetFY(state.BudgetFY);
    vars.setActualsFY(state.ActualsFY);

    const QString lea = selectedLEA();
    // The LEA changes only when connected and chosen; LEAInitialize then runs on the new state,
    // and an exception from it rolls everything back.
    if (hasConnection() && !lea.isEmpty()) {
        state.CurrentLEA = lea;
        vars.setCurrentLEA(lea);
        MainLEA::LEAInitialize(state, vars, *m_context.db);
    }
}

// ---- Unload ----------------------------------------------------------------

void WexoPref::done(int result)
{
    // The program cannot go on without an LEA: stay, or end it.
    if (noLEAChosen()) {
        // Every close passes here, Close, Cancel and Esc alike; state holds the LEA only after a
        // successful apply.
        const Answer answer = DialogService::instance().message(
            QStringLiteral("No LEA selected"),
            QStringLiteral("Do you wish to stay in ") + m_context.state->AppTitle +
                QStringLiteral("?") + LineBreak,
            Buttons::YesNo, Icon::None, this);
        // Yes keeps the dialog open; No ends the program, if a terminate function was given, and
        // then closes.
        if (answer == Answer::Yes)
            return;
        if (m_context.ApplicationTerminate)
            m_context.ApplicationTerminate();
    }
    QDialog::done(result);
}

// ---- Helpers ---------------------------------------------------------------

QString WexoPref::selectedLEA() const
{
    const int index = ui->LEAList->currentIndex();
    // In the editable box, text edited away from the item's own text means no LEA.
    if (index < 0 || ui->LEAList->currentText() != ui->LEAList->itemText(index))
        return QString();
    return ui->LEAList->itemData(index).toString();
}

bool WexoPref::noLEAChosen() const
{
    return isUnset(m_context.state->CurrentLEA);
}

bool WexoPref::hasConnection() const
{
    // Without a database object there is no connection.
    if (!m_context.db)
        return false;
    const std::shared_ptr<db::Connection> connection = m_context.db->DBConnection();
    return connection && connection->IsOpen();
}

bool WexoPref::allPeriods() const
{
    // /ALLPERIODS lets budget periods edit their year.
    return m_context.commandLine.contains(QStringLiteral("/ALLPERIODS"));
}

void WexoPref::showCaptionOfMainWindow()
{
    // Called by name on the parent so the frame's caption follows the state just applied or
    // restored.
    CallByName::invoke(parentWidget(), QStringLiteral("ShowCaption"));
}

} // namespace wexo::shell
