// The rows, columns and blocks a user added, re-created when a book is
// loaded again so that the directive pass finds the cells it saved: the
// headings of inserted rows and columns come back from their elements, and
// each block group appends as many blocks as its saved count says.

#include "F1BookHandler.h"
#include "TemplateError.h"
#include "TemplateNumber.h"
#include "main/shell/AppState.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/sheet/Book.h"
#include "platform/sheet/SheetError.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <algorithm>

namespace wexo::tmpl {

namespace {

// Inserted lines are stored under codes that end in this suffix; the text between the sheet's
// prefix and it is the number that orders them.
const QString kHeadingSuffix = QStringLiteral(".HEADING");

// A null field reads as an empty string, so a missing heading or count becomes "".
QString fieldText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// A name the sheet does not define ends the step quietly. Any other RuntimeError is reported under
// the step's title and cancels the load of the book named by m_formAbbrIn, so a failed step stops
// the rest of the reload.
void F1BookHandler::reloadStep(const QString& title, const std::function<void()>& work)
{
    try {
        work();
    } catch (const RuntimeError& error) {
        // A name the sheet does not define ends the step quietly.
        if (error.number() == sheet::SheetError::NameNotFound)
            return;
        WexoUtilities::ErrorProc(error, title);
        CancelLoadBook(m_formAbbrIn);
    }
}

// Returns the first field of each row, and the second when columns is more than 1 (else an empty
// string). With no connection or a failed open, the error is reported under GetRecordset and error
// 3021 is thrown, which reloadStep reports before cancelling the load.
QList<std::pair<QString, QString>> F1BookHandler::savedRows(const QString& sql,
                                                            const QVariantList& params, int columns)
{
    db::Recordset rs;
    const auto connection = m_db.DBConnection();
    if (!connection ||
        !rs.Open(sql, connection, db::CursorType::Static, db::LockType::ReadOnly, params)) {
        m_db.ErrorProc(QStringLiteral("GetRecordset"));
        throw RuntimeError(3021, QStringLiteral("The saved rows could not be read"),
                           QStringLiteral("F1BookHandler"));
    }
    QList<std::pair<QString, QString>> rows;
    // Rows are read from wherever Open leaves the cursor; there is no MoveFirst here.
    for (; !rs.Eof(); rs.MoveNext())
        rows.append({fieldText(rs.Value(0)), columns > 1 ? fieldText(rs.Value(1)) : QString()});
    return rows;
}

// Builds a query on the owner's UserElement table keyed on m_headerFY and m_headerColCode; each
// caller appends its own "and elementCODES ..." condition and one bound value.
QString F1BookHandler::headerKeyString(const QString& select)
{
    return m_db.KeyString(select + m_state.DBOwner + QStringLiteral("UserElement where "),
                          Equal(m_headerFY), Equal(m_headerColCode), QString(), QString());
}

void F1BookHandler::reloadInsertedLines(bool rows)
{
    const QString kind = rows ? QStringLiteral("Row") : QStringLiteral("Col");
    const int before = nameLine(QStringLiteral("Insert") + kind + QStringLiteral("BeforeNum"));
    const int copy = nameLine(QStringLiteral("Insert") + kind + QStringLiteral("CopyNum"));
    // Both named lines must exist; nameLine giving 0 for either means the sheet takes no inserted
    // lines of this kind.
    if (before == 0 || copy == 0)
        return;
    sheet::Sheet& sheet = currentSheet();
    if (rows)
        sheet.setRowHidden(copy, true);
    else
        sheet.setColHidden(copy, true);

    const QString sheetNumber = QString::number(book().currentSheet());
    const QString prefix =
        m_formAbbr + u'.' + sheetNumber + (rows ? QStringLiteral(".R.") : QStringLiteral(".C."));
    // The codes are matched by their prefix and suffix as plain text; the
    // numbers are ordered by value, so 1000 follows 999.
    auto headings =
        savedRows(headerKeyString(QStringLiteral("select elementCODES, valueDATA from ")) +
                      QStringLiteral("and elementCODES like ?"),
                  {QVariant(prefix + u'%' + kHeadingSuffix)}, 2);
    // Codes "AB.2.R.10.HEADING" and "AB.2.R.9.HEADING" under prefix "AB.2.R." give numbers "10"
    // and "9". The stable sort by leadingNumber puts 9 first and keeps the database's order for
    // equal values.
    QList<std::pair<double, std::pair<QString, QString>>> numbered;
    for (const auto& [code, heading] : std::as_const(headings)) {
        // Rechecked exactly because '_' in the prefix, should it hold one, is a LIKE wildcard and
        // could match other codes.
        if (!code.startsWith(prefix) || !code.endsWith(kHeadingSuffix))
            continue;
        const QString number = code.mid(prefix.size()).chopped(kHeadingSuffix.size());
        numbered.append({leadingNumber(number), {number, heading}});
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // The end of a column directive: ".C.<number>,<FY>,<column code>]".
    const auto columnTail = [&](const QString& number) {
        return QStringLiteral(".C.") + number + u',' + m_headerFY + u',' + m_headerColCode + u']';
    };
    // With nothing saved, rows get none. Columns still get one column numbered 001 when the flag
    // InsertFirstCol is TRUE.
    if (numbered.isEmpty()) {
        if (!rows && GetDefinedFlag(QStringLiteral("InsertFirstCol")) == QLatin1String("TRUE"))
            InsertColumn(columnTail(QStringLiteral("001")), QString());
        return;
    }
    // Lines are inserted in ascending number order, each with its saved heading.
    for (const auto& [value, saved] : std::as_const(numbered)) {
        const auto& [number, heading] = saved;
        if (rows)
            InsertRow(QStringLiteral("[RW,,USEL,") + m_formAbbr + u'.' + sheetNumber +
                          QStringLiteral(".R.") + number,
                      heading);
        else
            InsertColumn(columnTail(number), heading);
    }
}

void F1BookHandler::reloadBlocks(bool columns)
{
    // Groups are listed under names such as InsertFormRow3_1, InsertFormRow3_2 on sheet 3. The
    // first missing number ends the list, so a gap hides every later group.
    const QString list =
        (columns ? QStringLiteral("InsertFormCol") : QStringLiteral("InsertFormRow")) +
        QString::number(book().currentSheet()) + u'_';
    for (int n = 1;; ++n) {
        const QString groupName = GetDefinedName(list + QString::number(n));
        if (groupName.isEmpty())
            return;
        const BlockGroup group = readBlockGroup(groupName);
        const auto saved = savedRows(headerKeyString(QStringLiteral("select ValueDATA from ")) +
                                         QStringLiteral("and elementCODES = ?"),
                                     {QVariant(group.field(5))}, 1);
        // The saved count is read from the element named in field 5 of the group; with no saved
        // row the group is skipped.
        const int count = saved.isEmpty()
                              ? 0
                              : leadingLine(saved.first().first, columns,
                                            QStringLiteral("The count of blocks saved in %1 of the "
                                                           "block group \"%2\"")
                                                .arg(group.field(5), groupName));
        if (count <= 0)
            continue;
        // Saved blocks of a group that cannot be placed are refused before
        // a row moves, once, with the name that lists the group; the load
        // goes on with the next group, and the saved count stays as it was
        // (the counter cell's own directive reads it back).
        BlockLayout layout;
        try {
            layout = blockLayout(groupName, columns);
        } catch (const TemplateError& error) {
            // The refusal is reported with the listing name prefixed, such as "Name
            // InsertFormRow3_2: ...", and the load goes on with the next group.
            WexoUtilities::ErrorProc(
                TemplateError(
                    error.number(),
                    QStringLiteral("Name %1%2: %3").arg(list).arg(n).arg(error.description())),
                columns ? QStringLiteral("Loading Form Inserted Cols...")
                        : QStringLiteral("Loading Form Inserted Rows..."));
            continue;
        }
        sheet::Sheet& sheet = currentSheet();
        // Blocks are inserted one at a time, counting from 1 rather than from the counter's
        // current value. The counter is set to k before each insertion. With base 20 and height 3,
        // block 1 takes rows 21–23 numbered 001–003, and block 2 takes rows 24–26.
        for (int k = 1; k <= count; ++k) {
            const int base = leadingLine(
                sheet.shownText(layout.baseRow, layout.baseCol), columns,
                QStringLiteral("The base cell of the block group \"%1\"").arg(groupName));
            sheet.setText(layout.counterRow, layout.counterCol, QString::number(k));
            insertBlocks(columns, k, layout.source, base, layout.active, 1, layout.height);
        }
    }
}

// Each public loader runs its reload inside reloadStep, so a sheet without the names it needs
// simply gets nothing.
void F1BookHandler::LoadInsertedColumns()
{
    reloadStep(QStringLiteral("Loading Inserted Columns..."), [&] { reloadInsertedLines(false); });
}

void F1BookHandler::LoadInsertedRows()
{
    reloadStep(QStringLiteral("Loading Inserted Rows..."), [&] { reloadInsertedLines(true); });
}

void F1BookHandler::LoadFormInsertedRows()
{
    reloadStep(QStringLiteral("Loading Form Inserted Rows..."), [&] { reloadBlocks(false); });
}

void F1BookHandler::LoadFormInsertedCols()
{
    reloadStep(QStringLiteral("Loading Form Inserted Cols..."), [&] { reloadBlocks(true); });
}

} // namespace wexo::tmpl
