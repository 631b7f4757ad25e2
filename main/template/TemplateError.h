#pragma once

#include "platform/base/RuntimeError.h"

namespace wexo::tmpl {

// A mistake of a template that the engine refuses instead of acting on it:
// a block group that cannot be placed, an account part or an amount that a
// write directive cannot store. The description says what is wrong; the
// load or save that meets it adds the sheet and the cell.
class TemplateError : public RuntimeError
{
public:
    enum Number {
        BlockGroup = 20202,  // a block group the engine cannot insert
        AccountPart = 20203, // a ledger write whose account part is not a code
        NotAnAmount = 20204, // an amount cell whose text is no number
        NotANumber = 20205,  // text typed into a cell formatted as a figure
        // A read the database refused for a reason its own box has shown
        // whole (the guard of template statements missing or changed on the
        // server, and the command that makes it again): no second box
        // follows.
        Reported = 20206,
        ErrorValue = 20210,   // an error value ("#DIV/0!") a write directive would store
        ListTooLarge = 20211, // a LOADRS or CLOADRS list that runs past the sheet's end
        // A read or record-set load that would take the form's loads past
        // what the program may hold of them (FormLoadBound).
        FormTooLarge = 20212,
        // A row or column number of a directive or block group that no
        // line of the sheet has.
        OutsideSheet = 20213,
        // Two directives whose values meet in one cell (CellClaims).
        SharedCell = 20214,
        // A text a write directive would store longer, as stored, than a
        // row holds (StoredText), or with a character a submission file
        // cannot carry: its export would be refused. Or an element value
        // holding a longer number than the database lets one hold
        // (ElementNumber).
        TextTooLong = 20215,
    };

    TemplateError(int number, const QString& description)
        : RuntimeError(number, description, QStringLiteral("F1BookHandler"))
    {}
    // A read whose cell shows cellText (why it failed) instead of its value.
    TemplateError(int number, const QString& description, const QString& cellText)
        : RuntimeError(number, description, QStringLiteral("F1BookHandler")), m_cellText(cellText)
    {}

    // What the cell of the failed read shows; empty: the cell is left alone.
    const QString& cellText() const { return m_cellText; }

private:
    QString m_cellText;
};

// The error of a load or save step with the place it met the error at
// ("sheet Form, cell B3") added to its description, so that the box shown
// leads a template author to the cell.
inline RuntimeError placedError(const RuntimeError& error, const QString& place)
{
    return RuntimeError(error.number(), error.description() + QStringLiteral(" (") + place + u')',
                        error.source());
}

} // namespace wexo::tmpl
