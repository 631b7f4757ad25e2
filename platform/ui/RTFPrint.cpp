#include "RTFPrint.h"

#include "DialogService.h"
#include "PaperSize.h"
#include "PrintFile.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

namespace wexo::ui {

namespace {

constexpr double TwipsPerInch = 1440.0;

// The page number of every page and, from the second page on, the title
// and an empty line, drawn in the top margin above the text. A title line
// wider than the text breaks into more lines rather than being cut.
void PrintPageHeader(QPainter& painter, const QRectF& body, int pageNumber, const QString& title)
{
    const QFontMetricsF metrics(painter.font());
    const double lineHeight = metrics.lineSpacing();
    QStringList lines{QStringLiteral("Page %1").arg(pageNumber)};
    if (pageNumber != 1)
        lines << title.split(QStringLiteral("\r\n")) << QString();
    const int wrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    QList<double> heights;
    double total = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const double height =
            i == 0 ? lineHeight
                   : qMax(lineHeight,
                          metrics.boundingRect(QRectF(0, 0, body.width(), 1e6), wrap, lines.at(i))
                              .height());
        heights << height;
        total += height;
    }
    // The header ends where the text begins, or starts at the paper's top
    // edge when the margin is too small for it.
    double y = qMax(0.0, body.top() - total - lineHeight);
    for (int i = 0; i < lines.size(); ++i) {
        const int flags = i == 0 ? int(Qt::AlignRight | Qt::AlignTop) : wrap;
        painter.drawText(QRectF(body.left(), y, body.width(), heights.at(i)), flags, lines.at(i));
        y += heights.at(i);
    }
}

double TwipsOf(double deviceUnits, const QPaintDevice& device)
{
    return deviceUnits * TwipsPerInch / device.logicalDpiX();
}

// The page orientation a report needs on the printer's paper: landscape when
// its widest line with tab stops (a table) is wider than the portrait line
// and the landscape line is wider.
QPageLayout::Orientation NeededOrientation(const RTFPrint::TextParts& parts, QPrinter& printer,
                                           int LeftMarginWidth, int RightMarginWidth)
{
    const QPageLayout::Orientation chosen = printer.pageLayout().orientation();
    if (chosen == QPageLayout::Landscape)
        return chosen;
    const int portrait = RTFPrint::LineWidth(printer, LeftMarginWidth, RightMarginWidth);
    int widest = 0;
    for (qint64 first = 0;;) {
        const RTFPrint::TextPart part = parts(first);
        if (!part.document)
            break;
        widest = qMax(widest, RTFPrint::WidestTabbedLine(*part.document, printer));
        if (part.last)
            break;
        first += part.document->blockCount();
    }
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    const int landscape =
        qRound(paper.height() * TwipsPerInch) - LeftMarginWidth - RightMarginWidth;
    return widest > portrait && landscape > portrait ? QPageLayout::Landscape : chosen;
}

// A document as a text of one part.
RTFPrint::TextParts Whole(const QTextDocument& document)
{
    return [&document](qint64 first) {
        RTFPrint::TextPart part;
        if (first == 0)
            part.document.reset(document.clone());
        return part;
    };
}

// The page, of a paginated document, on which a paragraph's first line
// prints.
int FirstLinePage(const QTextDocument& document, const QTextBlock& block, double pageHeight)
{
    double top = document.documentLayout()->blockBoundingRect(block).top();
    if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0)
        top += layout->lineAt(0).position().y();
    return int(top / pageHeight);
}

// How many pages of a part print before the next part: all but the page
// on which the part's last lines begin, which the next part lays out again
// with the lines that follow them. The first line the next part begins
// with is set in carry.
int PagesBeforeNextPart(const QTextDocument& document, double pageHeight, qint64& carry)
{
    const int pages = document.pageCount();
    const double lastPageTop = (pages - 1) * pageHeight;
    int page = pages - 1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (document.documentLayout()->blockBoundingRect(block).bottom() > lastPageTop) {
            page = FirstLinePage(document, block, pageHeight);
            break;
        }
    }
    carry = document.blockCount();
    if (page <= 0)
        return pages;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (FirstLinePage(document, block, pageHeight) >= page) {
            carry = block.blockNumber();
            break;
        }
    }
    return page;
}

} // namespace

int RTFPrint::WidestTabbedLine(const QTextDocument& RTF, QPaintDevice& device)
{
    // Laid out on the device without breaking lines, each tabbed paragraph
    // is one line as wide as it needs.
    std::unique_ptr<QTextDocument> probe(RTF.clone());
    probe->documentLayout()->setPaintDevice(&device);
    probe->setDocumentMargin(0);
    probe->setTextWidth(1e7);
    double widest = 0;
    for (QTextBlock block = probe->begin(); block.isValid(); block = block.next()) {
        if (!block.text().contains(u'\t'))
            continue;
        const QTextLayout* layout = block.layout();
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            widest = qMax(widest, layout->lineAt(i).naturalTextWidth());
    }
    return qCeil(TwipsOf(widest, device));
}

int RTFPrint::LineWidth(const QPrinter& printer, int LeftMarginWidth, int RightMarginWidth)
{
    const double pageTwips =
        printer.pageLayout().fullRect(QPageLayout::Inch).width() * TwipsPerInch;
    const int width = qRound(pageTwips) - LeftMarginWidth - RightMarginWidth;
    return width > 0 ? width : 0;
}

int RTFPrint::WYSIWYG_RTF(QTextEdit& RTF, int LeftMarginWidth, int RightMarginWidth)
{
    QPrinter printer(QPrinter::HighResolution);
    PaperSize::ApplyDefault(printer);
    printer.setPageOrientation(
        NeededOrientation(Whole(*RTF.document()), printer, LeftMarginWidth, RightMarginWidth));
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
    return PrintRTF(Whole(RTF), printer, LeftMarginWidth, TopMarginHeight, RightMarginWidth,
                    BottomMarginHeight, TitleString);
}

bool RTFPrint::PrintRTF(const TextParts& parts, QPrinter& printer, int LeftMarginWidth,
                        int TopMarginHeight, int RightMarginWidth, int BottomMarginHeight,
                        const QString& TitleString)
{
    // Margins are measured from the paper's edges.
    printer.setFullPage(true);
    printer.setPageOrientation(
        NeededOrientation(parts, printer, LeftMarginWidth, RightMarginWidth));
    const auto failed = [](const QString& why) {
        DialogService::instance().message(QStringLiteral("Print..."), why, Buttons::Ok,
                                          Icon::Critical);
        return false;
    };
    PrintFile file(printer);
    QPainter painter;
    if (!file.ready() || !painter.begin(&printer))
        return failed(file.openFailure());
    const double dpiX = printer.logicalDpiX() / TwipsPerInch;
    const double dpiY = printer.logicalDpiY() / TwipsPerInch;
    const QRectF body(LeftMarginWidth * dpiX, TopMarginHeight * dpiY,
                      printer.width() - (LeftMarginWidth + RightMarginWidth) * dpiX,
                      printer.height() - (TopMarginHeight + BottomMarginHeight) * dpiY);

    int printed = 0;
    for (qint64 first = 0;;) {
        // A part laid out for the printer, paginated so that no line is cut.
        TextPart part = parts(first);
        if (!part.document)
            break;
        QTextDocument& document = *part.document;
        if (printed == 0)
            painter.setFont(QFont(document.defaultFont(), &printer));
        document.documentLayout()->setPaintDevice(&printer);
        document.setDocumentMargin(0);
        document.setPageSize(body.size());
        qint64 carry = document.blockCount();
        const int pages =
            part.last ? document.pageCount() : PagesBeforeNextPart(document, body.height(), carry);
        for (int page = 0; page < pages; ++page) {
            if (printed > 0)
                printer.newPage();
            PrintPageHeader(painter, body, ++printed, TitleString);
            painter.save();
            painter.translate(body.left(), body.top() - page * body.height());
            // One device pixel short of the next page: a line that starts on
            // the page boundary belongs to the next page only.
            const QRectF clip(0, page * body.height(), body.width(), body.height() - 1);
            painter.setClipRect(clip);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = clip;
            document.documentLayout()->draw(&painter, context);
            painter.restore();
        }
        if (part.last)
            break;
        first += carry;
    }
    const bool ended = painter.end();
    return file.commit(ended) || failed(file.failure());
}

} // namespace wexo::ui
