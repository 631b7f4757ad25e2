/*
 * Estimates whether an export fits its destination and asks about files it would overwrite. The
 * constructor keeps the LEA identifiers of the selected list rows. fileSizes sums, per LEA, the
 * measured bytes of its rows in the four tables of the current period. earlierSizes reads the
 * sizes of the files already there, and needed turns both into the room the run requires.
 * DetermineSpace compares that with the volume's free space plus the earlier files, while
 * DeleteExportFiles walks the same LEAs to handle drive prompts and overwrite questions.
 */
#include "ExportSpace.h"

#include "ExportDestination.h"
#include "import/submission/SubmissionFormat.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/RowStream.h"
#include "platform/ui/DialogService.h"
#include "util/WexodBU.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <numeric>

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
    // Joined directly after the owner prefix to name the queried table.
    const char* table;
    // Comma-separated, as it goes into the select list; the number of columns measured is derived
    // from its commas.
    const char* columns;
    // Added once per row, on top of the characters of the row's non-null values.
    qint64 fixed;
};

// For example, a USERGL row whose account has 20 characters and whose valuedata has 7 counts 12 +
// 20 + 7 = 39 bytes.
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

// Pads non-negative numbers with one leading space, so 1234 gives " 1234" and -5 gives "-5".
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

// Adds the bytes of each LEA's rows of one table to its size.
void addTableSizes(const shell::AppState& app, WexodBU& database, const QStringList& leaids,
                   const TableMeasure& measure, QHash<QString, qint64>& sizes)
{
    // One placeholder per LEA; params holds the period first, then the identifiers in the same
    // order as their markers. fileSizes calls this only with a non-empty list, since an empty one
    // would leave "in ()".
    QStringList markers;
    QVariantList params{app.CurrentPeriod};
    for (const QString& leaid : leaids) {
        markers << QStringLiteral("?");
        params << leaid;
    }
    // The owner prefix is placed immediately before the table name, with no separator added here.
    const QString sql =
        QStringLiteral("select leaid, %1 from %2%3 where period = ? and leaid in (%4)")
            .arg(QLatin1String(measure.columns), app.DBOwner, QLatin1String(measure.table),
                 markers.join(QLatin1Char(',')));
    db::RowStream rows;
    const std::shared_ptr<db::Connection> connection = database.DBConnection();
    // A query that cannot be opened throws with the connection's first error; value(0) yields a
    // default error when the list is empty.
    if (!rows.Open(sql, connection, params)) {
        const db::DbError error = connection->Errors().value(0);
        throw RuntimeError(error.number, error.description, QStringLiteral("DetermineSpace"));
    }
    // For example, "account, valuedata" has one comma, so columns 1 and 2 are read after leaid at
    // 0.
    const int columns = int(QString::fromLatin1(measure.columns).count(QLatin1Char(',')) + 1);
    while (rows.Next()) {
        qint64 size = measure.fixed;
        for (int i = 1; i <= columns; ++i) {
            const QVariant value = rows.Value(i);
            // Null values add nothing; others add their text length in UTF-16 code units.
            if (!value.isNull())
                size += value.toString().size();
        }
        // Keyed by the trimmed identifier so that it matches the trimmed identifiers taken from
        // the list rows.
        sizes[rows.Value(0).toString().trimmed()] += size;
    }
    // A failure while rows are being read also throws, and the partly filled sizes are left
    // behind.
    if (rows.failed()) {
        const db::DbError error = connection->Errors().value(0);
        throw RuntimeError(error.number, error.description, QStringLiteral("DetermineSpace"));
    }
}

} // namespace

// Keeps the text before the first tab of each entry, trimmed, in list order: "1212345\tName" gives
// "1212345".
ExportSpace::ExportSpace(const shell::AppState& app, WexodBU& db, QStringList leaEntries,
                         QString folder, FreeSpace freeSpace)
    : m_app(app), m_db(db), m_folder(std::move(folder)), m_freeSpace(std::move(freeSpace))
{
    for (const QString& entry : leaEntries)
        m_leaids << entry.section(QLatin1Char('\t'), 0, 0).trimmed();
}

// Measuring the nearest existing folder lets a destination that is not yet created still report
// its volume; an invalid or unready volume gives 0.
qint64 ExportSpace::volumeFreeSpace(const QString& folder)
{
    const QStorageInfo volume(ExportDestination::nearestExistingFolder(folder));
    return volume.isValid() && volume.isReady() ? volume.bytesAvailable() : 0;
}

qint64 ExportSpace::available() const
{
    // Negative values are clamped to 0, and so is the case where no function was given.
    return m_freeSpace ? qMax<qint64>(0, m_freeSpace(m_folder)) : 0;
}

QString ExportSpace::exportFilePath(const QString& leaid)
{
    // The file name is built from the LEA's county code, looked up in the LEA table, and the
    // identifier, then placed in the destination folder.
    const QString countyCode = m_db.GetLEA(Equal(leaid), QStringLiteral("CCode"));
    return QDir(m_folder).absoluteFilePath(submission::fileName(countyCode, leaid));
}

QList<qint64> ExportSpace::fileSizes()
{
    QHash<QString, qint64> rows;
    // The guard keeps addTableSizes from building an empty "in ()" list.
    if (!m_leaids.isEmpty()) {
        for (const TableMeasure& measure : Measures)
            addTableSizes(m_app, m_db, m_leaids, measure, rows);
    }
    QList<qint64> sizes;
    // An LEA with no rows still gets the per-file overhead.
    for (const QString& leaid : std::as_const(m_leaids))
        sizes << OverheadPerLEA + rows.value(leaid);
    return sizes;
}

qint64 ExportSpace::estimate()
{
    const QList<qint64> sizes = fileSizes();
    // The accumulate starts at one more OverheadPerLEA for the run itself. With 1280 bytes of
    // overhead, two LEAs with 1000 and 500 row bytes give 2280 + 1780 + 1280 = 5340.
    return std::accumulate(sizes.begin(), sizes.end(), OverheadPerLEA);
}

QList<qint64> ExportSpace::earlierSizes()
{
    // Entries stay 0 for missing files and for every LEA after a drive error stops the loop.
    QList<qint64> sizes(m_leaids.size(), 0);
    for (qsizetype i = 0; i < m_leaids.size(); ++i) {
        const QFileInfo file(exportFilePath(m_leaids[i]));
        // A folder that exists on a volume that is not ready shows the error box once and ends the
        // scan.
        if (!volumeReady(file.absolutePath()) && QDir(file.absolutePath()).exists()) {
            DialogService::instance().message(QStringLiteral("Drive or file error."),
                                              QStringLiteral("Press OK"), Buttons::Ok,
                                              Icon::Critical);
            break;
        }
        // Only regular files count as earlier files.
        if (file.isFile())
            sizes[i] = file.size();
    }
    return sizes;
}

qint64 ExportSpace::needed(const QList<qint64>& sizes, const QList<qint64>& earlier)
{
    // Each file is written under a temporary name while the earlier file of
    // its name is still there, which makes room only once the new file has
    // taken its name. The run needs the room of its fullest moment, besides
    // the earlier files, which count as room as they go.
    qint64 grown = 0;
    qint64 fullest = 0;
    // Example: sizes {100, 50} and earlier {80, 0}. At i=0, fullest = 100 and grown = 20; at i=1,
    // 20 + 50 = 70 leaves fullest at 100. The result is overhead + 100 + 80.
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        fullest = qMax(fullest, grown + sizes[i]);
        grown += sizes[i] - earlier[i];
    }
    // The earlier sizes are added here and also to the room in DetermineSpace, so they cancel in
    // the comparison but appear in both numbers shown to the user.
    return OverheadPerLEA + fullest + std::accumulate(earlier.begin(), earlier.end(), qint64(0));
}

// Runs in this order: free space, then the size queries (which may throw RuntimeError), then the
// earlier files (which may show the drive box).
int ExportSpace::DetermineSpace()
{
    const qint64 free = available();
    const QList<qint64> sizes = fileSizes();
    const QList<qint64> earlier = earlierSizes();
    const qint64 need = needed(sizes, earlier);
    // Continuing the example in needed: room = free + 80, so the check passes exactly when
    // overhead + 100 <= free.
    const qint64 room = free + std::accumulate(earlier.begin(), earlier.end(), qint64(0));
    if (need <= room)
        return 1;
    DialogService::instance().message(
        QStringLiteral("Insufficient disk space: Export needs (") + signedNumber(need) +
            QStringLiteral(") versus available (") + signedNumber(room) + QLatin1Char(')'),
        QStringLiteral("Press ok"), Buttons::Ok, Icon::None);
    return 0;
}

// Returns -1000 before any prompt when the list holds no LEA.
int ExportSpace::DeleteExportFiles()
{
    if (m_leaids.isEmpty())
        return -1000;
    for (const QString& leaid : std::as_const(m_leaids)) {
        const QFileInfo file(exportFilePath(leaid));
        // Repeats the prompt after each Retry until the volume is ready; any other answer ends the
        // scan with -1.
        while (!volumeReady(file.absolutePath()) && QDir(file.absolutePath()).exists()) {
            if (DialogService::instance().message(
                    QStringLiteral("Drive Error"),
                    QStringLiteral("Place disk in drive and press 'Retry' "), Buttons::RetryCancel,
                    Icon::None) != Answer::Retry)
                return -1;
        }
        // An LEA with no existing file raises no question.
        if (!file.isFile())
            continue;
        // Any answer other than Yes returns -1, and the remaining LEAs are not asked about.
        if (DialogService::instance().message(QStringLiteral("Export file ") + file.fileName() +
                                                  QStringLiteral(" already exists."),
                                              QStringLiteral("OK to overwrite?"), Buttons::YesNo,
                                              Icon::None) != Answer::Yes)
            return -1;
    }
    return 0;
}

} // namespace wexo::exporting
