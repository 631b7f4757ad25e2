#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPrinter;
class QLineEdit;
class QTabBar;
class QVBoxLayout;

namespace wexo::ui {
class StoredTextLineGuard;
}

namespace wexo::sheet {

class Book;
class SheetView;

// The spreadsheet control of the report windows: a book (the model the
// template engine reads and writes) shown as a grid with sheet tabs and an
// entry bar, edited in place, printed page by page.
//
// Cells, names, formats, selection, protection and the per-sheet switches are
// the book's (book()); the control adds what only a window has. Its
// operations are Q_INVOKABLE and its settings Q_PROPERTYs so that callers that
// reach the control by name find them; the names compare without regard to
// case there.
class F1Book : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int viewScale READ viewScale WRITE setViewScale)
    Q_PROPERTY(int showTabs READ showTabs WRITE setShowTabs)
    Q_PROPERTY(bool modified READ isModified WRITE setModified)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(int sheet READ currentSheet WRITE setCurrentSheet)
    Q_PROPERTY(int sheetCount READ sheetCount)
    Q_PROPERTY(int row READ activeRow)
    Q_PROPERTY(int col READ activeCol)
    Q_PROPERTY(QString selection READ selection WRITE setSelection)
    Q_PROPERTY(bool showHeadings READ headingsShown WRITE setHeadingsShown)
    Q_PROPERTY(QString printFileName READ printFileName WRITE setPrintFileName)
    Q_PROPERTY(bool autoRecalc READ autoRecalc WRITE setAutoRecalc)

public:
    // Tab display codes of showTabs.
    enum { TabsNone = 0, TabsBottom = 1, TabsTop = 2 };

    explicit F1Book(QWidget* parent = nullptr);
    ~F1Book() override;

    Book& book() { return *m_book; }
    const Book& book() const { return *m_book; }
    SheetView* view() const { return m_view; }

    // View scale in percent (zoom); the model keeps it, changing it marks
    // nothing modified.
    int viewScale() const;
    void setViewScale(int percent);
    // 0 no tabs, 1 tabs at the bottom, 2 at the top.
    int showTabs() const;
    void setShowTabs(int display);
    // Whether formulas recalculate by themselves (see Book::autoRecalc).
    bool autoRecalc() const;
    void setAutoRecalc(bool on);
    bool isModified() const;
    void setModified(bool modified);
    QString title() const;
    void setTitle(const QString& title);
    int currentSheet() const;
    void setCurrentSheet(int index);
    int sheetCount() const;
    int activeRow() const;
    int activeCol() const;
    // The selection as reference text ("B3", "B3:D5,F1"); setting it makes
    // its first cell the active cell. Throws SheetError BadReference.
    QString selection() const;
    void setSelection(const QString& reference);
    bool headingsShown() const;
    void setHeadingsShown(bool shown);
    // Where printouts go: a PDF file of that name, or the default printer
    // when empty (a printer dialog may choose otherwise).
    QString printFileName() const { return m_printFileName; }
    void setPrintFileName(const QString& path) { m_printFileName = path; }
    // The name printouts carry (their print job's, and the file's that a
    // printer dialog offers to print to); the book's title when empty.
    QString printDocName() const { return m_printDocName; }
    void setPrintDocName(const QString& name) { m_printDocName = name; }
    // The printer that printouts go to when no file is named; the system's
    // default printer when empty.
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }

    // Reads a workbook file (.xlsx or .ods, told by content) into the book,
    // replacing what it held, and makes the buttons its names declare. The
    // result is the file type: 0 .xlsx, 1 .ods. Throws SheetError
    // FileNotOpened (20012).
    Q_INVOKABLE int read(const QString& path);
    // The open-file dialog for workbooks; the chosen path. Throws SheetError
    // LoadCancelled (20023) when the user cancels.
    Q_INVOKABLE QString openFileDialog(const QString& title, QWidget* owner = nullptr);
    Q_INVOKABLE void recalc();
    Q_INVOKABLE void setActiveCell(int row, int col);
    // Starts editing the active cell: clear empties it first, inCell edits
    // inside the cell (otherwise in the entry bar when shown), arrowsExit
    // lets the arrow keys end the edit.
    Q_INVOKABLE void startEdit(bool clear, bool inCell, bool arrowsExit);
    // Prints the current sheet, after the printer dialog when showDialog.
    // Throws SheetError LoadCancelled (20023) when the user cancels the
    // dialog, SheetPrinter::PrintFailed when the printer cannot be opened.
    Q_INVOKABLE void filePrint(bool showDialog);
    // Prints the current sheet or, with wholeBook, every sheet.
    Q_INVOKABLE void filePrintEx(bool showDialog, bool wholeBook);
    // Prints onto the printer the caller configured (a device chosen for a
    // whole batch, or a PDF file), without a dialog and without touching any
    // default printer. Throws SheetPrinter::PrintFailed when it cannot be
    // opened.
    void printTo(QPrinter& printer, bool wholeBook);

signals:
    // A sheet object was clicked.
    void objClick(const QString& name, int id);
    // A cell was double-clicked (the grid opens its editor as well).
    void dblClick(int row, int col);

private:
    void rebuildTabs();
    void placeTabs();
    void syncEntryBar();
    void commitEntryBar();

    Book* m_book = nullptr;
    SheetView* m_view = nullptr;
    QTabBar* m_tabs = nullptr;
    QWidget* m_entryBar = nullptr;
    QLabel* m_reference = nullptr;
    QLineEdit* m_entry = nullptr;
    // Refuses typing the submission file could not carry.
    ui::StoredTextLineGuard* m_entryGuard = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QString m_printFileName;
    QString m_printDocName;
    QString m_printerName;
    int m_placedTabs = -1; // the tab display the layout was made for
};

} // namespace wexo::sheet
