#pragma once

#include "ReviewEngine.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <memory>

class QTextEdit;

namespace Ui {
class WexoExpl;
}

namespace wexo {
class WexodBU;
namespace shell {
class AppState;
class LockService;
} // namespace shell
} // namespace wexo

namespace wexo::review {

class ReviewReport;

// The explanations window: the results of one data set of the current LEA
// and period (one column, chosen with the options), all of them or only the
// open ones, the shown result's message and keys, and its explanation for
// the user to type. An explanation is saved silently when the user shows
// another result, switches the filter, presses Save or Close; one longer than
// the import takes back is refused, and stays to be shortened, and one the
// database does not store stays to be saved again (Close then asks whether
// to drop it); switching the column or closing the window by its frame drops
// an unsaved edit.
//
// Its opener takes the "EXPLANATION" lock of the LEA and period before the
// window is made; the window releases that lock once, when it closes.
class WexoExpl : public QWidget
{
    Q_OBJECT

public:
    // The text shown for a fatal result in place of an explanation; never
    // saved.
    static const QString FatalText;

    // locks: where the opener's lock goes back; null when none was taken.
    WexoExpl(const shell::AppState& app, WexodBU& db, shell::LockService* locks,
             QWidget* parent = nullptr);
    ~WexoExpl() override;

    // Checks the column option that matches the review window's column (its
    // click reloads the list).
    void SelectColumn(ColumnOption column);
    // Sets ExplColCode and ExplFiscalYear from the period and the column
    // option.
    Q_INVOKABLE void InitializePeriodColCode();
    // Prints the shown result's page with its explanation, after the
    // printer dialog; a cancelled dialog prints nothing and says nothing.
    Q_INVOKABLE void PrintMe();

    QString ExplColCode() const { return m_ExplColCode; }
    QString ExplFiscalYear() const { return m_ExplFiscalYear; }
    bool ExplChanged() const { return m_ExplChanged; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    using Row = QHash<QString, QVariant>;

    void AlignHeadings();
    void SetPeriodOptions();
    void LoadErrors();
    QString ListLine(const Row& row, const QString& status) const;
    void List1_Click();
    void LoadCheckDetail(ReviewReport& box) const;
    void LoadReportHeader(ReviewReport& box) const;
    // Saves the shown row's explanation and its explained status together;
    // false when the database did not store them. An empty box or a fatal
    // result's message stores nothing, and is no failure.
    bool UpdateRecordSet();
    // Stores the edit of the shown row before the user goes on, and answers
    // whether they may: an edit too long, or one the database did not
    // store, stays in the box, with a word why. Closing, the user may drop
    // the one not stored instead.
    bool StoreEdit(bool closing = false);
    // True when the box's text is no longer than an explanation may be;
    // else says so, and nothing is to be saved or left.
    bool ExplanationFits();
    // True when the box holds a text a save would write for the shown row.
    bool Savable() const;
    // The explanation box's text as it is stored: each line break as CR LF,
    // as the import restores one, and every character as typed (a
    // non-breaking space stays one).
    QString BoxText() const;
    // Records whether the box changed since the row was shown; Save is
    // offered while a changed text is there to save, and stays offered after
    // that text is saved.
    void setExplChanged(bool changed);
    void ShowNoRows();
    void ReleaseLock();
    void cmdApply_Click();
    void cmdClose_Click();
    void filterClicked();
    QString field(const Row& row, const char* name) const;

    std::unique_ptr<Ui::WexoExpl> ui;
    const shell::AppState& m_app;
    WexodBU& m_db;
    shell::LockService* m_locks;
    // The LEA and period whose lock this window holds.
    QString m_lockLEA;
    QString m_lockPeriod;
    std::unique_ptr<ReviewReport> m_detail;
    std::unique_ptr<ReviewReport> m_page;
    // The rows of the last list query, one per list line.
    QList<Row> m_ExplRS;
    // The row whose texts the boxes show, -1 before any.
    int m_ShownIndex = -1;
    bool m_ExplChanged = false;
    // Whether the list holds only the unexplained results.
    bool m_onlyUnexplained = false;
    QString m_ExplColCode;
    QString m_ExplFiscalYear;
};

} // namespace wexo::review
