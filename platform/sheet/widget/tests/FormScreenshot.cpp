// Draws a small report form the way a user sees it and saves the picture, so
// that a person can look at the grid with their own eyes:
//     wexosheetui_screenshot out.png [workbook]
// Without a workbook it lays out a budget form of its own. An output name
// ending in ".pdf" prints the whole book there instead.
#include "platform/sheet/A1Reference.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/widget/F1Book.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

using namespace wexo::sheet;

namespace {

// Changes one attribute of every cell of the area, each cell keeping the rest.
void style(Sheet& sheet, const QString& area, const std::function<void(CellFormat&)>& change)
{
    // The area's bounds are inclusive, so "B5:E5" gives row 5 and columns 2 to 5, four cells, each
    // read, changed and written back in turn.
    const CellRange range = *A1Reference::parseArea(area);
    for (int row = range.r1; row <= range.r2; ++row) {
        for (int col = range.c1; col <= range.c2; ++col) {
            CellFormat format = sheet.format(row, col);
            change(format);
            sheet.setFormat(row, col, format);
        }
    }
}

void budgetForm(Book& book)
{
    book.setTitle(QStringLiteral("Standardized Account Code Structure"));
    Sheet& s = book.sheet(1);
    s.setName(QStringLiteral("Form 01"));
    // Column A is kept narrow and is hidden further down, so the form's text starts in column B.
    s.setColWidth(1, 30);
    s.setColWidth(2, 230);
    s.setColWidth(3, 70);
    s.setColWidth(4, 95);
    s.setColWidth(5, 95);
    // Row 1 holds the bracketed directive text and is hidden at the end along with column A.
    s.setText(1, 2, QStringLiteral("[R,,LEA]"));
    s.setText(2, 2, QStringLiteral("Sample Unified School District"));
    s.setText(3, 2,
              QStringLiteral("General Fund - Revenues, Expenditures and Changes in Fund Balance"));
    style(s, QStringLiteral("B2:B3"), [](CellFormat& f) {
        f.bold = true;
        f.fontSize = 11;
    });
    const QStringList heads{QStringLiteral("Description"), QStringLiteral("Object Codes"),
                            QStringLiteral("Budget"), QStringLiteral("Estimated Actuals")};
    // Heading i goes to column 2 + i, so the four headings fill B5 to E5.
    for (int i = 0; i < heads.size(); ++i) {
        s.setText(5, 2 + i, heads[i]);
    }
    style(s, QStringLiteral("B5:E5"), [](CellFormat& f) {
        f.bold = true;
        f.patternStyle = CellFormat::Solid;
        f.patternForeground = QColor(0xDD, 0xDD, 0xDD);
        f.horizontalAlignment = CellFormat::AlignCenter;
        f.wrapText = true;
        for (auto& b : f.borders) {
            b.style = CellFormat::Thin;
        }
    });
    // The taller row works with wrapText on the headings, giving them room for more than one line.
    s.setRowHeight(5, 27);
    const QList<QStringList> lines{
        {QStringLiteral("Revenue Limit Sources"), QStringLiteral("8010-8099"),
         QStringLiteral("12500000"), QStringLiteral("12480250.5")},
        {QStringLiteral("Federal Revenue"), QStringLiteral("8100-8299"), QStringLiteral("845000"),
         QStringLiteral("851233.17")},
        {QStringLiteral("Other State Revenue"), QStringLiteral("8300-8599"),
         QStringLiteral("2130400"), QStringLiteral("2098765")},
        {QStringLiteral("Other Local Revenue"), QStringLiteral("8600-8799"),
         QStringLiteral("310000"), QStringLiteral("-12500")},
    };
    // Line i goes to row 6 + i, so the four lines fill rows 6 to 9; the amounts are given as text
    // like every other value.
    for (int i = 0; i < lines.size(); ++i) {
        const int row = 6 + i;
        for (int j = 0; j < 4; ++j) {
            s.setText(row, 2 + j, lines[i][j]);
        }
    }
    // The hidden row 10 still lies inside the SUM ranges D6:D10 and E6:E10 below, so the totals
    // take it in.
    s.setText(10, 2, QStringLiteral("(hidden directive row)"));
    s.setRowHidden(10, true);
    s.setText(11, 2, QStringLiteral("Total, Revenues"));
    s.setText(11, 4, QStringLiteral("=SUM(D6:D10)"));
    s.setText(11, 5, QStringLiteral("=SUM(E6:E10)"));
    // The second section of the format is for negatives, so the -12500 in E9 shows as (12,500.00),
    // and the totals in row 11 share the format.
    style(s, QStringLiteral("D6:E11"),
          [](CellFormat& f) { f.numberFormat = QStringLiteral("#,##0.00;(#,##0.00)"); });
    style(s, QStringLiteral("C6:C9"),
          [](CellFormat& f) { f.horizontalAlignment = CellFormat::AlignCenter; });
    // Only E6:E9 are unlocked, so once the sheet is protected further down they are the cells a
    // user can fill in, marked by the pale yellow fill.
    style(s, QStringLiteral("E6:E9"), [](CellFormat& f) {
        f.locked = false;
        f.patternStyle = CellFormat::Solid;
        f.patternForeground = QColor(255, 255, 204);
    });
    style(s, QStringLiteral("B11:E11"), [](CellFormat& f) {
        f.bold = true;
        f.borders[CellFormat::Top].style = CellFormat::Thin;
        f.borders[CellFormat::Bottom].style = CellFormat::Double;
    });
    s.setText(13, 2, QStringLiteral("Not applicable"));
    style(s, QStringLiteral("D13"), [](CellFormat& f) {
        f.patternStyle = CellFormat::Solid;
        f.patternForeground = QColor(0xDD, 0xDD, 0xDD);
    });
    // The caption text and the AddLine object share cell D15, anchored on row 15, column 4.
    s.setText(15, 4, QStringLiteral("Add Line"));
    SheetObject add;
    add.name = QStringLiteral("AddLine");
    add.anchor = CellRange{15, 4, 15, 4};
    add.caption = QStringLiteral("Add Line");
    s.addObject(add);
    s.setColHidden(1, true);
    s.setRowHidden(1, true);
    // The header has a left part with the title and a right part with the page number and the page
    // count.
    s.setPrintHeader(QStringLiteral("&L&[Title]&RPage &P of &N"));
    s.setPrintFooter(QStringLiteral("&L&A&RPrinted &D"));
    s.setProtected(true);
    s.options().showGridLines = false;
    s.options().showEditBar = false;
    // A second, landscape sheet gives a PDF print of the whole book a page in each orientation.
    Sheet& expenditures = book.addSheet(QStringLiteral("Form 01 - Expenditures"));
    expenditures.setLandscape(true);
    expenditures.setPrintHeader(QStringLiteral("&CExpenditures by Object&RPage &P of &N"));
    expenditures.setText(1, 1, QStringLiteral("Certificated Salaries"));
    expenditures.setText(1, 2, QStringLiteral("1000-1999"));
    // Sheet 1 is made current after the second sheet has been added, and its active cell E7 is one
    // of the unlocked entry cells.
    book.setCurrentSheet(1);
    s.setActiveCell(7, 5);
    // The freshly built book is marked unmodified.
    book.setModified(false);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Status 2 is for a missing output name, and 1 is for a window that never showed or a picture
    // that could not be saved.
    if (argc < 2) {
        qWarning("usage: wexosheetui_screenshot out.png [workbook]");
        return 2;
    }
    F1Book control;
    if (argc > 2) {
        control.read(QString::fromLocal8Bit(argv[2]));
    } else {
        budgetForm(control.book());
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // The suffix test ignores case, so ".PDF" prints as well; the PDF branch returns 0 whatever
    // the print gave.
    if (out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        control.setPrintFileName(out);
        control.filePrintEx(false, true);
        return 0;
    }
    control.resize(760, 420);
    control.show();
    // Grabbing before the window is exposed could capture an unpainted widget, so the program
    // gives up with status 1.
    if (!QTest::qWaitForWindowExposed(&control)) {
        return 1;
    }
    QApplication::processEvents();
    // QPixmap::save picks the image format from the suffix of the output name.
    return control.grab().save(out) ? 0 : 1;
}
