#pragma once

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

// The lines of a tab-separated file of the test data, each split at its
// tabs; a file that cannot be read fails the test.
inline QList<QStringList> tsvRows(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
    QList<QStringList> rows;
    QTextStream in(&file);
    while (!in.atEnd())
        rows.append(in.readLine().split(QLatin1Char('\t')));
    return rows;
}
