#pragma once

#include "ReportKinds.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QLabel;

namespace Ui {
class WexoForms;
}

namespace wexo {
class WexodBU;
namespace shell {
class AppState;
class LockService;
} // namespace shell
} // namespace wexo

namespace wexo::reports {

// What a report window's LoadBook is given for one form.
struct FormLoad
{
    QString formName;
    QString formAbbr;
    int formSheet = 0;
    QString filename;
    bool printBlank = false;
    bool hideReportWindow = false;
};

// The form chooser: lists the forms of one type for the current LEA type and
// period and opens the chosen ones, each in a new report window of the kind
// its row names, under its form lock; or prints them, filled or blank.
class WexoForms : public QWidget
{
    Q_OBJECT

public:
    // Opens a form in a new report window of a kind, placed where windows
    // are shown (inside the main window); returns when the window shows, or
    // when a hidden load has printed. False when no such window can be made.
    using ReportOpener = std::function<bool(ReportKind kind, const FormLoad& load)>;

    WexoForms(shell::AppState& state, WexodBU& db, shell::LockService& locks,
              ReportOpener openReport, QWidget* parent = nullptr);
    ~WexoForms() override;

    // Shows the forms of a type: "F", "S", "C", "R" or "G".
    Q_INVOKABLE void Display(const QString& FormType);
    // Opens (or prints) every selected form in list order; ends at the first
    // form that is locked elsewhere.
    Q_INVOKABLE void GetForm(bool PrintBlank, bool HideReportWindow);

    // What an empty list says: that no form of the kind is set up for the
    // agency type and the period.
    static QString NoFormsText(const QString& leaType, const QString& period);

    // The controls are placed by fractions of the window, so it asks for
    // room of its own inside the main window.
    QSize sizeHint() const override { return {520, 420}; }

    // Takes the form lock "FORM-" and code on the current LEA and period.
    // When it cannot be taken, takes none, tells why in the box of a form
    // open elsewhere and returns false.
    static bool TakeFormLock(shell::LockService& locks, const shell::AppState& state,
                             const QString& code, QWidget* parent);

    // The type and ordering conditions of the form query.
    static QString AddFormCriteria(const QString& leaType, bool fiscalYearExists,
                                   const QString& period);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct FormRow
    {
        QString form;
        QString description;
        QString countyFile;
        QString districtFile;
        QString jpaFile;
        QString container;
        int sheet = 0;
    };

    void openClicked();
    void showPopup(const QPoint& position);
    QString lockConflicts(const QString& code);
    void setBusy(bool busy);
    // Places the list and the buttons by fractions of the window.
    void PlaceControls();
    // Grows the window so that the list shows its longest line whole.
    void FitList();

    std::unique_ptr<Ui::WexoForms> ui;
    shell::AppState& m_state;
    WexodBU& m_db;
    shell::LockService& m_locks;
    ReportOpener m_openReport;
    std::vector<FormRow> m_rows;
    QLabel* m_noForms = nullptr;
    bool m_busy = false;
};

} // namespace wexo::reports
