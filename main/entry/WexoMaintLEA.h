#pragma once

#include "EntryContext.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace Ui {
class WexoMaintLEA;
}

namespace wexo::db {
class Recordset;
}

namespace wexo::entry {

class LEATableModel;

// The LEA table maintenance window: a grid over the LEA rows (identifier,
// name, county code, LEA type and district type) where the user changes rows
// and adds new ones on the new-row line, never deletes them. Every accepted
// cell edit is written at once; a refused value stays in its cell with the
// reason in the status line. The window prints the table as a paged listing.
class WexoMaintLEA : public QWidget
{
    Q_OBJECT

public:
    explicit WexoMaintLEA(const EntryContext& context, QWidget* parent = nullptr);
    ~WexoMaintLEA() override;

    // Checks one cell value of a column (0 LEAID, 1 Name, 2 CCode, 3 LEAType,
    // 4 DistrictType); false, with the reason in the status line and in
    // lastMessage, when the value is refused. Other columns accept anything.
    Q_INVOKABLE bool ValidateColumn(int ColIndex, const QString& Value);
    // Prints the listing after the printer dialog, all rows read when the
    // window opened or, when the user chose the selection, one screenful
    // from the current row; a cancelled dialog prints nothing.
    Q_INVOKABLE void PrintMe();

    QString lastMessage() const { return m_lastMessage; }
    // The rows the LEA table had when the window opened.
    int rowCount() const { return m_rowCount; }
    // The rows a listing prints, in grid order, each in column order.
    QList<QStringList> listingRows(bool selection) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SelectLEARows();
    bool countyExists(const QString& code) const;
    void goToRow(int row);
    void setStatus(const QString& text);
    void layoutControls();

    std::unique_ptr<Ui::WexoMaintLEA> ui;
    EntryContext m_context;
    std::shared_ptr<db::Recordset> m_rows;
    LEATableModel* m_model = nullptr;
    int m_rowCount = 0;
    int m_rowsShown = 17;
    QString m_queryText;
    QString m_lastMessage;
    bool m_shown = false;
};

} // namespace wexo::entry
