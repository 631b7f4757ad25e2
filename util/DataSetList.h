#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <tuple>

namespace wexo {

// The key of one data set: LEA, fiscal year, period and column code.
struct DataSetKey
{
    QString leaid;
    int fiscalYear = 0;
    QString period;
    QString colCode;

    friend bool operator==(const DataSetKey&, const DataSetKey&) = default;
    friend bool operator<(const DataSetKey& a, const DataSetKey& b)
    {
        return std::tie(a.leaid, a.fiscalYear, a.period, a.colCode) <
               std::tie(b.leaid, b.fiscalYear, b.period, b.colCode);
    }
};

// A data-set list as the recalculations take it: entries separated by ";"
// (the last one usually followed by ";" too), each entry the LEA, fiscal
// year, period and column code separated by ",". Entries count in order up to
// the first one that is blank; later ones are ignored.
//
// Every entry is checked before it is used: an LEA of five characters, a
// fiscal year of four digits, a known period code and a known column code
// (blanks around each part are dropped). An entry that fails is kept aside,
// as written, for the caller to report; it is never used.
struct DataSetList
{
    QList<DataSetKey> dataSets;
    QStringList rejected;

    static DataSetList parse(const QString& list);
    // Shows the rejected entries, if any, in one box of the error routine
    // titled procedure; returns the error's number, or 0 when none was.
    int reportRejected(const QString& procedure) const;
    // "2002/03": the fiscal year and the last two digits of the next one.
    static QString yearLabel(int fiscalYear);
};

} // namespace wexo
