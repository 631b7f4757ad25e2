#pragma once

#include "SubmissionFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <span>

class QIODevice;

namespace wexo::submission {

// One item of a detail row: the stored value, or nothing for a database Null.
using Item = std::optional<QString>;
// The same as UTF-8 bytes, for a writer that reads its rows as bytes: no
// QString per item.
using Utf8Item = std::optional<QByteArrayView>;

// Writes one submission file in its exact byte form: Windows-1252, CR LF,
// every item quoted (a double quote inside an item doubled, a line break
// written as "^^"), #NULL# where a kind writes Nulls bare, and the group ends,
// official blocks and file end with their counts. A text holding a character
// the code page cannot hold makes the writer fail, never a "?".
//
// Calls follow the file's order: beginOfficial (official files), then for
// each group beginGroup, writeDetail per row and endGroup, the groups of the
// four kinds in their order (ledger, element, explanation, check log), then
// one of the three finishes. A call out of that order, a count beyond 32 bits
// or a failed write makes the writer fail: ok() turns false, errorString()
// says why and every later call does nothing.
class SubmissionWriter
{
public:
    // countyLEACode and period are the key items of every group; out must be
    // open for writing.
    SubmissionWriter(QIODevice& out, const QString& countyLEACode, const QString& period);
    ~SubmissionWriter();
    SubmissionWriter(const SubmissionWriter&) = delete;
    SubmissionWriter& operator=(const SubmissionWriter&) = delete;

    // The official header block with the writing program's version.
    void beginOfficial(const QString& version);

    // A group header: the fiscal-year label of fiscalYear, the county-LEA
    // code, the period, the trimmed column code and the kind's tag.
    void beginGroup(DataKind kind, const QString& fiscalYear, const QString& colCode);
    // One detail row of the open group: exactly the kind's number of items,
    // each trimmed. Ledger rows write a Null as #NULL# in every item, the
    // other kinds in the first item only (the rest as empty items).
    void writeDetail(const QList<Item>& items);
    void writeDetail(std::span<const Utf8Item> items);
    void endGroup();

    // The official trailer block with its six counts and the official file
    // end.
    void finishOfficial();
    // The file end of another file.
    void finish();
    // The file end of an official file whose LEA failed the official check.
    void finishShortened();

    bool ok() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }

    // What has been written so far.
    int groupCount() const { return m_groups; }
    int detailCount() const { return m_details; }
    int detailCount(DataKind kind) const { return m_kindDetails[std::size_t(kind)]; }
    int lineCount() const { return m_lines; }

private:
    void writeRecord(const QList<Item>& items);
    template <typename Items> void writeDetailRecord(const Items& items);
    bool beginRecord();
    void endRecord();
    char* room(qsizetype bytes);
    void appendBytes(QByteArrayView bytes);
    void appendItem(const QString& text);
    void appendItem(QByteArrayView utf8);
    void appendNull();
    void writeEnd(const QString& colCode, const QString& count);
    void writeFileEnd(const QString& count, const QString& flag);
    bool require(bool condition, const char* what);
    bool add(int& counter, qint64 amount = 1);
    void flush();
    static QString number(qint64 value) { return QString::number(value); }

    QIODevice& m_out;
    QString m_countyLEA;
    QString m_period;
    // The records not yet written out are the first m_used bytes; the rest
    // is room for the next, so that an item is written straight into it.
    QByteArray m_buffer;
    qsizetype m_used = 0;
    QString m_error;

    enum class Stage { Start, OfficialOpen, Data, InGroup, Finished };
    Stage m_stage = Stage::Start;
    bool m_official = false;
    std::optional<DataKind> m_kind;
    QString m_groupColCode;
    int m_groupDetails = 0;
    int m_groups = 0;
    int m_details = 0;
    int m_lines = 0;
    std::array<int, 4> m_kindDetails{};
};

} // namespace wexo::submission
