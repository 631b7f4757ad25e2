#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

// Writes a zip package of stored (uncompressed) entries, in the order given.
bool saveStoredZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries);

// Writes a plain .xlsx workbook: numbers, texts, formulas, one cell format
// (a number format, and a fill when one is given) for every number and
// formula cell, places given that format, and defined names. The package is
// stored without compression, which every reader accepts, or deflated as
// spreadsheet programs pack theirs.
class XlsxWriter
{
public:
    // fill: the format's fill colour as the file writes it ("FFDDEEFF"),
    // none when empty.
    explicit XlsxWriter(const QString& numberFormat, const QByteArray& fill = QByteArray());

    // Sheets by number from 1, in the order added.
    int addSheet(const QString& name);
    // A number, in the cell format unless styled is false.
    void setNumber(int sheet, int row, int col, double value, bool styled = true);
    // A text; with styled, in the cell format as numbers are.
    void setText(int sheet, int row, int col, const QString& text, bool styled = false);
    // Empty places first..last of a row given the cell format, as
    // spreadsheet programs write each styled empty place of a shaded row
    // (<c r="C2" s="1"/>).
    void setStyledEmpty(int sheet, int row, int first, int last);
    // Formula without "=".
    void setFormula(int sheet, int row, int col, const QString& formula);
    // An array formula over rows r1 to r2 of one column, without "=".
    void setArrayFormula(int sheet, int r1, int r2, int col, const QString& formula);
    void defineName(const QString& name, const QString& definition);

    bool save(const QString& path, bool deflated = false) const;

private:
    struct Sheet
    {
        QString name;
        std::map<std::pair<int, int>, QByteArray> cells; // (row, col) -> <c> element
    };

    QByteArray workbookXml() const;
    QByteArray stylesXml() const;
    static QByteArray sheetXml(const Sheet& sheet);
    QByteArray sharedStringsXml() const;

    QString m_numberFormat;
    QByteArray m_fill;
    QList<Sheet> m_sheets;
    QList<std::pair<QString, QString>> m_names;
    QStringList m_strings;
    std::map<QString, int> m_stringIndex;
};
