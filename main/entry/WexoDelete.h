#pragma once

#include "EntryContext.h"

#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class WexoDelete;
}

namespace wexo::entry {

// "Data Sets Available in System": every data set of every LEA that holds
// ledger, supplemental, explanation or check-log rows, and the deletion of
// the ones the user selects. Each data set goes as a whole, its four deletes
// in one transaction under its "DATASETS" lock; a data set on which any lock
// is set is left alone and named afterwards. The window works whatever the
// current LEA and period are, and cannot be closed while it builds its list
// or deletes.
class WexoDelete : public QWidget
{
    Q_OBJECT

public:
    explicit WexoDelete(const EntryContext& context, QWidget* parent = nullptr);
    ~WexoDelete() override;

    // Fills the list from the database; the window runs it when it first
    // shows.
    void BuildDatasetList();
    int ListViewSelectNumSelected() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Key;

    void cmdDelete_Click();
    // Deletes one data set, unless it is locked: then its description and
    // locks are added to lockedText; a deletion the database refused adds its
    // description and the reason to failedText.
    void deleteDataSet(const Key& key, const QString& description, QString& lockedText,
                       QString& failedText);
    // Empty text when the data set is deleted, else why it is not.
    QString runDeletes(const Key& key);
    void setStatus(const QString& text);
    void setProgress(int percent);
    void sizeColumns();

    std::unique_ptr<Ui::WexoDelete> ui;
    EntryContext m_context;
    QStringList m_keys;
    bool m_busy = false;
    bool m_built = false; // the list's first build has been started
};

} // namespace wexo::entry
