#include "ExportSpace.h"

#include "import/submission/SubmissionFormat.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"
#include "platform/ui/DialogService.h"
#include "util/WexodBU.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace wexo::exporting {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

// Bytes of the records every file and the run write besides the rows.
constexpr qint64 OverheadPerLEA = 4 * 2 * 2 * 80;

// The columns a table's rows are measured by: the detail items each row
// becomes, and the bytes of quotes, commas and line end around them.
struct TableMeasure
{
    const char* table;
    const char* columns;
    qint64 fixed;
};

constexpr TableMeasure Measures[] = {
    {"USERGL", "account, valuedata", 12},
    {"USERELEMENT", "elementcodes, valuedata", 9},
    {"EXPLANATION", "trcid, parm1, parm2, parm3, explanation", 3 + 5 * 3},
    {"TRCLOG",
     "trcid, parm1, parm2, parm3, parm1description, parm2description, parm3description, "
     "errormessage, originalseverity, currentseverity, value1, value2, exptransuse, difference, "
     "percentage, sequence",
     3 + 16 * 3},
};

QString signedNumber(qint64 value)
{
    return (value < 0 ? QString() : QStringLiteral(" ")) + QString::number(value);
}

// Whether the folder's volume can be read at all (mounted and ready).
bool volumeReady(const QString& path)
{
    const QStorageInfo volume(path);
    return volume.isValid() && volume.isReady();
}

} // namespace

ExportSpace::ExportSpace(const shell::AppState& app, WexodBU& db, QStringList leaEntries,
                         QString folder, FreeSpace freeSpace)
    : m_app(app), m_db(db), m_folder(std::move(folder)), m_freeSpace(std::move(freeSpace))
{
    for (const QString& entry : leaEntries)
        m_leaids << entry.section(QLatin1Char('\t'), 0, 0).trimmed();
}

qint64 ExportSpace::volumeFreeSpace(const QString& folder)
{
    QFileInfo place(folder);
    while (!place.exists() && !place.isRoot() && !place.absolutePath().isEmpty() &&
           place.absoluteFilePath() != place.absolutePath())
        place.setFile(place.absolutePath());
    const QStorageInfo volume(place.absoluteFilePath());
    return volume.isValid() && volume.isReady() ? volume.bytesAvailable() : 0;
}

qint64 ExportSpace::available() const
{
    return m_freeSpace ? qMax<qint64>(0, m_freeSpace(m_folder)) : 0;
}

QString ExportSpace::exportFilePath(const QString& leaid)
{
    const QString countyCode = m_db.GetLEA(Equal(leaid), QStringLiteral("CCode"));
    return QDir(m_folder).absoluteFilePath(submission::fileName(countyCode, leaid));
}

qint64 ExportSpace::tableSize(const QString& table)
{
    const TableMeasure* measure = nullptr;
    for (const TableMeasure& m : Measures) {
        if (table == QLatin1String(m.table))
            measure = &m;
    }
    QStringList markers;
    QVariantList params{m_app.CurrentPeriod};
    for (const QString& leaid : std::as_const(m_leaids)) {
        markers << QStringLiteral("?");
        params << leaid;
    }
    const QString sql = QStringLiteral("select %1 from %2%3 where period = ? and leaid in (%4)")
                            .arg(QLatin1String(measure->columns), m_app.DBOwner, table,
                                 markers.join(QLatin1Char(',')));
    db::RowStream rows;
    const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
    if (!rows.Open(sql, connection, params)) {
        const db::DbError error = connection->Errors().value(0);
        throw RuntimeError(error.number, error.description, QStringLiteral("DetermineSpace"));
    }
    const int columns = int(QString::fromLatin1(measure->columns).count(QLatin1Char(',')) + 1);
    qint64 size = 0;
    while (rows.Next()) {
        size += measure->fixed;
        for (int i = 0; i < columns; ++i) {
            const QVariant value = rows.Value(i);
            if (!value.isNull())
                size += value.toString().size();
        }
    }
    if (rows.failed()) {
        const db::DbError error = connection->Errors().value(0);
        throw RuntimeError(error.number, error.description, QStringLiteral("DetermineSpace"));
    }
    return size;
}

qint64 ExportSpace::estimate()
{
    qint64 size = (m_leaids.size() + 1) * OverheadPerLEA;
    if (m_leaids.isEmpty())
        return size;
    for (const TableMeasure& measure : Measures)
        size += tableSize(QLatin1String(measure.table));
    return size;
}

qint64 ExportSpace::credit()
{
    qint64 credit = 0;
    for (const QString& leaid : std::as_const(m_leaids)) {
        const QFileInfo file(exportFilePath(leaid));
        if (!volumeReady(file.absolutePath()) && QDir(file.absolutePath()).exists()) {
            DialogService::instance().message(QStringLiteral("Drive or file error."),
                                              QStringLiteral("Press OK"), Buttons::Ok,
                                              Icon::Critical);
            break;
        }
        if (file.isFile())
            credit += file.size();
    }
    return credit;
}

int ExportSpace::DetermineSpace()
{
    const qint64 free = available();
    const qint64 needed = estimate();
    const qint64 room = free + credit();
    if (needed <= room)
        return 1;
    DialogService::instance().message(
        QStringLiteral("Insufficient disk space: Export needs (") + signedNumber(needed) +
            QStringLiteral(") versus available (") + signedNumber(room) + QLatin1Char(')'),
        QStringLiteral("Press ok"), Buttons::Ok, Icon::None);
    return 0;
}

int ExportSpace::DeleteExportFiles()
{
    if (m_leaids.isEmpty())
        return -1000;
    for (const QString& leaid : std::as_const(m_leaids)) {
        const QFileInfo file(exportFilePath(leaid));
        while (!volumeReady(file.absolutePath()) && QDir(file.absolutePath()).exists()) {
            if (DialogService::instance().message(
                    QStringLiteral("Drive Error"),
                    QStringLiteral("Place disk in drive and press 'Retry' "), Buttons::RetryCancel,
                    Icon::None) != Answer::Retry)
                return -1;
        }
        if (!file.isFile())
            continue;
        if (DialogService::instance().message(QStringLiteral("Export file ") + file.fileName() +
                                                  QStringLiteral(" already exists."),
                                              QStringLiteral("OK to overwrite?"), Buttons::YesNo,
                                              Icon::None) != Answer::Yes)
            return -1;
    }
    return 0;
}

} // namespace wexo::exporting
