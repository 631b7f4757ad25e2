#pragma once

#include "CellValue.h"
#include "CriterionSyntax.h"

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>

namespace wexo::sheet {

// One criterion of COUNTIF, SUMIF and their kin, matched against cells as
// the reference spreadsheet matches it:
//  - a number (a truth value, an empty argument as 0) matches equal numbers;
//  - a text may start with "=", "<>", "<", ">", "<=" or ">="; the rest,
//    when it reads as a number ("01", "1e0", "$1", "TRUE") or as a date or
//    time ("2024-02-01", "2/29/2024", "12:00"), compares with numbers by
//    value and, for "=" and "<>", with texts as written ("01" matches the
//    text "01" and the number 1, not the text "1");
//  - any other text compares with texts, and for "=" and "<>" with the text
//    numbers and error values show ("7.0*" matches 7 shown as "7.00",
//    "#N/A" the error), under the book's syntax, ignoring case; "<", ">"
//    and the like order texts only.
// Truth values in the cells count as the numbers 1 and 0. An empty cell
// matches "" and "=" alone, and every "<>" but "<>" alone; "" also matches
// an empty text, which "=" does not.
//
// The lookup value of MATCH, VLOOKUP and their kin is matched the same way
// as an "=" criterion whose text never reads as a number: a text matches
// texts and the text numbers show ("5" the text "5" and the number 5), a
// number matches numbers.
class Criterion
{
public:
    Criterion(const CellValue& criterion, CriterionSyntax syntax);
    static Criterion lookupValue(const CellValue& value, CriterionSyntax syntax);

    // Whether a cell holding that value meets the criterion; shownText gives
    // the text the cell shows, asked for only when the criterion compares
    // it as a text.
    bool matches(const CellValue& cell, const std::function<QString()>& shownText) const;
    bool matchesEmpty() const;
    // Whether the criterion's text holds wildcards or the operators of a
    // regular expression, as the book's syntax reads them.
    bool isPattern() const { return m_pattern.has_value(); }
    // The text as SEARCH finds it within another, ignoring case: the
    // expression its wildcards or regular expression stand for, nothing
    // when the syntax reads it as plain text.
    static std::optional<QRegularExpression> searchPattern(const QString& text,
                                                           CriterionSyntax syntax);

private:
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

    Criterion() = default;
    void readText(const QString& criterion, CriterionSyntax syntax);
    bool holds(int comparison) const;
    bool matchesText(const QString& text) const;

    Op m_op = Op::Equal;
    bool m_opWritten = false;
    // The criterion as a number, when it is one or reads as one.
    std::optional<double> m_number;
    // The criterion's text after its operator; texts compare with it only
    // when the criterion was written as text.
    std::optional<QString> m_text;
    // The text as a pattern, for "=" and "<>" when it holds wildcards or
    // the operators of a regular expression; a pattern that is no valid
    // expression matches nothing.
    std::optional<QRegularExpression> m_pattern;
};

} // namespace wexo::sheet
