#pragma once

#include "EntryContext.h"
#include "platform/base/Currency.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class DoviZareInput;
}

namespace wexo::db {
class Recordset;
}

namespace wexo::entry {

class DoviZareSubInput;
class ProgressSteps;

// The entry lists window: the general-ledger lines (USERGL) or the
// supplemental elements (USERELEMENT) of one data set of the current LEA and
// period, and the buttons that add, change, delete, total and print them.
// While it is open with write access it holds the "USERDATA" lock on every
// data set of the period; when it closes after edits it recalculates the fund
// balances of exactly the data sets it wrote. Opened while a lock of the
// period is set, it is read-only: every edit and delete stays disabled.
class DoviZareInput : public QWidget
{
    Q_OBJECT

public:
    // One line of the data-group list: a fiscal year (with a blank before
    // it) and a column code of the period.
    struct Entry
    {
        QString fiscalYear;
        QString colCode;
        QString text;
    };
    struct Entries
    {
        QList<Entry> entries;
        int selected = -1;
    };
    // The data groups of a period and the one chosen at opening.
    static Entries entriesFor(const QString& period, const QString& budgetFY,
                              const QString& actualsFY, const QString& interimFY);

    // Which edit buttons a selection allows in the general-ledger list: the
    // row last clicked (or moved to), its import flag, the number of
    // selected rows, and whether its flag lets the line be edited.
    struct GLButtons
    {
        bool change = false;
        bool del = false;
        bool deleteForm = false;
        bool total = false;
    };
    static GLButtons glButtonsFor(bool clickedSelected, bool clickedEditable, int numSelected,
                                  bool readOnly);

    explicit DoviZareInput(const EntryContext& context, QWidget* parent = nullptr);
    ~DoviZareInput() override;

    Q_INVOKABLE int ListViewGLNumSelected() const;
    Q_INVOKABLE int ListViewSuppNumSelected() const;
    // The printed listing of the list shown.
    Q_INVOKABLE void PrintMe();
    // Fills the list shown from the rows of the last query and sets the
    // buttons.
    void SetupList();

    bool ReadOnlyMode() const { return m_readOnly; }
    bool ListsModified() const { return m_listsModified; }
    QString ModifiedDataSets() const { return m_modifiedDataSets; }
    QString SelectedFiscalYear() const { return m_selectedFiscalYear; }
    QString SelectedColCode() const { return m_selectedColCode; }
    // The entry dialog, loaded on first use.
    DoviZareSubInput& subInput();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Stamp { Set, Delete };
    // Columns of the general-ledger list; the last holds the amount's sort
    // key.
    enum GLColumn { Fund, Resource, ProjectYear, Goal, Function, Object, Value, Flag, SortedValue };
    // The USERGL columns of the six account codes, in list order.
    static constexpr const char* CodeColumns[] = {"FundCODE", "ResourceCODE", "ProjectYear",
                                                  "GoalCODE", "FunctionCODE", "ObjectCODE"};

    void load();
    void unload();
    bool checkPeriodLocks();
    void addEntries();
    void chooseEntry(int index);
    void chooseMode(bool generalLedger);
    void SelectData();
    void addGLRow(const std::array<QString, 6>& codes, Currency amount, const QString& flag);
    void setEditButtons(bool add, bool change, bool del, bool deleteForm, bool total);
    void onGLSelectionChanged();
    void onSuppSelectionChanged();
    void sortList(QTreeWidget* list, int column);
    void layoutColumns();
    QTreeWidget* shownList() const;
    bool generalLedger() const;
    bool mayEditFlag(const QString& flag) const;

    // The buttons' actions.
    void cmdAdd_Click();
    void cmdChange_Click();
    void cmdDelete_Click();
    void cmdDeleteForm_Click();
    void cmdTotal_Click();
    void deleteFundGroups();
    void deleteFormGroups();
    std::optional<int> deleteGroupRows(const QString& kind, const QString& group,
                                       const QString& table, const QString& groupCondition,
                                       const QVariantList& groupParams);
    void endGroupDeletes(bool deletedAny);
    // For a lock row: a line naming the lock's holder and when it was taken.
    static QString lockHolderLine(const QTreeWidgetItem* row);
    // The traces of a general-ledger write: the import-log queue, the
    // modified data sets, the review results marked not valid and the fund's
    // stamp. False when one of them failed (it was shown).
    bool recordWrite(const QString& fund, Stamp stamp);
    QString dataSetText() const;
    static QString codeConditions();
    QString groupDescription(const QString& group);
    bool deleteLine(QTreeWidgetItem* row);
    void copyRowToLine(const QTreeWidgetItem* row);
    // Fills the line dialog with the current line, the way `fill` does, and
    // shows it: the six codes the user accepted (the amount stays in the
    // dialog's gValue), or nothing when the user cancelled.
    using LineFill = void (DoviZareSubInput::*)(const QString&, const QString&, const QString&,
                                                const QString&, const QString&, const QString&,
                                                const QString&, const QString&, const QString&,
                                                const QString&, const QString&);
    std::optional<std::array<QString, 6>> askLine(LineFill fill);
    QVariantList dataSetParams() const;

    std::unique_ptr<Ui::DoviZareInput> ui;
    EntryContext m_context;
    DoviZareSubInput* m_subInput = nullptr;
    std::shared_ptr<db::Recordset> m_rows;
    ProgressSteps* m_progress = nullptr; // while SelectData runs
    QList<Entry> m_entries;
    bool m_readOnly = false;
    bool m_listsModified = false;
    bool m_unloaded = false;
    bool m_shown = false;
    bool m_filling = false;
    QString m_modifiedDataSets;
    QString m_selectedFiscalYear;
    QString m_selectedColCode;
    int m_selectedEntryIndex = -1;
    QString m_selectedEntryText;
    QString m_leaHeaderText;
    QString m_periodHeaderText;
    int m_glSortColumn = -1;
    int m_suppSortColumn = -1;
    // The current line: fund, resource, project year, goal, function,
    // object and value.
    std::array<QString, 7> m_line;
};

} // namespace wexo::entry
