#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace wexo::db {

// The field names of a result, in order, found by name without regard to
// case; a name given twice finds its last field. Copies share their data.
class FieldNames
{
public:
    void append(const QString& name);
    void clear();

    qsizetype size() const { return m_names.size(); }
    const QString& at(qsizetype position) const { return m_names.at(position); }
    const QStringList& names() const { return m_names; }
    // The position of the field, or -1.
    int indexOf(const QString& name) const;

private:
    // A name that hashes and compares without regard to case, so that a
    // look-up allocates nothing.
    struct Key
    {
        QString text;
        bool operator==(const Key& other) const
        {
            return text.compare(other.text, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            size_t hash = seed;
            for (const QChar c : key.text)
                hash = hash * 31 + c.toCaseFolded().unicode();
            return hash;
        }
    };

    QStringList m_names;
    QHash<Key, int> m_positions;
};

} // namespace wexo::db
