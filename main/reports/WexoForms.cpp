/*
 * Lists the forms of one type that the current agency and period use and opens or prints the
 * chosen ones. Display reads the matching Form rows into m_rows and the list in the same order, so
 * a list line's index is its row's index. GetForm walks the selected lines, checks the locks of
 * each form and of the forms it depends on, takes the form's lock and hands the form to the report
 * opener. m_busy is set for the whole walk, and while it is set Display, closing, Enter and the
 * popup do nothing.
 */
#include "WexoForms.h"

#include "PeriodLocks.h"
#include "main/shell/AppState.h"
#include "main/shell/GrowInFrame.h"
#include "main/shell/LockService.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoForms.h"
#include "util/CodeTables.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>

namespace wexo::reports {

namespace {

// One kind of form the chooser can show, found by its type code in Display.
struct TypeEntry
{
    const char16_t* type;
    const char16_t* title;
    const char16_t* openCaption;
    // Whether the Print Blank button is shown for this kind.
    bool printBlank;
};

// Display finds its type code in this table; a code not in it leaves the window as it was.
constexpr TypeEntry kTypes[] = {
    {u"F", u"Fund Reports", u"&Open Form", true},
    {u"S", u"Supplemental Reports", u"&Open Form", true},
    {u"C", u"Criteria and Standards Reports", u"&Open Form", true},
    {u"R", u"User Reports", u"&Open Report", false},
    {u"G", u"Government-wide Reports", u"&Open Report", false},
};

// Fund forms such as "01" carry numbers for codes.
bool isNumericCode(const QString& code)
{
    // An empty code counts as not numeric, so it gets the same lock checks as a named form.
    if (code.isEmpty())
        return false;
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString text(const std::shared_ptr<db::Recordset>& rows, const char* column)
{
    return rows->Value(QString::fromLatin1(column)).toString();
}

// The lock held by an open form, for example "FORM-" followed by a code "A".
QString formLockName(const QString& code)
{
    return QStringLiteral("FORM-") + code;
}

// The lock lines that keep a form from opening, in one box. A line may be a
// window of this program, another user's open form or a lock that a stopped
// program left behind: each names its holder and time, and none is removed
// here.
void showFormsInUse(const QString& locks, QWidget* parent)
{
    ui::DialogService::instance().message(
        QStringLiteral("Sorry..."),
        QStringLiteral("The following forms cannot be opened now; each line names the lock, "
                       "who holds it and since when, or why it could not be taken:") +
            locks +
            QStringLiteral("\r\n\r\nA form open in a window of this program is unlocked when "
                           "you close that window. Another user's lock stays until that user "
                           "closes the form; a lock left behind by a program that was stopped is "
                           "released at its holder's next start, or removed by the "
                           "administrator. The program never removes another user's lock."),
        ui::Buttons::Ok, ui::Icon::None, parent);
}

} // namespace

WexoForms::WexoForms(shell::AppState& state, WexodBU& db, shell::LockService& locks,
                     ReportOpener openReport, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoForms>()), m_state(state), m_db(db),
      m_locks(locks), m_openReport(std::move(openReport))
{
    // The button clicks, the double-click, the popup request and Cancel all go through the busy
    // checks in GetForm, showPopup and closeEvent.
    ui->setupUi(this);
    setObjectName(QStringLiteral("WexoForms"));
    // Said over the empty list, so that an empty chooser is not taken for a
    // fault; clicks go through to the list.
    m_noForms = new QLabel(this);
    m_noForms->setObjectName(QStringLiteral("lblNoForms"));
    m_noForms->setWordWrap(true);
    m_noForms->setAlignment(Qt::AlignCenter);
    m_noForms->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_noForms->hide();
    // Closing the chooser deletes it, which is why GetForm watches it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(320, 240);
    connect(ui->cmdOpen, &QPushButton::clicked, this, &WexoForms::openClicked);
    connect(ui->FormList, &QListWidget::itemDoubleClicked, this, &WexoForms::openClicked);
    connect(ui->cmdPrintBlank, &QPushButton::clicked, this, [this] { GetForm(true, true); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->FormList, &QWidget::customContextMenuRequested, this, &WexoForms::showPopup);
}

WexoForms::~WexoForms() = default;

QString WexoForms::AddFormCriteria(const QString& leaType, bool fiscalYearExists,
                                   const QString& period)
{
    // Builds the tail of the Form query. For example, type "D", no fiscal year and period "A" give
    // "and DistrictFile <> '' and ReqActuals <> '' order by form". Other agency types add no file
    // condition, and other periods add no condition and no ordering.
    QString criteria;
    if (leaType == u"C")
        criteria += QStringLiteral("and CountyFile <> '' ");
    else if (leaType == u"D")
        criteria += QStringLiteral("and DistrictFile <> '' ");
    else if (leaType == u"J")
        criteria += QStringLiteral("and JPAFile <> '' ");
    if (fiscalYearExists)
        criteria += QStringLiteral(" and fiscalyear = '") + shell::AppState::CatalogueFY + u'\'';
    if (period == u"BS1" || period == u"BD1" || period == u"BD2")
        criteria += QStringLiteral("and ReqBudget <> '' order by form");
    else if (period == u"A")
        criteria += QStringLiteral("and ReqActuals <> '' order by form");
    else if (period == u"I1" || period == u"I2" || period == u"I3")
        criteria += QStringLiteral("and ReqInterim <> '' order by form");
    return criteria;
}

void WexoForms::Display(const QString& FormType)
{
    // The list and the rows behind it stay as they are while forms of the
    // list are being opened or printed.
    if (m_busy)
        return;
    const TypeEntry* entry = nullptr;
    for (const TypeEntry& candidate : kTypes) {
        if (FormType == QStringView(candidate.type))
            entry = &candidate;
    }
    if (!entry)
        return;
    setWindowTitle(QString::fromUtf16(entry->title));
    ui->cmdOpen->setText(QString::fromUtf16(entry->openCaption));
    PlaceControls();
    ui->cmdPrintBlank->setVisible(entry->printBlank);

    // The type goes into a like pattern, so a type holding wildcards would match several kinds.
    const QString sql =
        QStringLiteral("select * from ") + m_state.DBOwner +
        QStringLiteral("Form where formtype like '") + FormType + QStringLiteral("' ") +
        AddFormCriteria(m_state.CurrentLEAType, m_state.blnFiscalYearExists, m_state.CurrentPeriod);
    m_rows.clear();
    ui->FormList->clear();
    m_noForms->hide();
    const std::shared_ptr<db::Recordset> rows = m_db.GetRecordset(sql);
    // A query that fails leaves the list empty without the no-forms label.
    if (!rows || !rows->IsOpen())
        return;
    // Each record adds one list line and one row in the same order, which GetForm's indexing by
    // line relies on.
    if (rows->RecordCount() > 0)
        rows->MoveFirst();
    for (; !rows->Eof(); rows->MoveNext()) {
        FormRow row;
        row.form = text(rows, "Form");
        row.description = text(rows, "Description");
        row.countyFile = text(rows, "CountyFile");
        row.districtFile = text(rows, "DistrictFile");
        row.jpaFile = text(rows, "JPAFile");
        row.container = text(rows, "vb_container");
        row.sheet = rows->Value(QStringLiteral("Sheet")).toInt();
        ui->FormList->addItem(row.form + u'\t' + row.description);
        m_rows.push_back(row);
    }
    FitList();
    // The label is raised so it is drawn over the list, which was created before it.
    if (m_rows.empty()) {
        m_noForms->setText(NoFormsText(m_state.CurrentLEAType, m_state.CurrentPeriod));
        m_noForms->show();
        m_noForms->raise();
    }
}

QString WexoForms::NoFormsText(const QString& leaType, const QString& period)
{
    // An agency type missing from the code table is named by its raw code in quotes.
    const CodeTables::LEAType* type = CodeTables::FindLEAType(leaType);
    const QString agency = type ? QString::fromLatin1(type->name)
                                : QStringLiteral("agency of type \"%1\"").arg(leaType);
    return QStringLiteral("No form of this kind is set up for a %1 in the period %2.")
        .arg(agency, WexoUtilities::PeriodDesc(period.trimmed()));
}

QString WexoForms::lockConflicts(const QString& code)
{
    // Starts with the form's own lock and the locks named "USERDATA" and "IMPORT". Then every
    // FormDependency row of the period in which this form is either side names a partner form,
    // whose form lock is also checked. Numeric partners are skipped. The result is empty when
    // nothing blocks, and it holds only the first check when the dependency query fails.
    QString found = CheckPeriodLocks(m_locks, m_state, {formLockName(code), "USERDATA", "IMPORT"});

    QString sql = QStringLiteral("select * from ") + m_state.DBOwner +
                  QStringLiteral("FormDependency  where ltrim(rtrim(Period)) = ") +
                  db::QuoteLiteral(m_state.CurrentPeriod) +
                  QStringLiteral("  and (ltrim(rtrim(Form)) = ") + db::QuoteLiteral(code) +
                  QStringLiteral("   or ltrim(rtrim(DependentOnForm)) = ") +
                  db::QuoteLiteral(code) + QStringLiteral(") ");
    if (m_state.blnFiscalYearExists)
        sql += QStringLiteral(" and fiscalyear = '") + shell::AppState::CatalogueFY + u'\'';
    const std::shared_ptr<db::Recordset> rows = m_db.GetRecordset(sql);
    if (!rows || !rows->IsOpen())
        return found;
    if (rows->RecordCount() > 0)
        rows->MoveFirst();
    for (; !rows->Eof(); rows->MoveNext()) {
        const QString form = text(rows, "Form").trimmed();
        // Whichever side of the row is not this form is the partner.
        const QString partner =
            (form == code ? text(rows, "DependentOnForm") : text(rows, "Form")).trimmed();
        if (isNumericCode(partner))
            continue;
        found = WexoUtilities::JoinLockLists(
            found, CheckPeriodLocks(m_locks, m_state, {formLockName(partner)}));
    }
    return found;
}

void WexoForms::GetForm(bool PrintBlank, bool HideReportWindow)
{
    if (m_busy || m_rows.empty())
        return;
    setBusy(true);
    // The chooser may be closed by the program while a form loads; the walk
    // ends with it.
    const QPointer<WexoForms> alive(this);
    // Blank printing passes this prefix to TemplatePath, and it skips both the lock checks and the
    // lock.
    const QString prefix = PrintBlank ? QStringLiteral("BLANK") : QString();
    ui::DialogService& dialogs = ui::DialogService::instance();

    // Only selected lines are opened, so with no selection the walk ends having opened nothing.
    for (int line = 0; alive && line < int(m_rows.size()); ++line) {
        if (!ui->FormList->item(line)->isSelected())
            continue;
        const FormRow row = m_rows[size_t(line)];
        const QString code = row.form.trimmed();
        // Numeric forms skip the conflict check but still take their own lock below when not
        // printing blank.
        if (!PrintBlank && !isNumericCode(code)) {
            const QString conflicts = lockConflicts(code);
            if (!conflicts.isEmpty()) {
                showFormsInUse(conflicts, this);
                // One blocked form ends the walk, so later selected lines are not opened either.
                break;
            }
        }
        // The window and the template are settled before the lock is taken,
        // so that a form that cannot be shown leaves no lock behind.
        const ReportKind kind = ReportKindOf(row.container, row.form, m_state.CurrentLEAType);
        if (kind == ReportKind::None) {
            dialogs.message(m_state.AppTitle, QStringLiteral("VB Container Type not found"),
                            ui::Buttons::Ok, ui::Icon::None, this);
            break;
        }
        const QString file =
            TemplateFileFor(m_state.CurrentLEAType, row.countyFile, row.districtFile, row.jpaFile);
        // A form with no template for this agency type is passed over without a message.
        if (file.isEmpty())
            continue;
        FormLoad load;
        load.formName = row.description;
        load.formAbbr = code;
        load.formSheet = row.sheet;
        load.filename = TemplatePath(m_state.CurrentWorkbookPath, prefix, file);
        load.printBlank = PrintBlank;
        load.hideReportWindow = HideReportWindow;
        // The lock is taken only after the window kind and template are known.
        if (!PrintBlank && !TakeFormLock(m_locks, m_state, code, this))
            break;
        // When the opener refuses, the lock just taken is released, so a failed open leaves no
        // lock.
        if (!m_openReport(kind, load)) {
            if (!PrintBlank)
                m_locks.SetOrReleaseLock(QStringLiteral("RELEASE"), m_state.CurrentLEA,
                                         m_state.CurrentPeriod, formLockName(code), QString(),
                                         QString());
            dialogs.message(m_state.AppTitle, QStringLiteral("VB Container Type not found"),
                            ui::Buttons::Ok, ui::Icon::None, this);
            break;
        }
    }
    // If the chooser was closed during an open, it is not touched again.
    if (alive)
        setBusy(false);
}

bool WexoForms::TakeFormLock(shell::LockService& locks, const shell::AppState& state,
                             const QString& code, QWidget* parent)
{
    // An empty answer means the lock was taken; any other text lists why not, and it is shown to
    // the user.
    const QString refused = TakePeriodLock(locks, state, formLockName(code));
    if (refused.isEmpty())
        return true;
    showFormsInUse(refused, parent);
    return false;
}

void WexoForms::setBusy(bool busy)
{
    m_busy = busy;
    // Cancel is disabled too, matching closeEvent, which refuses to close while busy.
    for (QWidget* control :
         {static_cast<QWidget*>(ui->FormList), static_cast<QWidget*>(ui->cmdOpen),
          static_cast<QWidget*>(ui->cmdPrintBlank), static_cast<QWidget*>(ui->cmdCancel)})
        control->setEnabled(!busy);
}

void WexoForms::openClicked()
{
    // Opening takes one form at a time, while Print Blank may print every selected line.
    if (ui->FormList->selectedItems().size() > 1) {
        ui::DialogService::instance().message(QStringLiteral("Select One..."),
                                              QStringLiteral("Please select only one form to open"),
                                              ui::Buttons::Ok, ui::Icon::None, this);
        return;
    }
    GetForm(false, false);
}

void WexoForms::showPopup(const QPoint& position)
{
    QWidget* main = window();
    // The popup menu belongs to the top-level window and is found by object name; without it, or
    // while busy, nothing is shown.
    auto* popup = main ? main->findChild<QMenu*>(QStringLiteral("mPrintForm")) : nullptr;
    if (!popup || m_busy)
        return;
    // Print Blank in the popup is offered only when the button is, that is for the kinds whose
    // table entry allows it.
    if (auto* blank = main->findChild<QAction*>(QStringLiteral("mPrintBlankForm")))
        blank->setVisible(!ui->cmdPrintBlank->isHidden());
    popup->popup(ui->FormList->viewport()->mapToGlobal(position));
}

void WexoForms::closeEvent(QCloseEvent* event)
{
    // The walk of the list needs the window until it ends.
    if (m_busy)
        event->ignore();
    else
        event->accept();
}

void WexoForms::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the selection as Open does; while busy it falls through to the base handler.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_busy) {
        openClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WexoForms::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list, label and buttons are placed by proportions of the window, so each resize places
    // them again.
    PlaceControls();
}

void WexoForms::FitList()
{
    const QListWidget* list = ui->FormList;
    // Width the widest line needs, plus a frame on each side and room for a vertical scroll bar.
    const int lines = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                      list->verticalScrollBar()->sizeHint().width();
    // The list takes four fifths of the window's width.
    shell::growInFrame(this, QSize(lines * 5 / 4 + 1, height()));
}

void WexoForms::PlaceControls()
{
    const int w = width();
    const int h = height();
    // For example, a width of 400 puts the list at x 40 with width 320, and the buttons at x 100,
    // 180 and 260.
    ui->FormList->setGeometry(int(0.1 * w), int(0.03 * h), int(0.8 * w), int(0.8 * h));
    // The no-forms label sits 12 pixels inside the list on every side.
    m_noForms->setGeometry(ui->FormList->geometry().adjusted(12, 12, -12, -12));
    // The buttons sit 4 pixels below the list, all as tall as Open's size hint.
    const int top = ui->FormList->geometry().bottom() + 4;
    const int height = ui->cmdOpen->sizeHint().height();
    // A tenth of the width, or what the caption needs on a narrow window.
    const auto place = [&](QPushButton* button, double left) {
        button->setGeometry(int(left * w), top, std::max(int(0.1 * w), button->sizeHint().width()),
                            height);
    };
    place(ui->cmdOpen, 0.25);
    place(ui->cmdPrintBlank, 0.45);
    place(ui->cmdCancel, 0.65);
}

} // namespace wexo::reports
