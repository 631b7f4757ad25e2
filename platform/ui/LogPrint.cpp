/*
 * Prints a log box's text through the dialog service. The selection is read before the dialog, the
 * printer gets the default paper, and PrintFile then takes over a PDF output and says why a
 * printout failed.
 */
#include "LogPrint.h"

#include "DialogService.h"
#include "PaperSize.h"
#include "PrintFile.h"

#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>

namespace wexo::ui {

void PrintLog(const QTextEdit& box, bool followChoice, QWidget* parent)
{
    const QString selected = box.textCursor().selectedText();
    QPrinter printer;
    PaperSize::ApplyDefault(printer);
    // A printer that comes with the selection range makes the dialog offer it preselected.
    if (!selected.isEmpty())
        printer.setPrintRange(QPrinter::Selection);
    if (!DialogService::instance().print(printer, parent))
        return;
    const bool onlySelection =
        !selected.isEmpty() && (!followChoice || printer.printRange() == QPrinter::Selection);
    QString text = onlySelection ? selected : box.toPlainText();
    // A selection marks its line ends with the paragraph separator.
    text.replace(QChar::ParagraphSeparator, u'\n');
    QTextDocument document;
    // The leading line end gives the printout its empty first line.
    document.setPlainText(u'\n' + text);
    PrintFile file(printer);
    if (!file.ready()) {
        DialogService::instance().message(QStringLiteral("Print..."), file.openFailure(),
                                          Buttons::Ok, Icon::Critical, parent);
        return;
    }
    document.print(&printer);
    // Commit hears whether the printer ended without error.
    if (!file.commit(printer.printerState() != QPrinter::Error))
        DialogService::instance().message(QStringLiteral("Print..."), file.failure(), Buttons::Ok,
                                          Icon::Critical, parent);
}

} // namespace wexo::ui
