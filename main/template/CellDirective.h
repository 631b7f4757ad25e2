#pragma once

#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <utility>

namespace wexo::sheet {
class Sheet;
}

namespace wexo::tmpl {

// One cell directive: the text between "[" and "]" split into its
// comma-separated tokens (double quotes keep commas inside a token). Token 1
// is the mode, token 2 the position of the target cell, token 3 the keyword
// and the rest its arguments.
class CellDirective
{
public:
    // The call string: the directive without its brackets.
    explicit CellDirective(const QString& callString);

    // Whether a cell text is a whole directive: it begins with "[" and ends
    // with "]".
    static bool isComplete(const QString& text);
    // The directive of a whole directive text, its brackets removed.
    static CellDirective fromText(const QString& text);
    // A cell's shown text as the directive forms read it: "" for a cell that
    // cannot show a bracket (a figure under a format without one), which
    // can neither be nor join a directive, so that most cells of a sheet
    // are not formatted to find that out.
    static QString cellText(const sheet::Sheet& sheet, int row, int col);

    const QString& callString() const { return m_callString; }
    // Tokens from 1; "" past the last.
    QString token(int n) const;
    // The number a token begins with (0 when none).
    double number(int n) const;
    // The number a token begins with as a row (column) number: rounded, and
    // refused when no line of the sheet has it (TemplateNumber's
    // sheetLine).
    int line(int n, bool column) const;
    QString mode() const { return token(1); }
    QString keyword() const { return token(3); }

    // Modes are tested on their letters, case-sensitively: "R..." reads at
    // load, "I..." instructs at load, "...W" is written back at save.
    bool isRead() const { return mode().startsWith(u'R'); }
    bool isInstruction() const { return mode().startsWith(u'I'); }
    bool isWrite() const { return mode().endsWith(u'W'); }

    // The target of the position token for a directive found at (row, col):
    // an empty token is the cell itself; otherwise "row.col", where a part
    // that is missing or not a number keeps the own row or column. A number
    // no line of the sheet has is refused.
    std::pair<int, int> target(int row, int col) const;
    // The position of a row directive (a column) or a column directive (a
    // row): a bare number, rounded; anything else fails with a type
    // mismatch, and a number no line of the sheet has is refused.
    int wholePosition(bool column) const;

private:
    QString m_callString;
    // Without a double quote the tokens are the parts between the commas;
    // any other call string keeps the tokenizer's tokens.
    bool m_plain = false;
    QVarLengthArray<qsizetype, 20> m_commas;
    QStringList m_tokens;
};

} // namespace wexo::tmpl
