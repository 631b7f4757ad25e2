#pragma once

#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>

namespace wexo::review {

// Text gathered to be written later, in the pieces it was added in: the
// detail lines of a running check, which reach the report at the check's
// end. A check may report an exception for every ledger line, so what
// passes a few thousand lines waits in a file of its own rather than in
// memory.
class HeldText
{
public:
    HeldText();
    ~HeldText();
    HeldText(const HeldText&) = delete;
    HeldText& operator=(const HeldText&) = delete;

    // Adds a piece; a piece is never split.
    HeldText& operator+=(const QString& piece);
    bool isEmpty() const { return !m_kept && m_text.isEmpty(); }
    void clear();
    // Hands the text held, in order, in runs of whole pieces.
    void takeEach(const std::function<void(const QString&)>& take) const;

private:
    void keep();

    QString m_text;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_kept = false;
};

} // namespace wexo::review
