/*
 * Helpers of the submission format. They map a data kind to its group tag and its detail item
 * count, build the fiscal-year label and the county-LEA file name, and trim values. They also
 * carry text line breaks through the "^^" mark: encodeLineBreaks turns them into the mark on
 * write, and decodeLineBreaks turns the mark back into CR LF or a given break. restoresLineBreaks
 * tells the import which detail items get that decoding.
 */
#include "SubmissionFormat.h"

namespace wexo::submission {

QString groupTag(DataKind kind)
{
    switch (kind) {
    case DataKind::Ledger:
        return QString();
    case DataKind::Element:
        return format::TagElement;
    case DataKind::Explanation:
        return format::TagExplanation;
    case DataKind::CheckLog:
        return format::TagCheckLog;
    }
    // A value outside the four kinds gives no tag.
    return QString();
}

int detailItems(DataKind kind)
{
    switch (kind) {
    case DataKind::Ledger:
        return format::LedgerDetailItems;
    case DataKind::Element:
        return format::ElementDetailItems;
    case DataKind::Explanation:
        return format::ExplanationDetailItems;
    case DataKind::CheckLog:
        return format::CheckLogDetailItems;
    }
    return 0;
}

QString fiscalYearLabel(const QString& fiscalYear)
{
    const QString year = fiscalYear.trimmed();
    // For "1999" the following year is 2000, which modulo 100 gives "00", so the label is
    // "1999/00".
    const int following = (year.toInt() + 1) % 100;
    return year + QLatin1Char('/') + QStringLiteral("%1").arg(following, 2, 10, QLatin1Char('0'));
}

QString countyLEACode(const QString& countyCode, const QString& lea)
{
    return countyCode + lea.trimmed();
}

QString fileName(const QString& countyCode, const QString& lea)
{
    return countyLEACode(countyCode, lea) + QStringLiteral(".DAT");
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only spaces are removed; tabs and line breaks at either end stay.
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString encodeLineBreaks(const QString& text)
{
    QString result = trimBlanks(text);
    // CR LF is replaced before the lone CR and LF, so "a\r\nb" becomes "a^^b" and not "a^^^^b".
    result.replace(format::CrLf, format::LineBreakMark);
    result.replace(QLatin1Char('\r'), format::LineBreakMark);
    result.replace(QLatin1Char('\n'), format::LineBreakMark);
    return result;
}

QString decodeLineBreaks(const QString& text, const QString& lineBreak)
{
    QString result = text;
    // The replacement runs on a copy, so the caller's text is unchanged. "^^^^" gives two line
    // breaks.
    return result.replace(format::LineBreakMark, lineBreak);
}

bool restoresLineBreaks(DataKind kind, int item)
{
    switch (kind) {
    case DataKind::Ledger:
        return false;
    case DataKind::Element:
        // Element items 0-1 and explanation items 0-4 are texts. Any position outside the row
        // gives false.
        return item >= 0 && item < format::ElementDetailItems;
    case DataKind::Explanation:
        return item >= 0 && item < format::ExplanationDetailItems;
    case DataKind::CheckLog:
        // OriginalSeverity, CurrentSeverity, Difference, Percentage and
        // Sequence hold none.
        return (item >= 0 && item <= 7) || (item >= 10 && item <= 12);
    }
    return false;
}

} // namespace wexo::submission
