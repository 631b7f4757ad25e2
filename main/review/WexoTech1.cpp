/*
 * Runs the review window: the report box shows the engine's own report document, and the option
 * buttons are read into the engine's options before each run and before opening explanations.
 * While the engine runs, the buttons and option frames are disabled and Close is refused;
 * afterwards the window grows to the report's printed width. Scrolling to either end of the box
 * reads the neighbouring part of a long report back, and printing reads it a part at a time into
 * the printer. Explanations open through the main window's command and are then pointed at the
 * reviewed column.
 */
#include "WexoTech1.h"

#include "PeriodColumnOptions.h"
#include "WexoExpl.h"
#include "main/shell/AppState.h"
#include "main/shell/GrowInFrame.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PaperSize.h"
#include "platform/ui/RTFPrint.h"
#include "ui_WexoTech1.h"
#include "util/WexoUtilities.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCloseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>

namespace wexo::review {

namespace {

// One inch, at 1440 twips to the inch, for every page margin.
constexpr int MarginTwips = 1440;
// 1440 twips per inch over 96 pixels per inch gives 15.
constexpr int TwipsPerPixel = 15;

} // namespace

WexoTech1::WexoTech1(const shell::AppState& app, WexodBU& db, WexoUtilities& utils, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoTech1>()), m_app(app), m_engine(app, db, utils)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->ListView1->hide();
    // Widths in twips, turned into pixels by integer division: 500 gives 33, 700 gives 46, 1000
    // gives 66 and 1200 gives 80.
    const int widths[] = {500, 700, 1000, 1200};
    for (int column = 0; column < 4; ++column)
        ui->ListView1->setColumnWidth(column, widths[column] / TwipsPerPixel);

    // The box displays the engine's document itself, so whatever the engine writes to the report
    // appears in it; the destructor swaps it out for that reason.
    ui->Text1->setDocument(&m_engine.report().document());
    // Lays the box out at the printed page width with one-inch margins before any run.
    ui::RTFPrint::WYSIWYG_RTF(*ui->Text1, MarginTwips, MarginTwips);
    SetPeriodOptions();
    ui->cbStop->setEnabled(false);

    // Every scroll may read another part of the report; ReadBackReport keeps its own scroll
    // changes from starting a second read.
    connect(ui->Text1->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &WexoTech1::ReadBackReport);
    connect(ui->cbStart, &QPushButton::clicked, this, &WexoTech1::cbStart_Click);
    connect(ui->cbStop, &QPushButton::clicked, this, &WexoTech1::cbStop_Click);
    connect(ui->cbClose, &QPushButton::clicked, this, &QWidget::close);
    connect(ui->cbPrint, &QPushButton::clicked, this, [this] { PrintMe(true); });
    connect(ui->cmdExplanations, &QPushButton::clicked, this, &WexoTech1::cmdExplanations_Click);
    connect(&m_engine, &ReviewEngine::progressChanged, this,
            [this](int percent, const QString& caption) {
                ui->ProgressBar1->setValue(percent);
                ui->ProgressBarLabel->setText(caption);
                // repaint paints the caption at once rather than at a later pass of the event
                // loop.
                ui->ProgressBarLabel->repaint();
            });
}

WexoTech1::~WexoTech1()
{
    // The report document belongs to the engine, which goes first.
    ui->Text1->setDocument(new QTextDocument(ui->Text1));
}

void WexoTech1::SetPeriodOptions()
{
    SetPeriodColumnOptions(
        m_app, {ui->rb_Budget, ui->rb_Actual, ui->rb_ActualToDate, ui->rb_ProjectedTotals});
    const QString& period = m_app.CurrentPeriod;
    // Only periods I1, I2 and I3 enable these phases and start checked on All; Supplemental is
    // disabled for them.
    if (period == QLatin1String("I1") || period == QLatin1String("I2") ||
        period == QLatin1String("I3")) {
        ui->rb_GeneralLedger->setEnabled(true);
        ui->rb_Supplemental->setEnabled(false);
        ui->rb_ExportValidation->setEnabled(true);
        ui->rb_all->setEnabled(true);
        ui->rb_all->setChecked(true);
    }
}

void WexoTech1::readOptions()
{
    ReviewOptions& options = m_engine.options();
    options.exceptionsOnly = ui->rb_ExceptionsOnly->isChecked();
    // The first checked button in this order wins; with none of the first three checked the column
    // is ProjectedTotals, just as the phase falls back to All.
    options.column = ui->rb_Budget->isChecked()         ? ColumnOption::Budget
                     : ui->rb_Actual->isChecked()       ? ColumnOption::Actual
                     : ui->rb_ActualToDate->isChecked() ? ColumnOption::ActualToDate
                                                        : ColumnOption::ProjectedTotals;
    options.phase = ui->rb_Import->isChecked()             ? PhaseOption::Import
                    : ui->rb_GeneralLedger->isChecked()    ? PhaseOption::GeneralLedger
                    : ui->rb_Supplemental->isChecked()     ? PhaseOption::Supplemental
                    : ui->rb_ExportValidation->isChecked() ? PhaseOption::ExportValidation
                                                           : PhaseOption::All;
}

void WexoTech1::setRunning(bool running)
{
    m_running = running;
    // The casts give the initializer list a single element type.
    for (QWidget* idle : {static_cast<QWidget*>(ui->cbStart), static_cast<QWidget*>(ui->cbClose),
                          static_cast<QWidget*>(ui->cmdExplanations),
                          static_cast<QWidget*>(ui->cbPrint), static_cast<QWidget*>(ui->Frame1),
                          static_cast<QWidget*>(ui->Frame2), static_cast<QWidget*>(ui->FramePhase)})
        idle->setEnabled(!running);
    ui->cbStop->setEnabled(running);
}

void WexoTech1::cbStart_Click()
{
    readOptions();
    setRunning(true);
    // A RuntimeError from the run is reported through ErrorProc, and the window still returns to
    // idle below.
    try {
        m_engine.Start();
    } catch (const RuntimeError& error) {
        WexoUtilities::ErrorProc(error, QStringLiteral("cbStart_Click"));
    }
    setRunning(false);
    // A report with wide tables prints in landscape: the box shows its lines
    // as they will print.
    ui::RTFPrint::WYSIWYG_RTF(*ui->Text1, MarginTwips, MarginTwips);
    FitReport();
    ui->Text1->setFocus();
}

void WexoTech1::FitReport()
{
    // The report box holds a line as wide as it prints: the window grows to
    // that width, as far as the main window leaves room.
    if (layout())
        layout()->activate();
    // For example, a wrap width of 816 with a 1-pixel frame and a 17-pixel scroll bar wants 835; a
    // 900-wide window whose box is 700 wide then asks for 1035.
    const int wanted = ui->Text1->lineWrapColumnOrWidth() + 2 * ui->Text1->frameWidth() +
                       ui->Text1->verticalScrollBar()->sizeHint().width();
    shell::growInFrame(this, QSize(width() + wanted - ui->Text1->width(), height()));
}

void WexoTech1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The fit is repeated on showing because the window's geometry is only final once it is shown.
    FitReport();
}

void WexoTech1::ReadBackReport(int position)
{
    // The box holds a part of a long report: scrolled to its end or its
    // start, it reads the next or the previous part back, keeping the line
    // at its top in view.
    ReviewReport& report = m_engine.report();
    const QScrollBar* bar = ui->Text1->verticalScrollBar();
    // A value of -1 means there is no part to read in that direction.
    qint64 from = -1;
    if (position >= bar->maximum() && !report.showsEnd())
        from = report.firstShownLine() + ReviewReport::PartLines;
    else if (position <= bar->minimum() && report.firstShownLine() > 0)
        from = report.firstShownLine() - ReviewReport::PartLines;
    // Setting the scroll bar below emits valueChanged again, and this flag stops that nested call.
    if (from < 0 || m_readingBack)
        return;
    m_readingBack = true;
    // The absolute line at the box's top is the part's first line plus the block shown at its
    // top-left corner.
    const qint64 top =
        report.firstShownLine() + ui->Text1->cursorForPosition(QPoint(0, 0)).blockNumber();
    try {
        report.showFrom(from);
    } catch (const ReportNotKept& error) {
        ui::DialogService::instance().message(QStringLiteral("Technical Review"),
                                              QString::fromStdString(error.what()), ui::Buttons::Ok,
                                              ui::Icon::Critical);
    }
    const QTextBlock block =
        report.document().findBlockByNumber(int(qMax<qint64>(0, top - report.firstShownLine())));
    ui->Text1->verticalScrollBar()->setValue(
        int(report.document().documentLayout()->blockBoundingRect(block).top()));
    m_readingBack = false;
}

void WexoTech1::cbStop_Click()
{
    m_engine.cbStop_Click();
}

void WexoTech1::cmdExplanations_Click()
{
    // The main window's Explanations command takes the locks and opens the
    // explanations of the current LEA and period.
    auto* command = window()->findChild<QAction*>(QStringLiteral("mExpl"));
    if (!command || !command->isEnabled())
        return;
    command->trigger();
    // Opened, the window shows the column this window reviews.
    readOptions();
    // When triggering the command opened no explanations window, no column is selected.
    if (auto* explanations = window()->findChild<WexoExpl*>())
        explanations->SelectColumn(m_engine.options().column);
}

void WexoTech1::PrintMe(bool ShowDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    ui::PaperSize::ApplyDefault(printer);
    if (ShowDialog && !ui::DialogService::instance().print(printer, this))
        return;
    const ReviewState& s = m_engine.state();
    // The title reads county-LEA id-LEA name-period, then the fiscal year and the column, with the
    // run's timestamp on a second line after CR LF.
    const QString title = m_app.CurrentCounty + QLatin1Char('-') + s.TRCLEAID + QLatin1Char('-') +
                          s.TRCLEAName + QLatin1Char('-') +
                          WexoUtilities::PeriodDesc(m_app.CurrentPeriod.trimmed()) +
                          QLatin1Char(' ') + ReviewEngine::FiscalYearText(s.TRCFiscalYear) +
                          QLatin1Char(' ') + WexoUtilities::ColCodeDesc(s.TRCColCode.trimmed()) +
                          QStringLiteral("\r\n") + s.RunTimestamp;
    // The whole report, read back a part at a time.
    const ReviewReport& report = m_engine.report();
    const auto parts = [&report](qint64 first) {
        ui::RTFPrint::TextPart part;
        if (first < report.lineCount()) {
            part.document = report.lines(first, ReviewReport::PartLines);
            part.last = first + ReviewReport::PartLines >= report.lineCount();
        }
        return part;
    };
    try {
        ui::RTFPrint::PrintRTF(parts, printer, MarginTwips, MarginTwips, MarginTwips, MarginTwips,
                               title);
    } catch (const ReportNotKept& error) {
        ui::DialogService::instance().message(QStringLiteral("Print..."),
                                              QString::fromStdString(error.what()), ui::Buttons::Ok,
                                              ui::Icon::Critical);
    }
}

void WexoTech1::closeEvent(QCloseEvent* event)
{
    // A run in progress ends first: Stop, then Close.
    if (m_running) {
        // Ignoring the event keeps the window open and the engine's report in place.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace wexo::review
