#include "WexoReport4.h"

#include "main/template/F1BookHandler.h"
#include "main/template/TemplateError.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoReport4.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <cmath>

namespace wexo::reports {

namespace {

// Twips of the template's column widths to pixels.
constexpr double kTwipsPerPixel = 15.0;

int roundedNumber(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) && std::fabs(value) < 1e9 ? int(std::nearbyint(value)) : 0;
}

} // namespace

WexoReport4::WexoReport4(shell::AppState& state, WexodBU& db, QWidget* parent)
    : ReportWindow(state, db, parent), ui(std::make_unique<Ui::WexoReport4>()), m_database(db)
{
    setObjectName(QStringLiteral("WexoReport4"));
    auto* panel = new QWidget(this);
    ui->setupUi(panel);
    // The list takes the place of the sheet while it is shown; its buttons
    // join the window's button panel.
    if (auto* frame = qobject_cast<QBoxLayout*>(layout()))
        frame->insertWidget(frame->indexOf(F1Book1()), panel, 1);
    if (auto* buttons = findChild<QWidget*>(QStringLiteral("Picture1"))) {
        if (auto* row = qobject_cast<QBoxLayout*>(buttons->layout())) {
            row->addWidget(ui->cmdOK);
            row->addWidget(ui->cmdCancel1);
        }
    }
    ui->selectionButtons->hide();
    ui->ListView1->setAllColumnsShowFocus(true);
    ShowSelection(false);
    connect(ui->cmdOK, &QPushButton::clicked, this, &WexoReport4::OkClicked);
    connect(ui->cmdCancel1, &QPushButton::clicked, this, &WexoReport4::Cancel1Clicked);
}

WexoReport4::~WexoReport4() = default;

void WexoReport4::setPause(qint16 status)
{
    engine().setPauseStatus(QVariant::fromValue<qint16>(status));
}

qint16 WexoReport4::pause()
{
    return engine().pauseStatus();
}

QString WexoReport4::Name(const QString& ending)
{
    return engine().GetDefinedNameFormulaString(m_entry.prefix + ending);
}

void WexoReport4::LoadBookCustomMidSetup()
{
    setPause(PauseReading);
    sheet::Book& book = F1Book1()->book();
    const QString sheetNumber = QString::number(book.current().index());
    for (int number = 1;; ++number) {
        book.recalc();
        m_entry = Entry{};
        m_entry.prefix = QStringLiteral("RPT_") + sheetNumber + u'_' + QString::number(number);
        m_entry.type = Name(QStringLiteral("_TYPE"));
        const QString type = m_entry.type.toUpper();
        if (type.isEmpty() || type == u"NONE")
            break;
        if (type != u"LVMULTI")
            continue;
        BuildList();
        ShowSelection(true);
        // A form printed without being shown still needs its answer.
        if (!isVisible()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
                frame->show();
            show();
        }
        setPause(PauseWaiting);
        QCoreApplication::processEvents();
        while (pause() == PauseWaiting)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (pause() == PauseAbandoned) {
            setPause(PauseCancelLoad);
            return;
        }
    }
    setPause(PauseContinue);
}

void WexoReport4::BuildList()
{
    // The query, and the names that hold it: _SQL_2 and _SQL_3 go on from
    // _SQL_1 when _SQL_2 holds any of it.
    QString query = Name(QStringLiteral("_SQL_1"));
    QStringList parts{m_entry.prefix + QStringLiteral("_SQL_1")};
    if (const QString second = Name(QStringLiteral("_SQL_2")); !second.isEmpty()) {
        const QString third = Name(QStringLiteral("_SQL_3"));
        query += second + third;
        parts << m_entry.prefix + QStringLiteral("_SQL_2");
        if (!third.isEmpty())
            parts << m_entry.prefix + QStringLiteral("_SQL_3");
    }
    const int columns = std::max(1, roundedNumber(Name(QStringLiteral("_COLCT"))));
    m_entry.returnColumn = roundedNumber(Name(QStringLiteral("_COLSELECTED")));
    m_entry.returnWidth = roundedNumber(Name(QStringLiteral("_RETWIDTH")));

    QTreeWidget* list = ui->ListView1;
    list->hide();
    list->clear();
    list->setColumnCount(columns);
    QStringList titles;
    for (int k = 1; k <= columns; ++k) {
        const QString number = QString::number(k);
        titles << Name(QStringLiteral("_COLTITLE_") + number);
        const int twips = roundedNumber(Name(QStringLiteral("_COLWIDTH_") + number));
        list->header()->resizeSection(k - 1, int(twips / kTwipsPerPixel));
    }
    list->setHeaderLabels(titles);

    // The template's query runs as its directives' queries do: checked,
    // its placeholders bound, and held to reading. A refused one is shown
    // with the entry's name and leaves the list empty, as a failed one. The
    // box of either names the sheet and the names that hold the query, as a
    // directive's names its sheet and cell.
    const QString place = QStringLiteral("sheet %1, list entry %2, its query in %3")
                              .arg(F1Book1()->book().current().name(), m_entry.prefix,
                                   parts.join(QStringLiteral(", ")));
    db::Recordset rows;
    try {
        const WexodBU::ErrorContext context(m_database, place);
        if (!engine().openQuery(rows, query, {}, QStringLiteral("GetRecordset"),
                                db::ReadBound::templateRows()))
            return;
    } catch (const RuntimeError& refusal) {
        WexoUtilities::ErrorProc(tmpl::placedError(refusal, place),
                                 QStringLiteral("Loading Workbook...") + m_entry.prefix);
        return;
    }
    if (rows.RecordCount() > 0)
        rows.MoveFirst();
    for (; !rows.Eof(); rows.MoveNext()) {
        auto* item = new QTreeWidgetItem(list);
        for (int k = 0; k < columns && k < rows.FieldCount(); ++k)
            item->setText(k, db::ValueText(rows.Value(k)));
    }
}

void WexoReport4::ShowSelection(bool shown)
{
    if (QObject* progress = engine().ProgressWindow()) {
        if (auto* window = qobject_cast<QWidget*>(progress))
            window->setVisible(!shown);
    }
    // The panel gives its room back to the sheet when the list goes.
    ui->lblIntro->parentWidget()->setVisible(shown);
    ui->lblIntro->setVisible(shown);
    ui->ListView1->setVisible(shown);
    ui->cmdOK->setVisible(shown);
    ui->cmdCancel1->setVisible(shown);
    for (const char* name : {"cmdPrint", "cmdApply", "cmdCancel"}) {
        if (auto* button = findChild<QWidget*>(QString::fromLatin1(name)))
            button->setVisible(!shown);
    }
}

void WexoReport4::StoreChunk(const QString& returnName, const QString& chunk)
{
    // A text constant: the chunk between double quotes, its own doubled.
    F1Book1()->book().setNameDefinition(
        returnName, u'"' + QString(chunk).replace(u'"', QStringLiteral("\"\"")) + u'"');
}

void WexoReport4::OkClicked()
{
    if (m_entry.type == u"LVMULTI") {
        QTreeWidget* list = ui->ListView1;
        QString chunk;
        int chunkNumber = 1;
        const auto returnName = [&] {
            return m_entry.prefix + QStringLiteral("_RET_") + QString::number(chunkNumber);
        };
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            if (!item->isSelected())
                continue;
            // Values go back as SQL literals, so a quote inside one cannot
            // end it early in the template's statement.
            if (!chunk.isEmpty())
                chunk += u',';
            chunk += db::QuoteLiteral(item->text(m_entry.returnColumn - 1));
            if (m_entry.returnWidth <= chunk.length()) {
                StoreChunk(returnName(), chunk);
                chunk.clear();
                ++chunkNumber;
            }
        }
        if (chunk.isEmpty() && chunkNumber == 1) {
            ui::DialogService::instance().message(
                QStringLiteral("Nothing Selected"),
                QStringLiteral("Click OK, \r\nthen make selection(s)"), ui::Buttons::Ok,
                ui::Icon::None, this);
            return;
        }
        if (!chunk.isEmpty())
            StoreChunk(returnName(), chunk);
    }
    F1Book1()->book().recalc();
    setPause(PauseTaken);
    ShowSelection(false);
}

void WexoReport4::Cancel1Clicked()
{
    setPause(PauseAbandoned);
    ShowSelection(false);
}

void WexoReport4::closeEvent(QCloseEvent* event)
{
    // Closing while a list waits for its answer abandons the load; the
    // engine then closes the window itself.
    if (pause() == PauseWaiting) {
        Cancel1Clicked();
        event->ignore();
        return;
    }
    ReportWindow::closeEvent(event);
}

} // namespace wexo::reports
