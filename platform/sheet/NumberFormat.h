#pragma once

#include <QColor>
#include <QString>
#include <bitset>
#include <optional>
#include <vector>

namespace wexo {

// A cell's number format: the spreadsheet format code ("General",
// "#,##0.00;(#,##0.00)", "0%", "m/d/yyyy", ...) and the text a cell shows
// for a number or a text under it. Up to four sections (positive; negative;
// zero; text) and the conditions [>n] are honoured; a colour in brackets
// ([Red], [Blue] ...) gives the colour the section's text is drawn in, a
// locale adds no text. A fill ("*x") and a width ("_x") directive need the
// cell's width: the shown text holds nothing for a fill and one blank for a
// width, and spreadNumber/spreadText tell a painter where they stand.
class NumberFormat
{
public:
    NumberFormat();
    explicit NumberFormat(const QString& code);

    const QString& code() const { return m_code; }
    bool isGeneral() const;
    // True when the format shows numbers as dates or times.
    bool isDateTime() const;
    // True when the format shows numbers as figures: its first section
    // places digits and is neither "General", text ("@") nor a date or time.
    bool isFigure() const;

    // The code CELL("format") gives for the format, as the reference
    // spreadsheet gives it: "F" and the decimals for a figure (General is
    // "F0"), "," and the decimals with thousands separators, "C" currency,
    // "P" percent, "S" scientific, "G" text, "D1" to "D9" a date or time of
    // the formats that spreadsheet has built in ("G" another);
    // then "-" when negative numbers show in a colour and "()" when they
    // show in parentheses.
    QString cellFormatCode() const;

    QString formatNumber(double value) const;
    QString formatText(const QString& text) const;

    // A shown text as a cell spreads it over its width: text as formatNumber
    // (formatText) gives it; at fillAt (-1 when the section has no fill) the
    // fill character repeats to the cell's width, and each blank a width
    // directive leaves is as wide as its character ("_)" the width of ")").
    struct Spread
    {
        QString text;
        qsizetype fillAt = -1;
        QChar fill;
        std::vector<std::pair<qsizetype, QChar>> widths;
    };
    Spread spreadNumber(double value) const;
    Spread spreadText(const QString& text) const;
    // The colour the section that shows the number (the text) names;
    // nothing when it names none and the cell's own font colour holds.
    std::optional<QColor> numberColor(double value) const;
    std::optional<QColor> textColor() const;

    // Whether a number shown under this format may hold the character. What
    // a number turns into (digits, signs, points, grouping, percent and
    // exponent signs, "#NUM!", "###", blanks, date and time names) holds
    // letters, digits, blanks and "+-.,%#!" only; any other character can
    // come only from the format's literal text (quoted, escaped or a
    // currency symbol), which is looked at once per format. So a cell
    // showing a number is known not to show, say, a bracket without being
    // formatted.
    bool numberMayShow(QChar c) const;

    // The bracket that names a colour in a format code ("[Red]"); empty for
    // a colour no name stands for.
    static QString colorCode(const QColor& color);

    // The "General" rendering of a number: up to 15 significant digits,
    // plain decimal from 1E-9 up to 1E+15, with an exponent beyond.
    static QString formatGeneral(double value);
    // A number as a cell of the General format shows it where it fits, as
    // the reference spreadsheet shows it: a whole number below 2^53 with all
    // its digits; any other with 15 significant digits, scientific from
    // 1E+15 up, and below 1E-4 where it would take more than 16 decimals
    // (3.33333333333333E-06) or lies below 1E-9; a positive exponent has
    // three digits ("1E+020").
    static QString shownGeneral(double value);
    // The "General" rendering of a number in about the given count of
    // characters, as the reference spreadsheet shortens a figure for a
    // column too narrow for it: fewer decimals, then an exponent with as
    // many decimals as the room leaves. The caller measures the result;
    // it may still not fit.
    static QString formatGeneral(double value, int characters);

    // A number turned into text where a formula takes it as text ("v:"&A1):
    // a whole number below 2^53 with all its digits, any other with 15
    // significant digits, plain from 1E-14 to below 1E+15 and scientific
    // with an exponent of at least three digits outside (1E+016).
    static QString numberAsText(double value);

    // The number a cell shows, read back exactly from its shown text:
    // thousands separators, a currency sign, a leading or trailing sign,
    // parentheses for negatives, a percent sign and an exponent are
    // understood. The result is plain decimal text ("-1234.5", "0.125")
    // so no binary rounding creeps in; no value for text that is not a
    // number (empty text included).
    static std::optional<QString> parseShownText(const QString& shown);

    enum class TokenKind {
        Literal,
        Digit,
        Point,
        Comma,
        Percent,
        Text,
        Exponent,
        General,
        Date,
        Slash
    };
    struct Token
    {
        TokenKind kind = TokenKind::Literal;
        // Literal text, the date/time code ("yyyy", "mm", "AM/PM", "[h]"), or
        // a fraction's fixed denominator ("8" of "?/8") for a Slash.
        QString text;
        QChar placeholder; // '0', '#' or '?' for digits; '+' or '-' for an exponent
    };
    struct Section
    {
        std::vector<Token> tokens;
        QString conditionOperator; // empty: no condition
        double conditionValue = 0;
        bool hasText = false;
        bool hasDate = false;
        bool hasGeneral = false;
        bool hasExponent = false;
        bool hasFraction = false; // a Slash between placeholders: "# ?/?"
        bool thousands = false;
        std::optional<QColor> color;
        int percent = 0;
        int scaling = 0; // trailing commas: each divides by 1000
        int decimals = 0;
        bool matches(double value) const;
        // Whether no number but a negative one meets the condition ("[<0]",
        // "[<=-1000]").
        bool admitsOnlyNegatives() const;
    };

private:
    // The shown text with the fill and width directives marked where they
    // stand (a mark, then their character).
    QString markedNumber(double value) const;
    QString markedText(const QString& text) const;
    const Section* sectionForNumber(double value, bool& showSign) const;
    const Section* textSection() const;

    QString m_code;
    std::vector<Section> m_sections;
    // The characters of the sections' literal text; with the ASCII
    // characters a number may show marked in m_shownAscii.
    QString m_literals;
    std::bitset<128> m_shownAscii;
};

} // namespace wexo
