#include "RTFPrint.h"

#include "DialogService.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextEdit>
#include <memory>

namespace wexo::ui {

namespace {

constexpr double TwipsPerInch = 1440.0;

// The page number of every page and, from the second page on, the title
// and an empty line, drawn in the top margin above the text.
void PrintPageHeader(QPainter& painter, const QRectF& body, int pageNumber, const QString& title)
{
    const QFontMetricsF metrics(painter.font());
    const double lineHeight = metrics.lineSpacing();
    QStringList lines{QStringLiteral("Page %1").arg(pageNumber)};
    if (pageNumber != 1)
        lines << title.split(QStringLiteral("\r\n")) << QString();
    // The header ends where the text begins, or starts at the paper's top
    // edge when the margin is too small for it.
    double y = qMax(0.0, body.top() - lineHeight * (lines.size() + 1));
    for (int i = 0; i < lines.size(); ++i) {
        const Qt::Alignment align = i == 0 ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(QRectF(body.left(), y, body.width(), lineHeight), align | Qt::AlignTop,
                         lines.at(i));
        y += lineHeight;
    }
}

} // namespace

int RTFPrint::LineWidth(const QPrinter& printer, int LeftMarginWidth, int RightMarginWidth)
{
    const double pageTwips =
        printer.pageLayout().fullRect(QPageLayout::Inch).width() * TwipsPerInch;
    const int width = qRound(pageTwips) - LeftMarginWidth - RightMarginWidth;
    return width > 0 ? width : 0;
}

int RTFPrint::WYSIWYG_RTF(QTextEdit& RTF, int LeftMarginWidth, int RightMarginWidth)
{
    const QPrinter printer(QPrinter::HighResolution);
    const int width = LineWidth(printer, LeftMarginWidth, RightMarginWidth);
    if (width == 0)
        return 0;
    RTF.setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The wrap width holds the document's margins on both sides too.
    RTF.setLineWrapColumnOrWidth(
        qRound(width * RTF.logicalDpiX() / TwipsPerInch + 2 * RTF.document()->documentMargin()));
    return width;
}

bool RTFPrint::PrintRTF(const QTextDocument& RTF, QPrinter& printer, int LeftMarginWidth,
                        int TopMarginHeight, int RightMarginWidth, int BottomMarginHeight,
                        const QString& TitleString)
{
    // Margins are measured from the paper's edges.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        DialogService::instance().message(
            QStringLiteral("Print..."),
            QStringLiteral("The report could not be printed: the printer could not be started."),
            Buttons::Ok, Icon::Critical);
        return false;
    }
    const double dpiX = printer.logicalDpiX() / TwipsPerInch;
    const double dpiY = printer.logicalDpiY() / TwipsPerInch;
    const QRectF body(LeftMarginWidth * dpiX, TopMarginHeight * dpiY,
                      printer.width() - (LeftMarginWidth + RightMarginWidth) * dpiX,
                      printer.height() - (TopMarginHeight + BottomMarginHeight) * dpiY);

    // A copy laid out for the printer, paginated so that no line is cut.
    std::unique_ptr<QTextDocument> document(RTF.clone());
    document->documentLayout()->setPaintDevice(&printer);
    document->setDocumentMargin(0);
    document->setPageSize(body.size());
    painter.setFont(QFont(RTF.defaultFont(), &printer));

    const int pages = document->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        PrintPageHeader(painter, body, page + 1, TitleString);
        painter.save();
        painter.translate(body.left(), body.top() - page * body.height());
        // One device pixel short of the next page: a line that starts on
        // the page boundary belongs to the next page only.
        const QRectF clip(0, page * body.height(), body.width(), body.height() - 1);
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        DialogService::instance().message(QStringLiteral("Print..."),
                                          QStringLiteral("The report could not be printed."),
                                          Buttons::Ok, Icon::Critical);
        return false;
    }
    return true;
}

} // namespace wexo::ui
