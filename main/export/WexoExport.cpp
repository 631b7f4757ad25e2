/*
 * Runs the export window. The constructor connects the run's log and engine signals to the text
 * box, status line, progress bar and buttons, then loads the lists through FormLoad. The radio
 * buttons and the drive box set the destination label, which target() reads when Export is
 * pressed. The LEA list's selection is copied into the selection model on each change and settled
 * when the list loses the focus or Export is pressed. setRunning toggles the controls as the
 * engine starts and stops. Closing during a run stops it and defers the close until the run
 * reports it has finished.
 */
#include "WexoExport.h"

#include "ExportDestination.h"
#include "main/shell/AppState.h"
#include "main/shell/DirBrowse.h"
#include "main/shell/MaximizeInFrame.h"
#include "platform/base/RuntimeError.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LogPrint.h"
#include "ui_WexoExport.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCloseEvent>
#include <QDir>
#include <QTextCursor>

namespace wexo::exporting {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

// The line end appended to each log line.
const QString CrLf = QStringLiteral("\r\n");

// Matches only I1, I2 and I3 exactly; lblType2 in SetPeriodOptions uses the broader test of a
// leading 'I'.
bool isInterim(const QString& period)
{
    return period == u"I1" || period == u"I2" || period == u"I3";
}

} // namespace

// m_selection is initialised from m_context, so m_context must stay declared before it; the app
// and db pointers are dereferenced here.
WexoExport::WexoExport(ExportRun::Context context, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoExport>()), m_context(std::move(context)),
      m_selection(*m_context.app, *m_context.db)
{
    ui->setupUi(this);
    // Set before ExportRun is created from the context.
    m_context.dialogParent = this;
    m_run = std::make_unique<ExportRun>(m_context, m_selection);

    ExportLog& log = m_run->log();
    connect(&log, &ExportLog::written, this, &WexoExport::appendLog);
    connect(&log, &ExportLog::cleared, ui->txtData, &QTextEdit::clear);
    ExportEngine& engine = m_run->engine();
    connect(&engine, &ExportEngine::statusChanged, ui->lblStatusBar, &QLabel::setText);
    connect(&engine, &ExportEngine::progressChanged, ui->ProgressBar1, &QProgressBar::setValue);
    connect(&engine, &ExportEngine::runningChanged, this, &WexoExport::setRunning);
    // This performs a close that closeEvent deferred; the exchange clears the flag so that a later
    // finish does not close the window.
    connect(m_run.get(), &ExportRun::finished, this, [this] {
        setRunning(false);
        if (std::exchange(m_closeAfterRun, false))
            close();
    });
    connect(m_run.get(), &ExportRun::driveRefused, this, [this] {
        ui->optOther->setChecked(true);
        ui->optOther->setFocus();
    });

    connect(ui->optOfficial, &QRadioButton::clicked, this, &WexoExport::optOfficial_Click);
    connect(ui->optOfficialA, &QRadioButton::clicked, this, &WexoExport::optOfficialA_Click);
    // Reacts to toggled rather than clicked, so setting the button in code (a cancelled drive
    // prompt, driveRefused) also runs optOther_Click.
    connect(ui->optOther, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            optOther_Click();
    });
    connect(ui->Drive1, &QComboBox::currentIndexChanged, this, &WexoExport::Drive1_Change);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &WexoExport::cmdBrowse_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &WexoExport::cmdExport_Click);
    connect(ui->cmdStop, &QPushButton::clicked, this, &WexoExport::cmdStop_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &WexoExport::PrintMe);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->ListLEA, &QListWidget::itemSelectionChanged, this, &WexoExport::ListLEA_Click);
    ui->ListLEA->installEventFilter(this);

    // Runs after all connections are made, so load errors reach the log.
    FormLoad();
}

WexoExport::~WexoExport() = default;

void WexoExport::FormLoad()
{
    // While Loading is set, ListLEA_Click ignores the selection changes that fillLEAList makes.
    m_selection.Loading = true;
    SetPeriodOptions();
    m_disketteFolder = ExportDestination::disketteFolder(m_context.app->BudgetFY);
    for (QPushButton* button : {ui->cmdExport, ui->cmdStop, ui->cmdClose, ui->cmdBrowse})
        button->setEnabled(false);
    setPrintable(false);
    ui->lblStatusBar->setText(QStringLiteral("Building Lists"));
    ui->ProgressBar1->setValue(5);
    ui->lblExportName->setText(ExportDestination::otherFolder());
    // Build throws RuntimeError when a query fails; LoadedPeriod is recorded only after a
    // successful load.
    try {
        m_selection.Build();
        fillLEAList();
        m_selection.LoadedPeriod = m_context.app->CurrentPeriod;
    } catch (const RuntimeError& error) {
        m_selection.Loading = false;
        reportError(QStringLiteral("FormLoad"), error.number(), error.description());
        return;
    }
    m_selection.Loading = false;
    // The lists are built: the status line and the bar stand idle, as an
    // export leaves them, rather than halfway through a step.
    ui->lblStatusBar->clear();
    ui->ProgressBar1->setValue(0);
    ui->cmdClose->setEnabled(true);
    ui->cmdBrowse->setEnabled(true);
    ui->cmdExport->setEnabled(m_selection.anySelected());
}

// Interim periods disable both official options. BS1, BD1 and BD2 disable only the first one, so
// "BD2" leaves optOfficialA enabled. Any other period enables both.
void WexoExport::SetPeriodOptions()
{
    const QString& period = m_context.app->CurrentPeriod;
    bool official = true;
    bool diskette = true;
    if (isInterim(period)) {
        official = diskette = false;
    } else if (period == u"BS1" || period == u"BD1" || period == u"BD2") {
        official = false;
    }
    ui->optOfficial->setEnabled(official);
    ui->optOfficialA->setEnabled(diskette);
    ui->lblType->setEnabled(!isInterim(period));
    ui->lblType2->setEnabled(period.startsWith(QLatin1Char('I')));
}

// Items are added in model order so that item i corresponds to row i, which ListLEA_Click relies
// on.
void WexoExport::fillLEAList()
{
    ui->ListLEA->clear();
    for (const ExportSelection::LEARow& row : std::as_const(m_selection.ListLEA())) {
        auto* item = new QListWidgetItem(row.leaid + QLatin1Char('\t') + row.name, ui->ListLEA);
        item->setSelected(row.selected);
    }
}

// Reports through ErrorProc, writes a line to the log, and sets the engine's status to stop.
void WexoExport::reportError(const QString& procedure, int number, const QString& description)
{
    WexoUtilities::ErrorProc(RuntimeError(number, description, QStringLiteral("Export")),
                             procedure);
    m_run->log().WriteLog(QStringLiteral("*** ") + procedure +
                          QStringLiteral(" *** Unexpected Error ") + QString::number(number) +
                          QStringLiteral(": ") + description + CrLf);
    m_run->engine().ExportStatus = ExportEngine::StatusStop;
}

// Inserts at the end no matter where the user's cursor is, then scrolls to it.
void WexoExport::appendLog(const QString& text)
{
    QTextCursor cursor(ui->txtData->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    ui->txtData->setTextCursor(cursor);
    ui->txtData->ensureCursorVisible();
}

// Only the diskette option passes the chosen volume root; both official options mark the target as
// official.
ExportTarget WexoExport::target() const
{
    if (ui->optOfficial->isChecked())
        return {ui->lblExportName->text(), true, {}};
    if (ui->optOfficialA->isChecked())
        return {ui->lblExportName->text(), true, m_volumeRoot};
    return {ui->lblExportName->text(), false, {}};
}

void WexoExport::optOfficial_Click()
{
    ui->lblExportFile->setText(QStringLiteral("Export Drive"));
    ui->lblExportName->setText(ExportDestination::officialFolder());
    ui->lblExportName->show();
    ui->Drive1->hide();
    ui->cmdBrowse->setEnabled(false);
}

void WexoExport::optOfficialA_Click()
{
    ui->lblExportFile->setText(QStringLiteral("Export Drive"));
    ui->cmdBrowse->setEnabled(false);
    QStringList volumes = ExportDestination::removableVolumes();
    // Asks until a removable volume appears or the user cancels; a cancel checks Other, which runs
    // optOther_Click through toggled.
    while (volumes.isEmpty()) {
        if (DialogService::instance().message(
                QStringLiteral("Drive Error"),
                QStringLiteral("Please Insert floppy disk and press 'Retry' "),
                Buttons::RetryCancel, Icon::None, this) != Answer::Retry) {
            ui->optOther->setChecked(true);
            return;
        }
        volumes = ExportDestination::removableVolumes();
    }
    {
        // Blocks signals so that clearing and refilling the box does not call Drive1_Change for
        // each item; it is called once afterwards.
        const QSignalBlocker blocker(ui->Drive1);
        ui->Drive1->clear();
        ui->Drive1->addItems(volumes);
    }
    Drive1_Change();
    ui->lblExportName->hide();
    ui->Drive1->show();
}

void WexoExport::Drive1_Change()
{
    m_volumeRoot = ui->Drive1->currentText();
    // An empty box leaves the label as it was.
    if (!m_volumeRoot.isEmpty())
        ui->lblExportName->setText(QDir(m_volumeRoot).filePath(m_disketteFolder));
}

void WexoExport::optOther_Click()
{
    ui->lblExportFile->setText(QStringLiteral("Export Drive and Directory"));
    ui->Drive1->hide();
    ui->lblExportName->setText(ExportDestination::otherFolder());
    ui->lblExportName->show();
    // Browse stays disabled while a run is active.
    ui->cmdBrowse->setEnabled(!m_run->running());
}

void WexoExport::cmdBrowse_Click()
{
    // Browsing applies only to the Other destination.
    if (!ui->optOther->isChecked())
        return;
    shell::DirBrowse picker(this);
    const QString chosen = picker.GetPath(ui->lblExportName->text());
    if (!picker.cancelled())
        ui->lblExportName->setText(chosen);
}

void WexoExport::ListLEA_Click()
{
    if (m_selection.Loading)
        return;
    QList<ExportSelection::LEARow>& rows = m_selection.ListLEA();
    // Bounded by both counts in case the widget and the model differ in length.
    for (int i = 0; i < rows.size() && i < ui->ListLEA->count(); ++i)
        rows[i].selected = ui->ListLEA->item(i)->isSelected();
    ui->cmdExport->setEnabled(!m_run->running() && m_selection.anySelected());
}

void WexoExport::ListLEA_LostFocus()
{
    try {
        // SelectionSettled reruns SetupLists, whose queries may throw.
        m_selection.SelectionSettled();
    } catch (const RuntimeError& error) {
        reportError(QStringLiteral("SetupLists"), error.number(), error.description());
    }
    ui->cmdExport->setEnabled(!m_run->running() && m_selection.anySelected());
}

bool WexoExport::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ListLEA && event->type() == QEvent::FocusOut)
        ListLEA_LostFocus();
    // Never consumes the event; focus loss is only observed.
    return QWidget::eventFilter(watched, event);
}

void WexoExport::cmdExport_Click()
{
    // The selection as the list shows it now, whether or not the list lost
    // the focus first.
    ListLEA_LostFocus();
    // The destination is taken fresh on each export.
    m_run->setTarget(target());
    m_run->cmdExport_Click();
}

void WexoExport::cmdStop_Click()
{
    m_run->cmdStop_Click();
    // Disabled after one press; setRunning enables it again for the next run.
    ui->cmdStop->setEnabled(false);
}

void WexoExport::setRunning(bool running)
{
    ui->cmdExport->setEnabled(!running && m_selection.anySelected());
    ui->cmdStop->setEnabled(running);
    ui->cmdClose->setEnabled(!running);
    ui->cmdBrowse->setEnabled(!running && ui->optOther->isChecked());
    ui->frTypeofExport->setEnabled(!running);
    // Reapplies the per-period limits on the options once the frame is enabled again.
    if (!running)
        SetPeriodOptions();
    setPrintable(!running && !ui->txtData->document()->isEmpty());
}

bool WexoExport::printEnabled() const
{
    return ui->cmdPrint->isEnabled();
}

void WexoExport::setPrintable(bool printable)
{
    // Emits printEnabledChanged only when the state actually changes.
    if (ui->cmdPrint->isEnabled() == printable)
        return;
    ui->cmdPrint->setEnabled(printable);
    emit printEnabledChanged();
}

void WexoExport::PrintMe()
{
    if (!printEnabled())
        return;
    ui::PrintLog(*ui->txtData, false, this);
}

void WexoExport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = shell::maximizeInFrame(this, m_shown);
}

void WexoExport::closeEvent(QCloseEvent* event)
{
    // A running export is stopped, and the window closes once the engine
    // has returned: no file is closed under it.
    if (m_run->running()) {
        m_closeAfterRun = true;
        cmdStop_Click();
        event->ignore();
        return;
    }
    // Reached only when no run is active.
    m_run->engine().CloseExportFile();
    event->accept();
}

} // namespace wexo::exporting
