// The actions of the entry lists window's buttons: add, change and delete
// general-ledger lines, delete whole fund or form groups, and total the
// selected lines. Every write is checked: when it fails (or changes no row
// where it must change one) the failure is shown and nothing that records
// the write (the import-log queue, the modified data sets, the review flag,
// the stamp, the list) follows.

#include "BoundSql.h"
#include "DoviZareInput.h"
#include "DoviZareSubInput.h"
#include "LedgerAmount.h"
#include "main/shell/AppState.h"
#include "main/shell/Wexodb.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/ui/DialogService.h"
#include "ui_DoviZareInput.h"
#include "util/WexoUtilities.h"

namespace wexo::entry {

using ui::Answer;
using ui::Buttons;
using ui::DialogService;
using ui::Icon;

namespace {

// Amounts are bound to statements as a double.
QVariant amountValue(Currency amount)
{
    return amount.toDouble();
}

// A titled message with no icon, shown over the window.
Answer showMessage(QWidget* parent, const QString& title, const QString& text,
                   Buttons buttons = Buttons::Ok)
{
    return DialogService::instance().message(title, text, buttons, Icon::None, parent);
}

} // namespace

// " and FundCODE = ? and ResourceCODE = ? ..." for the six codes of a line.
QString DoviZareInput::codeConditions()
{
    // The order follows CodeColumns, so callers must append the six code values in Fund to Object
    // order.
    QString conditions;
    for (const char* column : CodeColumns)
        conditions +=
            QStringLiteral(" and ") + QString::fromLatin1(column) + QStringLiteral(" = ?");
    return conditions;
}

QString DoviZareInput::dataSetText() const
{
    const shell::AppState& state = *m_context.state;
    // The LEA, the fiscal year with its leading blank, the period and the column code joined by
    // commas; recordWrite keys the modified list by it.
    return QStringList{state.CurrentLEA, m_selectedFiscalYear, state.CurrentPeriod,
                       m_selectedColCode}
        .join(u',');
}

bool DoviZareInput::recordWrite(const QString& fund, Stamp stamp)
{
    const shell::AppState& state = *m_context.state;
    const QString& fy = m_selectedFiscalYear;
    const QString& colCode = m_selectedColCode;
    // The lists and the data set are marked modified before any step that can fail, so the
    // recalculation on close covers them even when a later step fails.
    m_listsModified = true;
    const QString dataSet = dataSetText() + u';';
    // Each data set is listed once; the trailing ';' keeps one data set from matching inside a
    // longer one.
    if (!m_modifiedDataSets.contains(dataSet))
        m_modifiedDataSets += dataSet;
    // Each step returns nonzero on failure, and the steps after it are skipped.
    if (m_context.db->PutImportLog(fy, colCode, state.CurrentLEA, state.CurrentPeriod) != 0)
        return false;
    WexoUtilities& utilities = *m_context.utilities;
    if (utilities.SetTRCInvalid(fy, colCode, state.CurrentLEA, state.CurrentPeriod) != 0)
        return false;
    // The fund's stamp name is the fund code with GL appended.
    const QString stampName = fund + QStringLiteral("GL");
    const int stamped = stamp == Stamp::Set
                            ? utilities.SetDateTimeStamp(stampName, fy, colCode, state.CurrentLEA,
                                                         state.CurrentPeriod)
                            : utilities.DeleteDateTimeStamp(stampName, fy, colCode,
                                                            state.CurrentLEA, state.CurrentPeriod);
    return stamped == 0;
}

void DoviZareInput::copyRowToLine(const QTreeWidgetItem* row)
{
    // Copies the six codes and the shown value, columns 0 to 6, into m_line.
    for (int c = Fund; c <= Value; ++c)
        m_line[c] = row->text(c);
}

std::optional<std::array<QString, 6>> DoviZareInput::askLine(LineFill fill)
{
    const shell::AppState& state = *m_context.state;
    // The dialog is a single instance, filled anew on every call through the member pointer; the
    // value is passed trimmed.
    DoviZareSubInput& dialog = subInput();
    (dialog.*fill)(state.CurrentLEA, m_selectedFiscalYear, state.CurrentPeriod, m_selectedColCode,
                   m_line[Fund], m_line[Resource], m_line[ProjectYear], m_line[Goal],
                   m_line[Function], m_line[Object], m_line[Value].trimmed());
    dialog.exec();
    // gStatus false means the user cancelled.
    if (!dialog.gStatus)
        return std::nullopt;
    return std::array<QString, 6>{dialog.gFund, dialog.gResourc,  dialog.gProjectYear,
                                  dialog.gGoal, dialog.gFunction, dialog.gObject};
}

void DoviZareInput::cmdAdd_Click()
{
    const std::optional<std::array<QString, 6>> entered = askLine(&DoviZareSubInput::GLAdd);
    if (!entered)
        return;
    const shell::AppState& state = *m_context.state;
    const DoviZareSubInput& dialog = subInput();
    const std::array<QString, 6>& codes = *entered;
    // m_line takes the entered codes and value, so the next Add starts from this line.
    std::copy(codes.begin(), codes.end(), m_line.begin());
    m_line[Value] = dialog.gValue;
    // A value that does not parse is stored as a default Currency.
    const Currency amount = LedgerAmount::parse(dialog.gValue).value_or(Currency());
    // The account is the six codes joined with no separator.
    const QString account = QStringList(codes.begin(), codes.end()).join(QString());
    // PutUserGL returns nonzero on failure; then nothing is recorded and no row is added.
    if (m_context.db->PutUserGL(m_selectedFiscalYear, m_selectedColCode, account, amount.toString(),
                                QStringLiteral("E"), state.CurrentLEA, state.CurrentPeriod) != 0)
        return;
    recordWrite(dialog.gFund, Stamp::Set);
    // The new row carries flag E like any hand-entered line.
    addGLRow(codes, amount, QStringLiteral("E"));
}

void DoviZareInput::cmdChange_Click()
{
    const QString title = QStringLiteral("G/L Change");
    // Change works on exactly one selected line.
    const int selected = ListViewGLNumSelected();
    if (selected == 0) {
        showMessage(this, title, QStringLiteral("Nothing Selected"));
        return;
    }
    if (selected > 1) {
        showMessage(this, title, QStringLiteral("More than 1 line selected"));
        return;
    }
    QTreeWidgetItem* row = ui->ListViewGL->currentItem();
    if (!row)
        return;
    // Allowed here: flag E, any line of an interim column code, or any line under the /OVERIMPORT
    // switch.
    if (!row->text(Flag).startsWith(u'E') && !m_selectedColCode.startsWith(u'I') &&
        !m_context.hasSwitch(QStringLiteral("/OVERIMPORT"))) {
        showMessage(this, title, QStringLiteral("Not hand Entered - no change allowed"));
        return;
    }
    // The current item must itself be selected; a current but deselected row changes nothing.
    if (!row->isSelected())
        return;
    // The row's present values fill the dialog as its starting point.
    copyRowToLine(row);
    const std::optional<std::array<QString, 6>> entered = askLine(&DoviZareSubInput::GLChange);
    if (!entered)
        return;
    const shell::AppState& state = *m_context.state;
    const DoviZareSubInput& dialog = subInput();
    const std::array<QString, 6>& codes = *entered;
    const Currency amount = LedgerAmount::parse(dialog.gValue).value_or(Currency());
    QString sql =
        QStringLiteral("Update ") + state.DBOwner + QStringLiteral("USERGL Set Account = ?");
    // Parameters follow the placeholders: the account, the six new codes, the value, then LEA,
    // period, fiscal year, column code and the six old codes from the row.
    QVariantList params{QStringList(codes.begin(), codes.end()).join(QString())};
    for (int c = 0; c < 6; ++c) {
        sql += QStringLiteral(", ") + QString::fromLatin1(CodeColumns[c]) + QStringLiteral(" = ?");
        params << codes[c];
    }
    sql += QStringLiteral(", ValueDATA = ?, Importflag = 'E' Where LEAID = ? and "
                          "ltrim(rtrim(Period)) = ? and FiscalYear = ? and ltrim(rtrim(ColCode)) "
                          "= ?") +
           codeConditions();
    params << amountValue(amount) << state.CurrentLEA << state.CurrentPeriod
           << BoundSql::fiscalYear(m_selectedFiscalYear) << m_selectedColCode;
    // The old codes come from the row's text, which is updated only after the write succeeds.
    for (int c = Fund; c <= Object; ++c)
        params << row->text(c);
    const std::optional<int> changed =
        BoundSql::execute(*m_context.db, sql, params, QStringLiteral("Execute"));
    if (!changed)
        return;
    // Zero rows means the line was deleted or changed elsewhere since the list was read.
    if (*changed == 0) {
        showMessage(this, title,
                    QStringLiteral("The line is no longer in the database; nothing "
                                   "was changed."));
        return;
    }
    std::copy(codes.begin(), codes.end(), m_line.begin());
    m_line[Value] = dialog.gValue;
    const QString oldFund = row->text(Fund);
    // When the fund code changed, the old fund's stamp is set too, so both funds show the write;
    // this runs only if recordWrite succeeded.
    if (recordWrite(codes[0], Stamp::Set) && oldFund.trimmed() != codes[0].trimmed()) {
        m_context.utilities->SetDateTimeStamp(oldFund + QStringLiteral("GL"), m_selectedFiscalYear,
                                              m_selectedColCode, state.CurrentLEA,
                                              state.CurrentPeriod);
    }
    for (int c = 0; c < 6; ++c)
        row->setText(c, codes[c]);
    row->setText(Value, LedgerAmount::display(amount));
    row->setText(Flag, QStringLiteral("E"));
    row->setText(SortedValue, LedgerAmount::sortKey(amount));
    // The changed row is deselected and Change and Delete turned off with it.
    row->setSelected(false);
    ui->cmdChange->setEnabled(false);
    ui->cmdDelete->setEnabled(false);
}

bool DoviZareInput::deleteLine(QTreeWidgetItem* row)
{
    const shell::AppState& state = *m_context.state;
    const QString sql = QStringLiteral("Delete from ") + state.DBOwner +
                        QStringLiteral("USERGL Where LEAID = ? and ltrim(rtrim(Period)) = ? and "
                                       "FiscalYear = ? and ltrim(rtrim(ColCode)) = ?") +
                        codeConditions();
    // The same row match as Change: the data set, then the row's six codes in Fund to Object
    // order.
    QVariantList params{state.CurrentLEA, state.CurrentPeriod,
                        BoundSql::fiscalYear(m_selectedFiscalYear), m_selectedColCode};
    for (int c = Fund; c <= Object; ++c)
        params << row->text(c);
    const std::optional<int> deleted =
        BoundSql::execute(*m_context.db, sql, params, QStringLiteral("Execute"));
    if (!deleted)
        return false;
    if (*deleted == 0) {
        showMessage(this, QStringLiteral("G/L Delete"),
                    QStringLiteral("The line is no longer in the database; the delete "
                                   "stopped there."));
        return false;
    }
    // The caller removes the row from the list only when true is returned.
    recordWrite(row->text(Fund), Stamp::Set);
    return true;
}

void DoviZareInput::cmdDelete_Click()
{
    const QString title = QStringLiteral("G/L Delete");
    if (ListViewGLNumSelected() == 0) {
        showMessage(this, title, QStringLiteral("Nothing Selected"));
        return;
    }
    if (showMessage(this, QStringLiteral("Delete G/L Detail"),
                    QStringLiteral("Are you sure you wish to delete the Selected item(s)?"),
                    Buttons::YesNo) != Answer::Yes)
        return;
    QTreeWidget* list = ui->ListViewGL;
    // position advances only past unselected rows; after a delete, the next row moves into the
    // same position.
    for (int position = 0; position < list->topLevelItemCount();) {
        QTreeWidgetItem* row = list->topLevelItem(position);
        if (!row->isSelected()) {
            ++position;
            continue;
        }
        // The first selected line that may not be deleted stops the loop; lines already deleted
        // stay deleted.
        if (!row->text(Flag).startsWith(u'E') && !m_selectedColCode.startsWith(u'I') &&
            !m_context.hasSwitch(QStringLiteral("/OVERIMPORT"))) {
            showMessage(this, title,
                        QStringLiteral("Not hand Entered - no delete allowed - "
                                       "discontinued"));
            break;
        }
        // m_line takes each deleted line in turn.
        copyRowToLine(row);
        // A failed or missed delete stops the loop and keeps the row in the list.
        if (!deleteLine(row))
            break;
        // The next row moves into this position.
        delete list->takeTopLevelItem(position);
    }
    ui->cmdChange->setEnabled(false);
    ui->cmdDelete->setEnabled(false);
}

QString DoviZareInput::groupDescription(const QString& group)
{
    // An empty description comes back when the form has no row or the query failed, its error
    // having been shown.
    const auto rows =
        BoundSql::query(*m_context.db,
                        QStringLiteral("Select Description from ") + m_context.state->DBOwner +
                            QStringLiteral("Form where Form = ?"),
                        {group}, QStringLiteral("GetValue"));
    return rows && !rows->Eof() ? db::ValueText(rows->Value(0)) : QString();
}

void DoviZareInput::cmdDeleteForm_Click()
{
    // A read-only window may still clear the lock rows that keep it so.
    if (!generalLedger())
        deleteFormGroups();
    else if (!m_readOnly)
        deleteFundGroups();
    // The button is turned off in every case, even when nothing was deleted.
    ui->cmdDeleteForm->setEnabled(false);
}

void DoviZareInput::deleteFundGroups()
{
    QTreeWidget* list = ui->ListViewGL;
    QString lastGroup;
    bool deletedAny = false;
    const int count = list->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        const QString fund = row->text(Fund);
        // Only a fund equal to the one last asked about is skipped, so adjacent rows of one fund
        // give one question; after a sort on another column a fund may be asked again, and its
        // second delete then finds zero rows.
        if (!row->isSelected() || fund == lastGroup)
            continue;
        lastGroup = fund;
        // Answering No stops the remaining groups; groups already deleted stay deleted.
        if (showMessage(this, QStringLiteral("Delete Fund Group"),
                        QStringLiteral("Fund: ") + fund + u'\t' + groupDescription(fund) +
                            QStringLiteral("\r\nAre you sure?"),
                        Buttons::YesNo) != Answer::Yes)
            break;
        const std::optional<int> deleted =
            deleteGroupRows(QStringLiteral("Fund"), fund, QStringLiteral("USERGL"),
                            QStringLiteral("FundCODE = ?"), {fund});
        // The failure was shown; the remaining groups are not tried.
        if (!deleted)
            break;
        // Zero rows: nothing is recorded for this fund.
        if (*deleted == 0)
            continue;
        deletedAny = true;
        // A fund group delete removes the fund's stamp instead of setting it.
        recordWrite(fund, Stamp::Delete);
    }
    endGroupDeletes(deletedAny);
}

// Deletes the group's rows of the window's data set from the table, saying
// so on the status bar: the rows deleted, none when a failure was shown.
std::optional<int> DoviZareInput::deleteGroupRows(const QString& kind, const QString& group,
                                                  const QString& table,
                                                  const QString& groupCondition,
                                                  const QVariantList& groupParams)
{
    // repaint shows the text at once, before the statement runs.
    ui->lblStatusBar->setText(QStringLiteral("Deleting ") + kind + u' ' + group);
    ui->lblStatusBar->repaint();
    // Parameters: the four data-set values, then the group's own in its condition's order.
    const std::optional<int> deleted = BoundSql::execute(
        *m_context.db,
        QStringLiteral("Delete from ") + m_context.state->DBOwner + table +
            QStringLiteral(" where leaid = ? and fiscalyear = ? and ltrim(rtrim(Period)) = ? and "
                           "ltrim(rtrim(ColCode)) = ? and ") +
            groupCondition,
        dataSetParams() + groupParams, QStringLiteral("Execute"));
    // An empty optional never equals 0, so this text appears only after a successful delete of no
    // rows.
    if (deleted == 0)
        ui->lblStatusBar->setText(QStringLiteral("No ") + kind.toLower() +
                                  QStringLiteral(" to Delete"));
    return deleted;
}

// The list is read again and the deletes called complete only when rows went.
void DoviZareInput::endGroupDeletes(bool deletedAny)
{
    if (deletedAny) {
        // Reloading clears the status bar, so the completion text is set after it.
        SelectData();
        ui->lblStatusBar->setText(QStringLiteral("Deletes completed"));
    }
}

QString DoviZareInput::lockHolderLine(const QTreeWidgetItem* row)
{
    // Rows whose element code does not end in .LOCKED add nothing to the question.
    if (!row->text(0).endsWith(QLatin1String(".LOCKED")))
        return QString();
    // A lock row's value is its holder, " : " and the time it was taken.
    const QString value = row->text(1);
    // A value "X : T" gives "Locked by X since T"; a value without " : " is named whole, with no
    // time. The 3 skips the separator.
    const qsizetype split = value.indexOf(QLatin1String(" : "));
    QString line = QStringLiteral("\r\nLocked by ") + (split < 0 ? value : value.left(split));
    if (split >= 0)
        line += QStringLiteral(" since ") + value.mid(split + 3);
    return line;
}

void DoviZareInput::deleteFormGroups()
{
    const shell::AppState& state = *m_context.state;
    QTreeWidget* list = ui->ListViewSupp;
    QString lastGroup;
    bool deletedAny = false;
    const int count = list->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // Read-only, the window only clears lock rows, such as one a program
        // that ended without closing its window left behind.
        if (!row->isSelected() || (m_readOnly && !row->text(0).contains(QLatin1String("LOCK"))))
            continue;
        // The group is GetToken's piece 1 of the element code split on '.'.
        const QString group = WexoUtilities::GetToken(row->text(0), 1, QStringLiteral("."));
        // As with funds, only the group of the previous question is skipped.
        if (group == lastGroup)
            continue;
        lastGroup = group;
        if (showMessage(this, QStringLiteral("Delete Form Groups"),
                        QStringLiteral("Form: ") + group + u'\t' + groupDescription(group) +
                            lockHolderLine(row) + QStringLiteral("\r\nAre you sure?"),
                        Buttons::YesNo) != Answer::Yes)
            break;
        // An empty group is reported after the question and skipped without a delete.
        if (group.isEmpty()) {
            ui->lblStatusBar->setText(QStringLiteral("No form to Delete"));
            continue;
        }
        // The group's prefix is compared as text, so "_" and "%" in it match
        // only themselves. A lock row goes with its group: the USERDATA lock
        // takes every USERDATA element with it.
        const QString prefix = group + u'.';
        // The prefix's length and text are bound: group ABC gives 4 and "ABC.", matching codes
        // that start with "ABC.".
        const std::optional<int> deleted = deleteGroupRows(
            QStringLiteral("Form"), group, QStringLiteral("USERELEMENT"),
            QStringLiteral("substr(ElementCODES, 1, ?) = ?"), {int(prefix.size()), prefix});
        if (!deleted)
            break;
        if (*deleted == 0)
            continue;
        deletedAny = true;
        // Form deletes mark the review results invalid and drop the form's stamp, but add nothing
        // to the modified data sets and leave the lists unmarked.
        m_context.utilities->SetTRCInvalid(m_selectedFiscalYear, m_selectedColCode,
                                           state.CurrentLEA, state.CurrentPeriod);
        m_context.utilities->DeleteDateTimeStamp(group, m_selectedFiscalYear, m_selectedColCode,
                                                 state.CurrentLEA, state.CurrentPeriod);
    }
    endGroupDeletes(deletedAny);
}

void DoviZareInput::cmdTotal_Click()
{
    const bool gl = generalLedger();
    QTreeWidget* list = shownList();
    int count = 0;
    Currency total;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        if (!row->isSelected())
            continue;
        if (gl) {
            // m_line's value takes each selected row's text in turn, so the last selected row's
            // value remains.
            m_line[Value] = row->text(Value);
            // A GL value that does not parse adds a default Currency but is still counted.
            total += LedgerAmount::parse(m_line[Value]).value_or(Currency());
        } else {
            // Supplemental rows add the leading number of their shown value.
            total += LedgerAmount::leadingNumber(row->text(1));
        }
        ++count;
    }
    showMessage(
        this, QStringLiteral("Total Selected Items"),
        QStringLiteral("The total of  ") + QString::number(count) +
            (gl ? QStringLiteral(" G/L item(s) ") : QStringLiteral(" Supplemental item(s) ")) +
            QStringLiteral("\r\n is ") + LedgerAmount::display(total));
    // Focus returns to the list after the message.
    list->setFocus();
}

} // namespace wexo::entry
