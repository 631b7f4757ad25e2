/*
 * Lists the data sets found in four data tables and deletes the ones the user selects. The first
 * show queues BuildDatasetList, which runs one union query and fills both the tree and m_keys, a
 * parallel list indexed by the row number shown in column 0. cmdDelete_Click walks the selected
 * rows and maps each one to its key. deleteDataSet then checks and sets a lock, and runDeletes
 * removes the data set from all four tables in one transaction. m_busy is set while a build or
 * deletion runs; it blocks closing, the selection handler and the Enter/Space toggle.
 */
#include "WexoDelete.h"

#include "BoundSql.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/shell/Module1.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoDelete.h"
#include "util/WexoUtilities.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>

namespace wexo::entry {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

// The lock name deleteDataSet sets on a data set before deleting it, and releases again after a
// failed delete.
const QString LockName = QStringLiteral("DATASETS");

// The four tables of a data set, in the order they are deleted, and the label
// of the status after a delete.
struct DataTable
{
    // Appended straight after the owner prefix, both in the list query and in each delete
    // statement.
    const char* table;
    // Padded text shown after the row count in the "Deleted N ..." status.
    const char* label;
};
const DataTable DataTables[] = {
    {"USERGL", " General Ledger "},
    {"USERELEMENT", " Supplemental "},
    {"EXPLANATION", " Explanations  "},
    {"TRCLog", " TRCLog  "},
};

// Lets the window repaint status and progress during long loops. It also lets user input through
// mid-loop, which is why the handlers check m_busy.
void yieldToEvents()
{
    QCoreApplication::processEvents();
}

} // namespace

// A data set as the key list holds it: LEAID, fiscal year, period and column
// code joined by tabs, with the values as stored.
struct WexoDelete::Key
{
    // Values are kept as the text the list query returned; the fiscal year is converted only when
    // the deletes bind it.
    QString lea, fiscalYear, period, colCode;

    static Key of(const QString& text)
    {
        const QStringList parts = text.split(u'\t');
        // value() gives an empty string for a missing part, so "A\t2020" yields lea "A",
        // fiscalYear "2020", and empty period and colCode.
        return {parts.value(0), parts.value(1), parts.value(2), parts.value(3)};
    }
};

WexoDelete::WexoDelete(const EntryContext& context, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoDelete>()), m_context(context)
{
    ui->setupUi(this);
    // Close stays off until the first build finishes.
    ui->cmdClose->setEnabled(false);
    ui->ListViewSelect->setHeaderLabels(
        {QStringLiteral(" "), QStringLiteral("LEA"), QStringLiteral("Name"),
         QStringLiteral("Period"), QStringLiteral("Fiscal Year"), QStringLiteral("Type of Data")});
    WexoUtilities::FullRowSelect(ui->ListViewSelect, true);
    ui->ListViewSelect->header()->setSectionsClickable(true);
    // The list itself is filtered for key presses and its viewport for resizes; eventFilter tells
    // them apart.
    ui->ListViewSelect->installEventFilter(this);
    ui->ListViewSelect->viewport()->installEventFilter(this);
    ui->lblNotes->setText(QStringLiteral("Note 1: Click on row number to select the row."));

    // A rebuild clears the list, which emits a selection change; m_busy keeps that from touching
    // the Delete button.
    connect(ui->ListViewSelect, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_busy)
            ui->cmdDelete->setEnabled(ListViewSelectNumSelected() >= 1);
    });
    // Sorting reorders rows, so deletion finds keys by the number in column 0, not by position.
    // That number is right-justified to width 3, so "  9" sorts before " 10".
    connect(ui->ListViewSelect->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ui->ListViewSelect->sortItems(column, Qt::AscendingOrder); });
    connect(ui->cmdDelete, &QPushButton::clicked, this, &WexoDelete::cmdDelete_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &WexoDelete::close);
    // The list is built once the window shows, so that the user sees it and
    // its progress being built; until then the window may not close.
    m_busy = true;
}

void WexoDelete::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_built limits the build to one per window, however often it is shown again.
    if (m_built)
        return;
    m_built = true;
    // Queued, so the build starts from the event loop after the show has been handled.
    QMetaObject::invokeMethod(
        this,
        [this] {
            BuildDatasetList();
            // BuildDatasetList restores m_busy to its value on entry, which is true here; this
            // line is what first lets the window close.
            m_busy = false;
            ui->cmdClose->setEnabled(true);
        },
        Qt::QueuedConnection);
}

WexoDelete::~WexoDelete() = default;

void WexoDelete::setStatus(const QString& text)
{
    ui->lblStatusBar->setText(text);
    // Paints at once, since the loops only reach the event loop through processEvents.
    ui->lblStatusBar->repaint();
}

void WexoDelete::setProgress(int percent)
{
    ui->ProgressBar1->setValue(percent);
}

void WexoDelete::BuildDatasetList()
{
    // The previous value is restored at the end, so a rebuild inside a deletion run leaves the
    // window busy.
    const bool wasBusy = std::exchange(m_busy, true);
    setStatus(QStringLiteral("Building List"));
    setProgress(5);
    yieldToEvents();
    QTreeWidget* list = ui->ListViewSelect;
    list->clear();
    list->hide();
    // Cleared together with the list so that key k-1 always belongs to the row numbered k.
    m_keys.clear();

    // Concatenated directly before table names, so an owner "dbo." gives "dbo.USERGL" and
    // "dbo.LEA".
    const QString owner = m_context.state->DBOwner;
    QString sql;
    // UNION drops identical rows, so a data set present in several tables is listed once, because
    // its six selected columns match.
    for (const DataTable& table : DataTables) {
        if (!sql.isEmpty())
            sql += QStringLiteral("  Union ");
        sql += QStringLiteral(" Select a.LEAID, b.Name, a.FiscalYear, a.Period, a.ColCode, "
                              "b.CCode    From ") +
               owner + QString::fromLatin1(table.table) + QStringLiteral(" a, ") + owner +
               QStringLiteral("LEA b    Where a.LEAID = b.LEAID    Group by b.CCode, a.LEAID, "
                              "b.Name, a.FiscalYear, a.Period, a.ColCode ");
    }
    // Positions 6,2,1,4,3,5 sort by CCode, Name, LEAID, Period, FiscalYear, ColCode.
    sql += QStringLiteral("  Order by 6,2,1,4,3,5 ");
    const std::shared_ptr<db::Recordset> rows = m_context.db->GetRecordset(sql);
    setProgress(50);
    // A missing, closed or empty recordset leaves the list empty.
    if (rows && rows->IsOpen() && !rows->Eof()) {
        const qint64 count = rows->RecordCount();
        QString period, periodText, colCode, colCodeText;
        // 1-based row number, shown in column 0 and used as m_keys index plus one.
        qint64 k = 1;
        for (; !rows->Eof(); rows->MoveNext(), ++k) {
            const QString lea = db::ValueText(rows->Value(QStringLiteral("LEAID")));
            const QString year = db::ValueText(rows->Value(QStringLiteral("FiscalYear")));
            const QString rowPeriod = db::ValueText(rows->Value(QStringLiteral("Period")));
            const QString rowColCode = db::ValueText(rows->Value(QStringLiteral("ColCode")));
            // Descriptions are looked up only when the value differs from the previous row's; the
            // assignment inside the call records the new value.
            if (k == 1 || rowPeriod != period)
                periodText = shell::Module1::PeriodDesc(period = rowPeriod);
            if (k == 1 || rowColCode != colCode)
                colCodeText = shell::Module1::ColCodeDesc(colCode = rowColCode);
            m_keys << QStringList{lea, year, rowPeriod, rowColCode}.join(u'\t');
            // Two-digit following year: "2023" gives 24 and shows "2023/24"; "1999" gives 0,
            // padded to "1999/00".
            const int following = (year.trimmed().toInt() + 1) % 100;
            new QTreeWidgetItem(
                list, {QString::number(k).rightJustified(3),
                       db::ValueText(rows->Value(QStringLiteral("CCode"))) + u'-' + lea,
                       db::ValueText(rows->Value(QStringLiteral("Name"))), periodText,
                       year + u'/' + QStringLiteral("%1").arg(following, 2, 10, QLatin1Char('0')),
                       colCodeText});
            // Spans 50 to 100: with count 4, the row with k 3 sets 50 + 50*2/4 = 75.
            setProgress(int(50 + 50 * (k - 1) / count));
            yieldToEvents();
        }
    }
    list->show();
    setProgress(100);
    // The bar reaches 100, then resets to 0 for the next task.
    setProgress(0);
    setStatus(QString());
    m_busy = wasBusy;
}

int WexoDelete::ListViewSelectNumSelected() const
{
    return int(ui->ListViewSelect->selectedItems().size());
}

void WexoDelete::cmdDelete_Click()
{
    // Close stays off and m_busy set for the whole run, whichever branch is taken.
    ui->cmdClose->setEnabled(false);
    m_busy = true;
    QString lockedText;
    QString failedText;
    // Reachable when the Delete button was toggled on by Enter or Space with no row selected.
    if (ListViewSelectNumSelected() == 0) {
        DialogService::instance().message(QStringLiteral("Delete Data"),
                                          QStringLiteral("Nothing Selected to Delete"), Buttons::Ok,
                                          Icon::None, this);
        ui->cmdDelete->setEnabled(false);
    } else if (DialogService::instance().message(
                   QStringLiteral("Delete"),
                   QStringLiteral("This will Delete    ALL    \r Data in the Selected Group(s)\r"
                                  "Including General Ledger and Supplemental.\r\rOK to Delete?"),
                   Buttons::OkCancel, Icon::None, this) != Answer::Ok) {
        setStatus(QStringLiteral("Canceled"));
        m_context.pause(2);
        setStatus(QString());
    } else {
        setStatus(QStringLiteral("Deleting"));
        ui->cmdDelete->setEnabled(false);
        QTreeWidget* list = ui->ListViewSelect;
        const int count = list->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            // Progress counts every row, selected or not: with 8 rows it steps 12, 25, 37 and so
            // on up to 100.
            setProgress(100 * (i + 1) / count);
            const QTreeWidgetItem* row = list->topLevelItem(i);
            if (!row->isSelected())
                continue;
            // The row number is the row's link to its key, whatever the order.
            const QString keyText = m_keys.value(row->text(0).trimmed().toInt() - 1);
            setStatus(QStringLiteral("Deleting ") +
                      WexoUtilities::Replace(keyText, QStringLiteral("\t"), QStringLiteral("   ")));
            // The five visible columns joined by tabs; it is used only in the locked and failed
            // reports.
            const QString description =
                QStringList{row->text(1), row->text(2), row->text(3), row->text(4), row->text(5)}
                    .join(u'\t');
            // Locked and failed data sets accumulate over the run and are reported once each
            // below.
            deleteDataSet(Key::of(keyText), description, lockedText, failedText);
        }
        if (!lockedText.isEmpty()) {
            DialogService::instance().message(
                QStringLiteral("Locked Datasets"),
                QStringLiteral("The following datasets were locked and could not be deleted: ") +
                    lockedText,
                Buttons::Ok, Icon::None, this);
        }
        if (!failedText.isEmpty()) {
            DialogService::instance().message(
                QStringLiteral("Datasets Not Deleted"),
                QStringLiteral("The following datasets could not be deleted: ") + failedText,
                Buttons::Ok, Icon::None, this);
        }
        // The rebuild shows what is left. It restores m_busy to the true set above, and the end of
        // this method clears it.
        BuildDatasetList();
        ui->cmdDelete->setEnabled(false);
    }
    m_busy = false;
    ui->cmdClose->setEnabled(true);
}

void WexoDelete::deleteDataSet(const Key& key, const QString& description, QString& lockedText,
                               QString& failedText)
{
    shell::LockService& locks = *m_context.locks;
    // Any text returned counts as a lock already held, whatever its name.
    QString held = locks.CheckLock(key.lea, key.fiscalYear, key.period, key.colCode, QString());
    if (held.isEmpty()) {
        // Non-empty text from the SET call also means the lock could not be taken.
        held = locks.SetOrReleaseLock(QStringLiteral("SET"), key.lea, key.period, LockName,
                                      key.colCode, key.fiscalYear);
    }
    if (!held.isEmpty()) {
        lockedText += QStringLiteral("\r\n  For: ") + description + held;
        return;
    }
    const QString failure = runDeletes(key);
    if (!failure.isEmpty()) {
        failedText +=
            QStringLiteral("\r\n  For: ") + description + QStringLiteral("\r\n    ") + failure;
        // The deletes were rolled back, so the lock row still exists and is released here.
        locks.SetOrReleaseLock(QStringLiteral("RELEASE"), key.lea, key.period, LockName,
                               key.colCode, key.fiscalYear);
    }
}

// The four deletes of a data set, all or nothing. The lock row lies among the
// data set's elements, so a committed delete takes it too.
QString WexoDelete::runDeletes(const Key& key)
{
    shell::Wexodb& database = *m_context.db;
    const std::shared_ptr<db::Connection> connection = database.DBConnection();
    // The exception is not caught in this method or in cmdDelete_Click.
    if (!connection)
        throw db::Connection::ClosedError(QStringLiteral("Execute"));
    // Nothing is shown here: the run tells every data set not deleted once,
    // with the reason returned.
    if (!connection->BeginTrans())
        return BoundSql::failure(*connection);
    // The same four bound values serve every table; the fiscal year passes through
    // BoundSql::fiscalYear.
    const QVariantList params{key.lea, BoundSql::fiscalYear(key.fiscalYear), key.period,
                              key.colCode};
    for (const DataTable& table : DataTables) {
        QString failure;
        // An empty optional means the statement failed, with the reason placed in failure.
        const std::optional<int> deleted = BoundSql::tryExecute(
            database,
            QStringLiteral("Delete from ") + m_context.state->DBOwner +
                QString::fromLatin1(table.table) +
                QStringLiteral(
                    " Where LEAID = ? and FiscalYear = ? and Period = ? and ColCode = ?"),
            params, failure);
        if (!deleted) {
            // Rolls back this data set's deletes from the earlier tables as well.
            connection->RollbackTrans();
            return failure;
        }
        // Only tables that lost rows update the status, so it ends on the last such table.
        if (*deleted > 0)
            setStatus(QStringLiteral("Deleted ") + QString::number(*deleted) +
                      QString::fromLatin1(table.label));
    }
    if (!connection->CommitTrans()) {
        // The reason is taken before the rollback.
        const QString failure = BoundSql::failure(*connection);
        connection->RollbackTrans();
        return failure;
    }
    return QString();
}

bool WexoDelete::eventFilter(QObject* watched, QEvent* event)
{
    // The columns follow the list's own width: a window opened maximized in
    // the frame lays its list out after its own resize.
    if (watched == ui->ListViewSelect->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    // Enter or space in the list flips Delete.
    if (watched == ui->ListViewSelect && event->type() == QEvent::KeyPress && !m_busy) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // Returning true consumes the key, so the list does not act on it too.
            ui->cmdDelete->setEnabled(!ui->cmdDelete->isEnabled());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WexoDelete::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Coming back to the window re-enables Close when nothing is running.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_busy)
        ui->cmdClose->setEnabled(true);
}

void WexoDelete::closeEvent(QCloseEvent* event)
{
    // A list build or a deletion run finishes before the window goes.
    if (m_busy)
        event->ignore();
    else
        event->accept();
}

void WexoDelete::sizeColumns()
{
    // The ratios sum to 1.00. With width 1050, column 0 gets 50 + 21 = 71, and the others get 1000
    // times their ratio: 90, 320, 260, 110 and 200.
    const double ratios[] = {0.02, 0.09, 0.32, 0.26, 0.11, 0.20};
    const int width = ui->ListViewSelect->viewport()->width();
    // The row number keeps room for its digits.
    ui->ListViewSelect->setColumnWidth(0, 50 + int(width * ratios[0]));
    for (int c = 1; c < 6; ++c)
        ui->ListViewSelect->setColumnWidth(c, int((width - 50) * ratios[c]));
}

} // namespace wexo::entry
