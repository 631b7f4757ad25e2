#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

// Writes a plain .xlsx workbook: numbers, texts, formulas, one number
// format for every number and formula cell, and defined names. The package
// is stored without compression; every reader accepts that.
// Writes a zip package of stored (uncompressed) entries, in the order given.
bool saveStoredZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries);

class XlsxWriter
{
public:
    explicit XlsxWriter(const QString& numberFormat);

    // Sheets by number from 1, in the order added.
    int addSheet(const QString& name);
    void setNumber(int sheet, int row, int col, double value);
    void setText(int sheet, int row, int col, const QString& text);
    // Formula without "=".
    void setFormula(int sheet, int row, int col, const QString& formula);
    // An array formula over rows r1 to r2 of one column, without "=".
    void setArrayFormula(int sheet, int r1, int r2, int col, const QString& formula);
    void defineName(const QString& name, const QString& definition);

    bool save(const QString& path) const;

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
    QList<Sheet> m_sheets;
    QList<std::pair<QString, QString>> m_names;
    QStringList m_strings;
    std::map<QString, int> m_stringIndex;
};
