#pragma once

#include "ReportWindow.h"
#include "platform/ui/DialogService.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class WexoCEFB;
}

namespace wexo {
class WexoUtilities;
}

namespace wexo::reports {

// The components of a fund's ending balance, worked one fund and resource at
// a time: the list holds the funds and resources of the LEA's ledger data of
// the period; choosing a line opens the template "CEFB.VTS" for it under the
// one lock "FORM-CEFB" of the LEA and period. Saving rewrites each changed
// summary amount as one ledger line of its object and removes the
// other-designation rows deleted since the book was opened, all in one
// transaction.
class WexoCEFB : public ReportWindow
{
    Q_OBJECT
    // The keywords whose write directives the window writes back itself: its
    // save rewrites the summary rows, which the engine's save passes over.
    Q_PROPERTY(QStringList OwnWriteKeywords READ OwnWriteKeywords CONSTANT)

public:
    // One fund and resource of a data set, as listed.
    struct FundResource
    {
        QString fiscalYear;
        QString colCode;
        QString fund;
        QString resource;
    };

    WexoCEFB(shell::AppState& state, WexodBU& db, WexoUtilities& utilities,
             shell::LockService& locks, std::function<void()> openImport,
             QWidget* parent = nullptr);
    ~WexoCEFB() override;

    QStringList OwnWriteKeywords() const { return {QStringLiteral("USSUMM")}; }

    // Fills the list and opens its first line; false when the window closed
    // instead (no ledger data, or the load was cancelled). Runs once, when
    // the window is first shown.
    bool LoadList();

    Q_INVOKABLE void PrintMe(bool ShowPrintDialog = false, bool PrintWorkBook = false) override;
    Q_INVOKABLE void LoadBookCustomPreSetup() override;
    Q_INVOKABLE void LoadBookCustomPostSetup() override;

    // Opens the book of a list line, asking first to save a modified one.
    void ChooseLine(int line);
    void OpenCEFBBook();
    bool SaveCEFBBook();
    ui::Answer AskSaveChanges();
    // Queues the designation row of the active cell for deletion and hides it.
    void DeleteDesignation();

    // Room for the list above a readable part of the sheet.
    QSize sizeHint() const override { return {900, 640}; }

    bool LockHeld() const { return m_lockHeld; }
    int CurrentLine() const { return m_current; }

    static QString ListQuery(const shell::AppState& state);
    static QString ListLine(const FundResource& row, const QString& resourceName);

protected:
    void ShowSavedValues() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const FundResource& current() const { return m_rows[size_t(m_current)]; }
    QString ResourceName(const QString& resource);
    void ReplaceTokens();
    void WriteHeaderNames();
    // Column 2 keeps each row's amount as the database holds it, shown as
    // column 6 shows it, to tell the amounts the user changed.
    void KeepStoredAmounts();
    bool RewriteSummaryRows();
    bool DeleteQueuedDesignations();
    void SelectLine(int line);
    // Opens the line the list now shows as current, or shows the open line
    // as current again when only the highlight moved.
    void FollowList();

    std::unique_ptr<Ui::WexoCEFB> ui;
    shell::AppState& m_state;
    WexodBU& m_db;
    WexoUtilities& m_utilities;
    shell::LockService& m_locks;
    std::function<void()> m_openImport;
    std::vector<FundResource> m_rows;
    int m_current = -1;
    QStringList m_deleted;
    bool m_lockHeld = false;
    bool m_clickGuard = false;
    // The open line when the mouse was pressed on the list, until the click.
    int m_lineAtPress = -1;
    bool m_listLoaded = false;
};

} // namespace wexo::reports
