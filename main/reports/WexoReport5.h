#pragma once

#include "WexoReport3.h"

#include <memory>

namespace Ui {
class WexoReport5;
}

namespace wexo::reports {

// The table of contents: the contents sheet of the period lists the forms one
// row per form (flag, code, description, container type, sheet, template
// files, data marks) and its four buttons print many of them in one run,
// blank or with data, all or those selected on the sheet. Each form is loaded
// hidden in a window of its kind and printed on the printer chosen once for
// the run; those windows take and release no form lock.
class WexoReport5 : public WexoReport3
{
    Q_OBJECT

public:
    WexoReport5(shell::AppState& state, WexodBU& db, QWidget* parent = nullptr);
    ~WexoReport5() override;

    Q_INVOKABLE void LoadBookCustomPostSetup() override;
    // Prints with the legend of the data marks in cell (4, 3).
    Q_INVOKABLE void PrintMe(bool ShowPrintDialog = false, bool PrintWorkBook = false) override;

    // Whether a flagged row prints in a run.
    static bool PrintsRow(bool all, bool blank, bool hasData, bool selected);

    // Prints the forms of the run; the buttons call it. Its end says how
    // many forms were printed and where, and names every form that was not
    // and why (a form whose load was cancelled, as cancelled).
    void PrintContents(bool All, bool Blank);
    // The run's closing words: the forms printed and where (the printer, or
    // for PDF output the file the print dialog named, beside which each form
    // gets a file of its own).
    static QString PrintedText(int count, const QString& destination, bool toPdf);

protected:
    DesignationStyle Designations() const override { return {false, false, true}; }
    void closeEvent(QCloseEvent* event) override;

private:
    struct Layout;
    Layout ReadLayout();

    std::unique_ptr<Ui::WexoReport5> ui;
    shell::AppState& m_state;
    WexodBU& m_db;
};

} // namespace wexo::reports
