/*
 * A table-of-contents window built on the FundGroupCol account-row window. Its rows list forms,
 * and it adds four buttons that print those forms filled or blank, every row or only the selected
 * ones. Each printed row gets a new report window of its own kind, loaded from the row's template
 * and held to no form lock. Each window is deleted before the next row is read. Printing the
 * contents sheet itself puts a legend into one cell for the print only. A box at the end reports
 * how many forms printed and names the ones that did not.
 */
#include "WexoReport5.h"

#include "ReportKinds.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "main/template/F1BookHandler.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"
#include "platform/ui/DialogService.h"
#include "ui_WexoReport5.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>

namespace wexo::reports {

namespace {

// The windows of a run print forms nobody opened for work: they hold no
// form lock, so they take and release none.
class NoFormLocks : public shell::LockService
{
public:
    // Answers every check with empty text and touches no lock.
    QString CheckLock(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override
    {
        return {};
    }
    // Takes and releases nothing and answers with empty text.
    QString SetOrReleaseLock(const QString&, const QString&, const QString&, const QString&,
                             const QString&, const QString&) override
    {
        return {};
    }
};

// Shown in cell (4,3) only while PrintMe prints the contents sheet.
const QString kLegend = QStringLiteral("G = General Ledger Data; S = Supplemental Data");

} // namespace

// Where the contents sheet keeps each form's fields: the rows to scan and one column per field,
// each read from a defined name by ReadLayout.
struct WexoReport5::Layout
{
    int startRow = 0;
    int endRow = 0;
    int formCol = 0;
    int containerCol = 0;
    int sheetCol = 0;
    int countyFileCol = 0;
    int districtFileCol = 0;
    int jpaFileCol = 0;
    int descriptionCol = 0;
    // The columns whose text marks a row as having data; which ones depends on the period.
    QList<int> dataCols;
};

WexoReport5::WexoReport5(shell::AppState& state, WexodBU& db, QWidget* parent)
    : WexoReport3(state, db, parent), ui(std::make_unique<Ui::WexoReport5>()), m_state(state),
      m_db(db)
{
    setObjectName(QStringLiteral("WexoReport5"));
    auto* holder = new QWidget(this);
    ui->setupUi(holder);
    // The shared window's buttons are found by name and relabelled: Apply saves, Print prints this
    // contents sheet, Cancel closes.
    auto* cmdPrint = findChild<QPushButton*>(QStringLiteral("cmdPrint"));
    auto* cmdCancel = findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    findChild<QPushButton*>(QStringLiteral("cmdApply"))->setText(QStringLiteral("S&ave"));
    cmdPrint->setText(QStringLiteral("&Print Table of Contents"));
    cmdCancel->setText(QStringLiteral("&Close"));
    // The four print buttons (all with data, selected with data, all blank,
    // selected blank) take a row of their own below the window's buttons, so
    // that every button shows its whole caption, Close included, in a window
    // no wider than an ordinary screen.
    QWidget* buttonRow = cmdCancel->parentWidget();
    // The new row goes just below the buttons' row, and only when that row's parent has a box
    // layout.
    if (auto* rows = qobject_cast<QBoxLayout*>(buttonRow->parentWidget()->layout()))
        rows->insertWidget(rows->indexOf(buttonRow) + 1, holder);
    // A minimum width taken from each size hint keeps the layout from cutting captions short.
    for (QPushButton* button :
         buttonRow->findChildren<QPushButton*>() + holder->findChildren<QPushButton*>())
        button->setMinimumWidth(button->sizeHint().width());
    // Drops every handler of Print on this window, so Print runs only PrintMe: it shows the dialog
    // and prints the current sheet, not the workbook.
    disconnect(cmdPrint, &QPushButton::clicked, this, nullptr);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintMe(true, false); });
    // The four buttons pass (All, Blank): all with data, selected with data, all blank, selected
    // blank.
    connect(ui->cmdPrtAllData, &QPushButton::clicked, this, [this] { PrintContents(true, false); });
    connect(ui->cmdPrtSelData, &QPushButton::clicked, this,
            [this] { PrintContents(false, false); });
    connect(ui->cmdPrtAllBlanks, &QPushButton::clicked, this,
            [this] { PrintContents(true, true); });
    connect(ui->cmdPrtSelBlanks, &QPushButton::clicked, this,
            [this] { PrintContents(false, true); });
}

WexoReport5::~WexoReport5() = default;

// The four print buttons are enabled only after the base post-setup has run.
void WexoReport5::LoadBookCustomPostSetup()
{
    WexoReport3::LoadBookCustomPostSetup();
    for (QPushButton* button :
         {ui->cmdPrtAllData, ui->cmdPrtSelData, ui->cmdPrtAllBlanks, ui->cmdPrtSelBlanks})
        button->setEnabled(true);
}

// Puts the legend into cell (4,3), prints, then restores the cell's entry and the modified flag.
// Printing leaves a book that was unmarked still unmarked.
void WexoReport5::PrintMe(bool ShowPrintDialog, bool PrintWorkBook)
{
    sheet::F1Book* control = F1Book1();
    sheet::Sheet& sheet = control->book().current();
    const bool modified = control->isModified();
    const QString kept = sheet.entry(4, 3);
    sheet.setText(4, 3, kLegend);
    engine().PrintBook(ShowPrintDialog, PrintWorkBook);
    sheet.setText(4, 3, kept);
    control->setModified(modified);
}

// With All, a blank run takes every row and a data run takes rows with data or selected rows;
// without All, only selected rows print, with or without data. Example: All, not Blank, no data,
// not selected gives false.
bool WexoReport5::PrintsRow(bool all, bool blank, bool hasData, bool selected)
{
    if (all)
        return blank || hasData || selected;
    return selected;
}

// Each value is read from the sheet's defined names at the time of the call. A period starting
// with "I" uses four data columns, any other period uses two.
WexoReport5::Layout WexoReport5::ReadLayout()
{
    Layout layout;
    layout.startRow = NameNumber(QStringLiteral("StartRow"));
    layout.endRow = NameNumber(QStringLiteral("EndRow"));
    layout.formCol = NameNumber(QStringLiteral("FormCol"));
    layout.containerCol = NameNumber(QStringLiteral("ContainerCol"));
    layout.sheetCol = NameNumber(QStringLiteral("SheetCol"));
    layout.countyFileCol = NameNumber(QStringLiteral("CountyFileCol"));
    layout.districtFileCol = NameNumber(QStringLiteral("DistrictFileCol"));
    layout.jpaFileCol = NameNumber(QStringLiteral("JPAFileCol"));
    layout.descriptionCol = NameNumber(QStringLiteral("DescriptionDataCol"));
    const QStringList dataNames =
        m_state.CurrentPeriod.startsWith(u'I')
            ? QStringList{"IADataCol", "IBDataCol", "IODataCol", "IPDataCol"}
            : QStringList{"ActualsDataCol", "BudgetDataCol"};
    for (const QString& name : dataNames)
        layout.dataCols << NameNumber(name);
    return layout;
}

void WexoReport5::PrintContents(bool All, bool Blank)
{
    // Blank runs take their templates from the "BLANK"-prefixed path, and data runs use no prefix.
    const QString prefix = Blank ? QStringLiteral("BLANK") : QString();
    // The selection is read once, before any form loads.
    const QList<sheet::CellRange> selection = F1Book1()->book().current().selection();
    const Layout layout = ReadLayout();

    // One printer for the whole run; the program's default is left alone.
    QPrinter printer(QPrinter::HighResolution);
    // Cancelling the dialog ends the run before any form is loaded.
    if (!ui::DialogService::instance().print(printer, this))
        return;
    // PDF output counts only when the dialog named a file; otherwise forms go to the chosen
    // printer by its name.
    const bool toPdf =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    const QFileInfo pdf(printer.outputFileName());

    // Lives on the stack for the whole run, and every window is given its address; each pass
    // deletes its window before the next one starts.
    NoFormLocks noLocks;
    QStringList skipped;
    int count = 0;
    // If this window is destroyed during a load, the loop stops and no summary is shown.
    const QPointer<WexoReport5> alive(this);
    for (int row = layout.startRow; alive && row <= layout.endRow; ++row) {
        // Only rows whose hide flag reads exactly "N" are considered. The flag's column is looked
        // up again for each row.
        if (Shown(row, NameNumber(QStringLiteral("HideRowFlagCol"))) != u"N")
            continue;
        bool hasData = false;
        for (int col : layout.dataCols)
            hasData = hasData || !Shown(row, col).trimmed().isEmpty();
        bool selected = false;
        for (const sheet::CellRange& range : selection)
            selected = selected || (row >= range.r1 && row <= range.r2);
        if (!PrintsRow(All, Blank, hasData, selected))
            continue;

        const QString code = Shown(row, layout.formCol).trimmed();
        const ReportKind kind =
            ReportKindOf(Shown(row, layout.containerCol), code, m_state.CurrentLEAType);
        // Rows with no window kind, and forms that would stop to wait for a list answer, are named
        // in the summary and skipped.
        if (kind == ReportKind::None || kind == ReportKind::Report4) {
            skipped << code + (kind == ReportKind::None
                                   ? QStringLiteral(": VB Container Type not found")
                                   : QStringLiteral(": a form with a selection list cannot be "
                                                    "printed unattended"));
            continue;
        }
        const QString file =
            TemplateFileFor(m_state.CurrentLEAType, Shown(row, layout.countyFileCol),
                            Shown(row, layout.districtFileCol), Shown(row, layout.jpaFileCol));
        // A row with no template file for the agency type is skipped without being named.
        if (file.isEmpty())
            continue;

        // With PDF output, each form gets its own file beside the one the dialog named:
        // out/toc.pdf and form A1 give out/toc-A1.pdf.
        ReportWindow* report = CreateReportWindow(kind, m_state, m_db);
        report->setLockService(&noLocks);
        if (toPdf)
            report->F1Book1()->setPrintFileName(
                pdf.dir().filePath(pdf.completeBaseName() + u'-' + code + QStringLiteral(".pdf")));
        else
            report->F1Book1()->setPrinterName(printer.printerName());
        // The window can be gone after LoadBook, so it is tracked by a guarded pointer; deleting a
        // null pointer then does nothing.
        const QPointer<ReportWindow> printed(report);
        // The sheet number is cut to a whole number by the int conversion, so "2.9" loads sheet 2.
        report->LoadBook(Shown(row, layout.descriptionCol), code,
                         int(Shown(row, layout.sheetCol).trimmed().toDouble()),
                         TemplatePath(m_state.CurrentWorkbookPath, prefix, file), Blank, true,
                         false, true);
        // Every form not printed is named: one whose load was cancelled
        // goes on with the next row, one that failed has said why.
        if (printed && printed->engine().Printed())
            ++count;
        else if (printed && printed->engine().LoadCancelled())
            skipped << code + QStringLiteral(": cancelled while it was loading");
        else
            skipped << code + QStringLiteral(": it could not be loaded or printed (a message "
                                             "said why)");
        // A window whose load stopped short is gone with its lock service.
        delete printed.data();
    }
    // When this window was destroyed during a load, there is nothing left to report to.
    if (!alive)
        return;
    // The destination is the PDF file the dialog named, or the printer's name.
    QString done =
        PrintedText(count, toPdf ? pdf.absoluteFilePath() : printer.printerName(), toPdf);
    if (!skipped.isEmpty())
        done += QStringLiteral("\r\n\r\nThese forms were not printed:\r\n") +
                skipped.join(QStringLiteral("\r\n"));
    ui::DialogService::instance().message(m_state.AppTitle, done, ui::Buttons::Ok, ui::Icon::None,
                                          this);
    // Focus goes back to the contents sheet.
    F1Book1()->setFocus();
}

// With count 0 the text is "Printing is done: no form was printed." With count 3 and printer "Lab"
// it ends "3 forms were printed on the printer "Lab"." An empty destination names the default
// printer.
QString WexoReport5::PrintedText(int count, const QString& destination, bool toPdf)
{
    QString text = QStringLiteral("Printing is done: ");
    if (count == 0)
        return text + QStringLiteral("no form was printed.");
    text += count == 1 ? QStringLiteral("1 form was printed")
                       : QString::number(count) + QStringLiteral(" forms were printed");
    if (toPdf) {
        // Each form has a file of its own beside the one the dialog named.
        const QFileInfo named(destination);
        return text + QStringLiteral(" to PDF files in ") +
               QDir::toNativeSeparators(named.absolutePath()) + QStringLiteral(", named ") +
               named.completeBaseName() + QStringLiteral("-<form>.pdf.");
    }
    return text + (destination.isEmpty() ? QStringLiteral(" on the default printer.")
                                         : QStringLiteral(" on the printer \"") + destination +
                                               QStringLiteral("\"."));
}

void WexoReport5::closeEvent(QCloseEvent* event)
{
    // The contents sheet is never saved on closing: its changes go unasked.
    sheet::F1Book* control = F1Book1();
    // The flag is cleared only for the base close; if the close is still refused, the old flag is
    // put back.
    const bool modified = control->isModified();
    control->setModified(false);
    WexoReport3::closeEvent(event);
    if (!event->isAccepted())
        control->setModified(modified);
}

} // namespace wexo::reports
