/*
 * Keeps a program's held lock rows in memory and, once Record has chosen a record file named by a
 * fresh UUID in the lock folder, rewrites that file as compact JSON after each change. Beside each
 * record lies a QLockFile with the .running suffix, which the owning program holds while its
 * HeldLocks lives. EndedRecords reads only records whose lock file it can take, and keeps each of
 * those claims until Finish rewrites or removes the record and unlocks.
 */
#include "HeldLocks.h"

#include "platform/base/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace wexo {

namespace {

const QString RecordSuffix = QStringLiteral(".locks");
const QString RunningSuffix = QStringLiteral(".running");

QJsonObject toJson(const HeldLock& row)
{
    return {{QStringLiteral("dataSource"), row.dataSource},
            {QStringLiteral("lea"), row.lea},
            {QStringLiteral("fiscalYear"), row.fiscalYear},
            {QStringLiteral("period"), row.period},
            {QStringLiteral("colCode"), row.colCode},
            {QStringLiteral("element"), row.element},
            {QStringLiteral("value"), row.value}};
}

// A missing or mistyped key reads as empty text or fiscal year 0, so a damaged entry becomes a row
// of empty fields, not an error.
HeldLock fromJson(const QJsonObject& o)
{
    return {o.value(QStringLiteral("dataSource")).toString(),
            o.value(QStringLiteral("lea")).toString(),
            o.value(QStringLiteral("fiscalYear")).toInt(),
            o.value(QStringLiteral("period")).toString(),
            o.value(QStringLiteral("colCode")).toString(),
            o.value(QStringLiteral("element")).toString(),
            o.value(QStringLiteral("value")).toString()};
}

QString runningFile(const QString& recordFile)
{
    return recordFile.chopped(RecordSuffix.size()) + RunningSuffix;
}

} // namespace

HeldLocks::~HeldLocks() = default;

// Matches on the key alone through sameRow, so the held value may differ from that of row.
const HeldLock* HeldLocks::find(const HeldLock& row) const
{
    for (const HeldLock& held : m_rows) {
        if (held.sameRow(row))
            return &held;
    }
    return nullptr;
}

void HeldLocks::add(const HeldLock& row)
{
    // Removing first keeps at most one row per key, so adding a held key replaces its value; the
    // record is written again even when nothing changed.
    remove(row);
    m_rows.append(row);
    write();
}

void HeldLocks::remove(const HeldLock& row)
{
    const qsizetype before = m_rows.size();
    m_rows.removeIf([&row](const HeldLock& held) { return held.sameRow(row); });
    // Writes only when a row was taken out; removing an unheld key touches no file.
    if (m_rows.size() != before)
        write();
}

QString HeldLocks::DefaultFolder()
{
    return UserDataFolder::path() + QStringLiteral("/locks");
}

QString HeldLocks::Record(const QString& folder)
{
    // One record per program: a second one would let go of the first, which
    // would then look like an ended program's and its rows be released.
    if (m_running)
        return QString();
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        return QStringLiteral("Cannot make the lock record folder %1").arg(folder);
    const QString base =
        folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces) + RecordSuffix;
    auto running = std::make_unique<QLockFile>(runningFile(base));
    // Age alone never makes this lock stale, and tryLock(0) returns at once instead of waiting
    // when another program holds it.
    running->setStaleLockTime(0);
    if (!running->tryLock(0))
        return QStringLiteral("Cannot keep the lock record %1").arg(base);
    // Members are set only after the lock is held; the first write makes the record file with any
    // rows added before Record was called.
    m_running = std::move(running);
    m_recordFile = base;
    write();
    return QString();
}

void HeldLocks::write() const
{
    if (!m_recordFile.isEmpty())
        writeRows(m_recordFile, m_rows);
}

bool HeldLocks::writeRows(const QString& file, const QList<HeldLock>& rows)
{
    QJsonArray array;
    for (const HeldLock& row : rows)
        array.append(toJson(row));
    // QSaveFile writes to a temporary file and replaces the record on commit, so an interrupted
    // write leaves the previous record whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    return out.commit();
}

QList<HeldLocks::EndedRecord> HeldLocks::EndedRecords(const QString& folder)
{
    QList<EndedRecord> records;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*") + RecordSuffix}, QDir::Files);
    for (const QString& name : files) {
        const QString file = folder + u'/' + name;
        // A running program holds the lock file beside its record; that of
        // an ended one is free (or stale, which QLockFile sees by its
        // process id) and can be taken.
        auto claim = std::make_shared<QLockFile>(runningFile(file));
        claim->setStaleLockTime(0);
        if (!claim->tryLock(0))
            continue;
        QFile in(file);
        // An unreadable record is skipped; its claim is released as the local pointer goes away.
        if (!in.open(QIODevice::ReadOnly))
            continue;
        EndedRecord record{file, {}, claim};
        for (const QJsonValue& value : QJsonDocument::fromJson(in.readAll()).array())
            record.rows.append(fromJson(value.toObject()));
        records.append(record);
    }
    return records;
}

void HeldLocks::Finish(EndedRecord& record, const QList<HeldLock>& left)
{
    if (left.isEmpty())
        QFile::remove(record.file);
    else
        writeRows(record.file, left);
    // Unlocking frees the .running file, so a record rewritten with rows left is found again by
    // the next EndedRecords.
    record.claim->unlock();
    record.claim.reset();
}

} // namespace wexo
