/*
 * Keeps text pieces in memory until they reach 32 * 1024 characters, then writes them as one
 * QString record to a temporary file opened on first need. takeEach replays the file's records in
 * order and then the in-memory tail, and clear empties both. m_kept says whether the file holds
 * records, and each file or stream failure throws ReportNotKept naming the file.
 */
#include "HeldText.h"

#include "ReviewReport.h"

#include <QDataStream>
#include <QDir>

namespace wexo::review {

namespace {

// Characters held in memory before they go to the file.
constexpr qsizetype MemoryBound = 32 * 1024;

[[noreturn]] void NotKept(const QFileDevice& file)
{
    throw ReportNotKept(QStringLiteral("The review report could not be kept in %1: %2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString())
                            .toStdString());
}

} // namespace

HeldText::HeldText() = default;

HeldText::~HeldText() = default;

HeldText& HeldText::operator+=(const QString& piece)
{
    m_text += piece;
    // A run is written only once it reaches the bound, so each record holds whole pieces.
    if (m_text.size() >= MemoryBound)
        keep();
    return *this;
}

void HeldText::keep()
{
    if (!m_file) {
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() +
                                                  QStringLiteral("/wexo-review-XXXXXX"));
        if (!m_file->open())
            NotKept(*m_file);
    }
    QDataStream out(m_file.get());
    out << m_text;
    if (out.status() != QDataStream::Ok)
        NotKept(*m_file);
    m_text.clear();
    m_kept = true;
}

void HeldText::clear()
{
    m_text.clear();
    if (m_kept && (!m_file->resize(0) || !m_file->seek(0)))
        NotKept(*m_file);
    m_kept = false;
}

void HeldText::takeEach(const std::function<void(const QString&)>& take) const
{
    if (m_kept) {
        // The flush makes buffered records count in size(), which bounds the read loop.
        if (!m_file->flush() || !m_file->seek(0))
            NotKept(*m_file);
        QDataStream in(m_file.get());
        const qint64 end = m_file->size();
        while (m_file->pos() < end) {
            QString run;
            in >> run;
            if (in.status() != QDataStream::Ok)
                NotKept(*m_file);
            take(run);
        }
        // Further pieces go after the ones read.
        m_file->seek(end);
    }
    if (!m_text.isEmpty())
        take(m_text);
}

} // namespace wexo::review
