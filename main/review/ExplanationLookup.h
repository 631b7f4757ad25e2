#pragma once

#include <QHash>
#include <QString>

namespace wexo {
class WexodBU;
} // namespace wexo

namespace wexo::review {

// The explanations the result logger looks up for one check of the data set
// under review. A check may log an exception for every ledger line, each
// under a key of its own; asking the database once a key costs a round trip
// each on a server. So the check's explanations are read in one query at its
// first look-up and answered from memory after that, when they are few
// enough to hold (HeldRows, HeldCharacters); a check with more of them is
// asked key by key, as before. The answer is the stored text, the same the
// key-by-key look-up gives (the first row in the key's order where stored
// periods or column codes differ only by their padding).
class ExplanationLookup
{
public:
    // A check's explanations are held when they are no more than these.
    static constexpr qint64 HeldRows = 10000;
    static constexpr qint64 HeldCharacters = 4 * 1024 * 1024;

    // The data set the look-ups are made for, and the owner prefix of its
    // tables.
    struct DataSet
    {
        QString owner;
        QString LEAID;
        QString fiscalYear;
        QString period;
        QString colCode;
        bool operator==(const DataSet&) const = default;
    };

    explicit ExplanationLookup(WexodBU& db);

    // Forgets what was read: the next look-up reads afresh (a check begins).
    void clear();
    // The stored explanation of the result key; empty for none.
    QString find(const DataSet& dataSet, const QString& TRCID, const QString& parm1,
                 const QString& parm2, const QString& parm3);

private:
    enum class Mode { Unread, Held, ByKey };

    // Reads the check's explanations when they are few enough; ByKey when
    // they are not or cannot be read in one query.
    Mode read(const DataSet& dataSet, const QString& TRCID);
    QString findByKey(const DataSet& dataSet, const QString& TRCID, const QString& parm1,
                      const QString& parm2, const QString& parm3);
    static QString key(const QString& parm1, const QString& parm2, const QString& parm3);

    WexodBU& m_db;
    Mode m_mode = Mode::Unread;
    DataSet m_dataSet;
    QString m_TRCID;
    QHash<QString, QString> m_held;
};

} // namespace wexo::review
