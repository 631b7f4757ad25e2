#pragma once

#include "CellRange.h"

#include <QList>
#include <QPageSize>
#include <QString>
#include <optional>

namespace wexo::sheet {

// What a sheet prints with: its page setup. Header and footer texts hold at
// most MaxHeaderLength characters and use the codes PrintTitleText explains.
// Lengths are in points.
struct PrintSettings
{
    static constexpr int MaxHeaderLength = 255;
    enum PageOrder { DownThenAcross = 0, AcrossThenDown = 1 };

    QString header;
    QString footer;
    bool landscape = false;
    // The paper the file names; without one, the locale's paper.
    std::optional<QPageSize::PageSizeId> paperSize;

    // The cells' area inside the paper's edges, and the distance of the
    // header (footer) from the top (bottom) edge.
    double leftMargin = 36;
    double rightMargin = 36;
    double topMargin = 60;
    double bottomMargin = 60;
    double headerMargin = 36;
    double footerMargin = 36;
    // How far inside the left and right margins the header's (footer's)
    // texts stand.
    double headerLeftIndent = 0;
    double headerRightIndent = 0;
    double footerLeftIndent = 0;
    double footerRightIndent = 0;

    // The cells printed; the used range when not set.
    std::optional<CellRange> printArea;
    // Rows (columns) repeated at the top (left) of every page; 0 when none.
    int titleRowFirst = 0;
    int titleRowLast = 0;
    int titleColFirst = 0;
    int titleColLast = 0;

    // The printout's size in percent, unless fitToPage: then it shrinks (never
    // grows) to fit fitWidth pages across and fitHeight pages down (0: as many
    // as it takes in that direction).
    int scale = 100;
    bool fitToPage = false;
    int fitWidth = 1;
    int fitHeight = 1;

    // Manual page breaks: the rows (columns) that begin a new page, in
    // ascending order, at most MaxPageBreaks of each.
    static constexpr int MaxPageBreaks = 1026;
    QList<int> rowBreaks;
    QList<int> colBreaks;

    // The number of the sheet's first page in a printout; 0 numbers on from
    // the sheet printed before it (the printout's first page is 1).
    static constexpr int MaxFirstPageNumber = 32767;
    int firstPageNumber = 0;
    // The page style the sheet prints with, which sheets may share (.ods
    // master pages); empty: a style of the sheet's own. A first page number
    // begins the sheet's numbers again only where its style differs from
    // the style of the sheet before it in the book: sheets of one style
    // number on, as the reference spreadsheet prints them.
    QString pageStyle;

    int pageOrder = DownThenAcross;
    bool centerHorizontally = false;
    bool centerVertically = false;
    // Whether the cells' grid lines print.
    bool printGridLines = false;
};

} // namespace wexo::sheet
