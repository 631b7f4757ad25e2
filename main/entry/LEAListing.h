#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace wexo::entry {

// The printed listing of the LEA table: a heading block on every page and at
// most RowsPerPage rows below it, each row's LEAID, name, county code, LEA
// type and district type in fixed columns.
class LEAListing
{
public:
    static constexpr int RowsPerPage = 49;

    // The lines of each page; rows hold the five columns in table order.
    // Even no rows make one page, with its heading block.
    static QList<QStringList> pages(const QList<QStringList>& rows, const QString& date);
};

} // namespace wexo::entry
