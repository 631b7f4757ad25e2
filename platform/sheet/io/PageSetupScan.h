#pragma once

#include "platform/sheet/PrintSettings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class QXmlStreamReader;

namespace wexo::sheet {

// The page setup of workbook files, which liborcus 0.17 does not read.
namespace PageSetupScan {

// Reads into the page setup what the element of a .xlsx sheet part, at its
// start, says of margins, paper, orientation, scale and fit, page order,
// first page number, centring, manual page breaks, header and footer; other
// elements are left alone. The print area
// and title rows come from the book's "Print_Area" and "Print_Titles" names.
void readXlsxElement(QXmlStreamReader& xml, PrintSettings& settings);

// The page setups of an .ods package, by master page name, from styles.xml:
// paper, margins (2 cm where left out, also those of the header and footer
// inside the page's), orientation, scale and fit, page order, first page
// number, centring, header and footer (turned into header codes).
QHash<QString, PrintSettings> odsMasterPages(const QByteArray& styles);

// The master page of each table style of content.xml.
QHash<QString, QString> odsTableMasterPages(const QByteArray& content);

// The row (family "table-row") or column ("table-column") styles of an
// .ods part that begin a new page: a manual page break before each row or
// column that takes them.
QSet<QString> odsPageBreakStyles(const QByteArray& content, QLatin1String family);

// The styles of the family in an .ods part whose properties give the
// attribute that value ("style:use-optimal-row-height" "true").
QSet<QString> odsStylesWith(const QByteArray& content, QLatin1String family,
                            QLatin1String attribute, QLatin1String value);

// Adds breaks before count rows (columns) from first on, as far as the
// bound on breaks allows.
void addPageBreaks(QList<int>& breaks, int first, int count);

// The first area of an .ods print range ("Sheet1.A1:Sheet1.D40").
std::optional<CellRange> odsPrintRange(const QString& ranges);

// A length with its unit ("0.5in", "2cm", "10mm", "12pt") in points; 0 when
// it does not read.
double odsLength(QStringView text);

} // namespace PageSetupScan

} // namespace wexo::sheet
