#pragma once

#include <QList>
#include <QLockFile>
#include <QString>
#include <memory>

namespace wexo {

// One lock row a program wrote: its exact key and value.
struct HeldLock
{
    QString dataSource; // the database it lives in: data source name and owner prefix
    QString lea;
    int fiscalYear = 0;
    QString period;
    QString colCode;
    QString element;
    QString value;

    // Whether two dataSource texts name one database: the data source's
    // name compared without regard to case (as unixODBC and the logins kept
    // for it compare it), the owner prefix exactly.
    static bool sameDataSource(const QString& one, const QString& other)
    {
        const qsizetype a = one.lastIndexOf(u'|');
        const qsizetype b = other.lastIndexOf(u'|');
        return QStringView(one).left(a).compare(QStringView(other).left(b), Qt::CaseInsensitive) ==
                   0 &&
               QStringView(one).mid(a) == QStringView(other).mid(b);
    }

    bool sameRow(const HeldLock& other) const
    {
        return sameDataSource(dataSource, other.dataSource) && lea == other.lea &&
               fiscalYear == other.fiscalYear && period == other.period &&
               colCode == other.colCode && element == other.element;
    }
};

// The lock rows one running program holds. A lock belongs to the program
// that wrote it, not to a user name: two programs of one user are two
// holders. Once Record is called, the set is also kept in a record file of
// the program's own, so that rows a program could not release (a crash, a
// kill) are found and released at a later start; a lock file beside the
// record tells a running program's record from an ended one's.
class HeldLocks
{
public:
    HeldLocks() = default;
    ~HeldLocks();
    HeldLocks(const HeldLocks&) = delete;
    HeldLocks& operator=(const HeldLocks&) = delete;

    // The held row with the key of row, or null.
    const HeldLock* find(const HeldLock& row) const;
    void add(const HeldLock& row);
    void remove(const HeldLock& row);

    // Starts keeping the record in folder (made readable by its user only);
    // once started, a later call keeps the record it has.
    // Returns an error text, or empty text.
    QString Record(const QString& folder);

    // The rows in the records of ended programs in folder; each record is
    // claimed for this call: finish with EndedRecordsReleased.
    struct EndedRecord
    {
        QString file;
        QList<HeldLock> rows;
        std::shared_ptr<QLockFile> claim;
    };
    static QList<EndedRecord> EndedRecords(const QString& folder);
    // Writes what is left of an ended record (rows not released), or removes
    // it when nothing is left, and gives up the claim.
    static void Finish(EndedRecord& record, const QList<HeldLock>& left);

    // The folder records are kept in by default: the user's data folder.
    static QString DefaultFolder();

private:
    void write() const;
    static bool writeRows(const QString& file, const QList<HeldLock>& rows);

    QList<HeldLock> m_rows;
    QString m_recordFile;
    std::unique_ptr<QLockFile> m_running;
};

} // namespace wexo
