#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace wexo::schema {

// Reference rows of one table, typed by the table's columns: text as text
// (never null unless written \N), integers as numbers, amounts as their
// decimal text.
struct SampleTable
{
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

} // namespace wexo::schema
