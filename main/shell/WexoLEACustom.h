#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class WexoLEACustom;
}

namespace wexo::db {
class Recordset;
}

namespace wexo::shell {

class AppState;
class Wexodb;

// "LEA Custom Information": the current LEA's custom information, every
// supplemental element whose code begins with "LEA.", over all fiscal years,
// periods and column codes, as text under a bold heading per period and a
// line per fiscal year and column code. The list is read once, when the
// window is made; nothing typed into it is stored. Opened maximized inside
// the main window.
class WexoLEACustom : public QWidget
{
    Q_OBJECT

public:
    WexoLEACustom(const AppState& state, Wexodb& db, QWidget* parent = nullptr);
    ~WexoLEACustom() override;

    // The box and button are placed by margins, not by a layout: the size
    // the window has when it is restored from maximized.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The data set of the row before, so that each heading is written once.
    struct Remembered
    {
        QString period, fiscalYear, colCode;
    };

    void fill(const AppState& state, Wexodb& db);
    void appendRow(const db::Recordset& row, Remembered& previous);
    void insertText(const QString& text, bool bold = false);
    void insertIndented(const QString& text);
    void layOut();

    std::unique_ptr<Ui::WexoLEACustom> ui;
    bool m_shown = false;
};

} // namespace wexo::shell
