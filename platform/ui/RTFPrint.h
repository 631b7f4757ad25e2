#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QPaintDevice;
class QPrinter;
class QTextDocument;
class QTextEdit;

namespace wexo::ui {

// Prints the rich text of a report box in the layout it has on the printer.
// All measures are in twips (1440 per inch).
//
// WYSIWYG_RTF makes the box break its lines at the width of the printed line
// (the page width less both margins), so that what the user reads is what
// prints. PrintRTF renders the text page by page inside the margins; the top
// margin of every page carries "Page N" and, from the second page on, the
// title (broken into lines where it is wider than the text) and an empty
// line. A line is never split across pages, so every line prints exactly
// once. A report whose tables (lines with tab stops) are wider than the
// portrait line prints, and shows, in landscape. Without a paper of the
// user's choice, the paper is the locale's.
class RTFPrint
{
public:
    // The line width in twips for the printer's page; 0 when the printer
    // has no usable page.
    static int LineWidth(const QPrinter& printer, int LeftMarginWidth, int RightMarginWidth);

    // The width in twips of the widest line with tab stops, laid out on the
    // device without breaking.
    static int WidestTabbedLine(const QTextDocument& RTF, QPaintDevice& device);

    // Sets the box to wrap at the printed line width of the default printer;
    // returns that width in twips, 0 when it failed.
    static int WYSIWYG_RTF(QTextEdit& RTF, int LeftMarginWidth, int RightMarginWidth);

    // Prints the whole document to the printer (a device, or a PDF file the
    // printer was pointed at, which is written whole or not at all). False,
    // after telling the user through the dialog service which printer or
    // file and why, when the printout could not be made.
    static bool PrintRTF(const QTextDocument& RTF, QPrinter& printer, int LeftMarginWidth,
                         int TopMarginHeight, int RightMarginWidth, int BottomMarginHeight,
                         const QString& TitleString);

    // A text too long to lay out at once, handed out in parts: the lines
    // (paragraphs) from a line on, a few thousand of them, and whether they
    // reach the end of the text.
    struct TextPart
    {
        std::unique_ptr<QTextDocument> document;
        bool last = true;
    };
    using TextParts = std::function<TextPart(qint64 firstLine)>;
    // Prints such a text as PrintRTF prints a document: the pages run on
    // from one part to the next, as if the text were laid out whole.
    static bool PrintRTF(const TextParts& parts, QPrinter& printer, int LeftMarginWidth,
                         int TopMarginHeight, int RightMarginWidth, int BottomMarginHeight,
                         const QString& TitleString);
};

} // namespace wexo::ui
