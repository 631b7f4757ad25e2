/*
 * Runs an ImportEngine over one or more files and answers its callbacks. The constructor builds
 * the window's own WexoVars, WexoUtilities and WexodBU, linked to each other and to the program's
 * connection. The first import creates the engine through the factory. cmdImport_Click connects
 * the engine's signals directly, so while BeginImport runs a file, the engine calls back into
 * onControlStatusChange for locks, onStatusChange for progress and log text, and getData.
 * importFile brackets each file: it resets stop and lock state, then releases locks afterwards.
 * m_running gates the buttons, the file-name handler and closing.
 */
#include "WexoImport.h"

#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/MaximizeInFrame.h"
#include "main/shell/Progress.h"
#include "main/shell/Wexodb.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LogPrint.h"
#include "ui_WexoImport.h"
#include "util/WexoUtilities.h"
#include "util/WexoVars.h"
#include "util/WexodBU.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace wexo::entry {

using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

const QString CrLf = QStringLiteral("\r\n");
// Lock name set on each of a file's data sets during the handshake and released when the file
// ends.
const QString LockName = QStringLiteral("IMPORT");

// A data set cut from its packed key: LEA 8, fiscal year 4, period 4 and
// column code 4 characters, each trimmed.
struct PackedKey
{
    QString lea, fiscalYear, period, colCode;

    // mid() past the end gives empty text, so a short key yields empty trailing fields; e.g. an
    // 8-character key gives only lea.
    explicit PackedKey(const QString& key)
        : lea(key.mid(0, 8).trimmed()), fiscalYear(key.mid(8, 4).trimmed()),
          period(key.mid(12, 4).trimmed()), colCode(key.mid(16, 4).trimmed())
    {}
};

// A number as the log writes it: a blank where a minus sign would stand.
QString signedText(int number)
{
    // -5 gives "-5" and 7 gives " 7", so numbers line up in the log.
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number);
}

} // namespace

WexoImport::WexoImport(const EntryContext& context, EngineFactory makeEngine, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoImport>()), m_context(context),
      m_makeEngine(std::move(makeEngine)), m_vars(std::make_shared<WexoVars>()),
      m_utilities(std::make_shared<WexoUtilities>()), m_db(std::make_shared<WexodBU>())
{
    ui->setupUi(this);
    m_progress = new shell::Progress(this);
    m_progress->hide();
    ui->txtInputFileName->clear();
    const QString period = m_context.state->CurrentPeriod;
    // Periods I1, I2 and I3 allow only an "other" import.
    if (period == QLatin1String("I1") || period == QLatin1String("I2") ||
        period == QLatin1String("I3"))
        ui->optOfficial->setEnabled(false);
    // Restored in closeEvent.
    m_startDir = QDir::currentPath();
    // The auto-run box, which also suppresses the lock dialog, is shown only with the /IMPAUTO
    // switch.
    ui->ChkAutoRun->setVisible(m_context.hasSwitch(QStringLiteral("/IMPAUTO")));
    ui->cmdImport->setEnabled(false);
    ui->cmdPrint->setEnabled(false);
    ui->cmdStop->setEnabled(false);
    // Without a review window to go to, the window only closes.
    ui->cmdCloseTRC->setEnabled(bool(m_context.openReview));

    // The window's own library objects, on the program's one connection.
    if (m_context.copyStateIntoVars)
        m_context.copyStateIntoVars(*m_vars);
    // Utilities and database object share m_vars and refer to each other.
    m_utilities->LinkVars(m_vars);
    m_db->LinkVars(m_vars);
    m_db->setDBConnection(m_context.db->DBConnection());
    m_db->LinkUtils(m_utilities);
    m_utilities->LinkDB(m_db);

    connect(ui->txtInputFileName, &QLineEdit::textChanged, this, &WexoImport::onFileNameChanged);
    connect(ui->optOfficial, &QRadioButton::toggled, this, &WexoImport::onOfficialToggled);
    connect(ui->optOther, &QRadioButton::toggled, this, &WexoImport::onOtherToggled);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &WexoImport::cmdBrowse_Click);
    connect(ui->cmdImport, &QPushButton::clicked, this, &WexoImport::cmdImport_Click);
    connect(ui->cmdStop, &QPushButton::clicked, this, &WexoImport::cmdStop_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &WexoImport::PrintMe);
    connect(ui->cmdClose, &QPushButton::clicked, this, &WexoImport::close);
    // The flag tells closeEvent to open the review window; it is cleared again if the close is
    // refused, e.g. during a run.
    connect(ui->cmdCloseTRC, &QPushButton::clicked, this, [this] {
        m_closeTRC = true;
        if (!close())
            m_closeTRC = false;
    });
}

WexoImport::~WexoImport() = default;

QStringList WexoImport::fileList(const QString& text)
{
    const QStringList parts = text.split(u';', Qt::SkipEmptyParts);
    if (parts.size() <= 1)
        return parts;
    // "in;a.dat;;b.dat" gives "in/a.dat" and "in/b.dat". A single part is returned as it is, and
    // empty text gives an empty list.
    const QDir folder(parts.first());
    QStringList files;
    for (qsizetype i = 1; i < parts.size(); ++i)
        files << folder.filePath(parts[i]);
    return files;
}

void WexoImport::onFileNameChanged(const QString& text)
{
    const bool named = !text.trimmed().isEmpty();
    ui->cmdImport->setEnabled(named && !m_running);
    // Blank text clears the list.
    m_fileList = named ? fileList(text) : QStringList();
}

// Delete-only-what-is-imported is never in force together with an official
// import.
void WexoImport::onOfficialToggled(bool checked)
{
    if (!checked)
        return;
    ui->optDeleteAll->setChecked(true);
    ui->optDeleteFundsImported->setEnabled(false);
}

void WexoImport::onOtherToggled(bool checked)
{
    if (!checked)
        return;
    ui->optDeleteFundsImported->setEnabled(true);
    ui->optDeleteFundsImported->setChecked(true);
}

bool WexoImport::logHasText() const
{
    // Fewer than two characters count as an empty log.
    return ui->Text1->toPlainText().size() >= 2;
}

void WexoImport::cmdBrowse_Click()
{
    const QStringList files = DialogService::instance().openFiles(
        QStringLiteral("Import"), QDir::currentPath(),
        QStringLiteral("All Files (*);;Text Files (*.txt);;WEXO Export Files (*.dat)"), this);
    if (files.isEmpty())
        return;
    if (files.size() == 1) {
        ui->txtInputFileName->setText(files.first());
    } else {
        // The folder, then the names in it, as a typed list is read.
        QStringList parts{QFileInfo(files.first()).absolutePath()};
        for (const QString& file : files)
            parts << QFileInfo(file).fileName();
        ui->txtInputFileName->setText(parts.join(u';'));
    }
    ui->cmdImport->setEnabled(!ui->txtInputFileName->text().trimmed().isEmpty());
    ui->cmdPrint->setEnabled(logHasText());
    ui->cmdBrowse->setEnabled(true);
    ui->cmdClose->setEnabled(true);
    ui->cmdCloseTRC->setEnabled(bool(m_context.openReview));
    ui->cmdStop->setEnabled(false);
}

void WexoImport::setRunningButtons(bool running)
{
    ui->cmdStop->setEnabled(running);
    ui->cmdPrint->setEnabled(!running);
    ui->cmdImport->setEnabled(!running);
    ui->cmdBrowse->setEnabled(!running);
    ui->cmdClose->setEnabled(!running);
    ui->cmdCloseTRC->setEnabled(!running && m_context.openReview);
}

// Created on first use and kept across runs.
ImportEngine& WexoImport::engine()
{
    if (!m_engine)
        m_engine = m_makeEngine();
    return *m_engine;
}

void WexoImport::cmdImport_Click()
{
    // Guards against re-entry through events processed during a run.
    if (m_running)
        return;
    ImportEngine& engine = this->engine();
    // Drops connections from an earlier run, so each signal reaches one handler once.
    engine.disconnect(this);
    // Direct connections run each handler inside the engine's emit, before the engine carries on.
    connect(&engine, &ImportEngine::ControlStatusChange, this, &WexoImport::onControlStatusChange,
            Qt::DirectConnection);
    connect(&engine, &ImportEngine::StatusChange, this, &WexoImport::onStatusChange,
            Qt::DirectConnection);
    connect(
        &engine, &ImportEngine::DataReady, this, [&engine] { engine.getData(); },
        Qt::DirectConnection);

    m_running = true;
    setRunningButtons(true);
    const ImportEngine::Options options{
        {QStringLiteral("LOCK"), QStringLiteral("LOCKYES")},
        {QStringLiteral("DATA"), QStringLiteral("TRANSFERDATANO")},
        {QStringLiteral("WEXODB"), QStringLiteral("USEWEXODBYES")},
        {QStringLiteral("DLLVERSIONS"), m_context.hasSwitch(QStringLiteral("/DLLVERSIONS"))
                                            ? QStringLiteral("YES")
                                            : QStringLiteral("NO")},
    };
    // Every file the user named is imported, in order, until one stops.
    const QStringList files = m_fileList;
    for (const QString& file : files) {
        if (!importFile(engine, file, options))
            break;
    }
    m_running = false;
    setRunningButtons(false);
}

bool WexoImport::importFile(ImportEngine& engine, const QString& file,
                            const ImportEngine::Options& options)
{
    m_currentFile = file;
    // Resets a STOP left over from an earlier file or run.
    engine.setStopSTatus(QStringLiteral("RUN"));
    // Lock state belongs to one file and starts empty.
    m_locksHeld = false;
    m_lockList.clear();
    bool goOn = true;
    try {
        engine.BeginImport(m_db, m_vars, m_utilities, file, ui->optOfficial->isChecked(),
                           ui->optDeleteAll->isChecked(), ui->ChkAutoRun->isChecked(), options,
                           m_progress);
    } catch (const RuntimeError& error) {
        // Error 53 is reported as an unopenable file; any other RuntimeError is logged with its
        // number, description and source.
        if (error.number() == 53) {
            MessageOutput(QStringLiteral("Could not open Import filename: ") +
                          ui->txtInputFileName->text() + CrLf);
        } else {
            logError(WexoUtilities::ErrorText(error.number(), error.description(), error.source()));
        }
        goOn = false;
    } catch (const std::exception& error) {
        logError(QString::fromLocal8Bit(error.what()) + CrLf);
        goOn = false;
    }
    // The file's locks go whatever happened to it.
    releaseLocks();
    // A stop request ends the run after the current file.
    if (engine.StopSTatus() == QLatin1String("STOP")) {
        ui->ProgressBar1->setValue(0);
        goOn = false;
    }
    return goOn;
}

void WexoImport::logError(const QString& text)
{
    // The connection's error list, when it has any, replaces the given text.
    const QString errors = AllErrors();
    MessageOutput(QStringLiteral("unknown error") + CrLf + (errors.isEmpty() ? text : errors) +
                  CrLf);
}

void WexoImport::releaseLocks()
{
    // The flag makes a second call a no-op.
    if (!m_locksHeld)
        return;
    for (const QString& key : std::as_const(m_lockList)) {
        const PackedKey dataSet(key);
        m_context.locks->SetOrReleaseLock(QStringLiteral("RELEASE"), dataSet.lea, dataSet.period,
                                          LockName, dataSet.colCode, dataSet.fiscalYear);
    }
    m_locksHeld = false;
}

QStringList WexoImport::dataSetKeys(const ImportEngine& engine) const
{
    QStringList keys;
    for (int n = 1; n <= 5; ++n) {
        for (const QString& item : engine.GetStatusData(n)) {
            // The first 20 characters hold the packed key (8+4+4+4); duplicates across lists 1 to
            // 5 are dropped, keeping first-seen order.
            const QString key = item.left(20);
            if (!keys.contains(key))
                keys << key;
        }
    }
    return keys;
}

void WexoImport::onControlStatusChange()
{
    ImportEngine& engine = this->engine();
    // A failure inside the handshake must never let the engine write.
    try {
        m_lockList = dataSetKeys(engine);
        // Each holder is named once, with the data sets of the file it holds.
        QString message;
        // Every data set is checked before any lock is set, so a single held lock sets none.
        for (const QString& key : std::as_const(m_lockList)) {
            const PackedKey dataSet(key);
            message = WexoUtilities::JoinLockLists(
                message, m_context.locks->CheckLock(dataSet.lea, dataSet.fiscalYear, dataSet.period,
                                                    dataSet.colCode, QString()));
        }
        if (message.isEmpty()) {
            // Marked before setting, so releaseLocks can undo a partly set group.
            m_locksHeld = true;
            for (const QString& key : std::as_const(m_lockList)) {
                const PackedKey dataSet(key);
                // Another user who took a lock since the check keeps it.
                message = WexoUtilities::JoinLockLists(
                    message, m_context.locks->SetOrReleaseLock(
                                 QStringLiteral("SET"), dataSet.lea, dataSet.period, LockName,
                                 dataSet.colCode, dataSet.fiscalYear));
            }
            if (message.isEmpty()) {
                // The locks stay until importFile releases them after BeginImport returns.
                engine.setControlStatus(QStringLiteral("PROCEED"));
                return;
            }
            releaseLocks();
        }
        message += CrLf;
        MessageOutput(QStringLiteral("Data Locked") + CrLf + message + CrLf);
        // Under auto-run the message goes only to the log, with no dialog.
        if (!ui->ChkAutoRun->isChecked()) {
            DialogService::instance().message(QStringLiteral("Data Locked"), message, Buttons::Ok,
                                              Icon::None, this);
        }
        engine.setControlStatus(QStringLiteral("STOP"));
    } catch (const std::exception&) {
        // Any exception releases what was set and refuses the engine.
        releaseLocks();
        engine.setControlStatus(QStringLiteral("STOP"));
    }
}

void WexoImport::onStatusChange()
{
    ImportEngine& engine = this->engine();
    ui->ProgressBar1->setValue(engine.Progress());
    ui->lblStatusBar->setText(engine.pStatus());
    const QString text = engine.getText();
    // Engine text is appended as it comes, without added line breaks.
    if (!text.isEmpty())
        MessageOutput(text, 3);
}

void WexoImport::cmdStop_Click()
{
    ui->lblStatusBar->setText(QStringLiteral("Stopped"));
    // The engine reads the flag during BeginImport; importFile then sees STOP and ends the run.
    engine().setStopSTatus(QStringLiteral("STOP"));
    QCoreApplication::processEvents();
    ui->cmdStop->setEnabled(false);
    ui->cmdBrowse->setEnabled(true);
    ui->cmdPrint->setEnabled(logHasText());
}

void WexoImport::MessageOutput(const QString& msgstr, int)
{
    // A copy of the cursor moved to the end, so the user's position is overwritten and the view
    // follows the new text.
    QTextCursor cursor = ui->Text1->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(msgstr);
    ui->Text1->setTextCursor(cursor);
}

QString WexoImport::AllErrors() const
{
    QString text;
    const std::shared_ptr<db::Connection> connection = m_context.db->DBConnection();
    if (!connection)
        return text;
    for (const db::DbError& error : connection->Errors()) {
        // Error 5 with source "X" gives "Error # 5", an indented description, then "    (Source:
        // X)".
        text += QStringLiteral("Error #") + signedText(error.number) + CrLf +
                QStringLiteral("    ") + error.description + CrLf +
                QStringLiteral("    (Source: ") + error.source + u')' + CrLf;
    }
    return text;
}

void WexoImport::PrintMe()
{
    // Printing follows the Print button, so an invocation during a run does nothing.
    if (!ui->cmdPrint->isEnabled())
        return;
    ui::PrintLog(*ui->Text1, true, this);
}

void WexoImport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = shell::maximizeInFrame(this, m_shown);
}

void WexoImport::closeEvent(QCloseEvent* event)
{
    // No run goes on without its window: closing asks the run to stop, and
    // the window closes once the engine has returned.
    if (m_running) {
        cmdStop_Click();
        event->ignore();
        return;
    }
    event->accept();
    // The progress window is deleted here and the pointer cleared.
    delete m_progress;
    m_progress = nullptr;
    // Opens the review window only when the close came from the CloseTRC button.
    if (m_closeTRC && m_context.openReview)
        m_context.openReview();
    QDir::setCurrent(m_startDir);
}

} // namespace wexo::entry
