/*
 * Lists the logged review results of the current LEA and period for the column the radio buttons
 * pick, shows the chosen result's message and keys, and keeps a user's explanation for it.
 * LoadErrors fills m_ExplRS and the list from TRCLOG joined to the check catalogue, either all
 * results or only those with no explanation whose current severity is not P, F or E. Selecting a
 * row (List1_Click) shows its detail and loads its stored explanation. StoreEdit checks the text's
 * size and UpdateRecordSet writes the explanation and the new status in one transaction.
 * m_ShownIndex and m_ExplChanged tie the box to its row: a pending edit is stored before the
 * selection, the filter or the window changes, and a failed store keeps the current choice. Two
 * ReviewReports back the detail box and a hidden page used for printing, and the explanation lock
 * is released on close and on destruction.
 */
#include "WexoExpl.h"

#include "CheckSupport.h"
#include "PeriodColumnOptions.h"
#include "ReviewReport.h"
#include "main/shell/AppState.h"
#include "main/shell/LockService.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DialogPrelude.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PaperSize.h"
#include "platform/ui/RTFPrint.h"
#include "platform/ui/StoredTextRefusal.h"
#include "ui_WexoExpl.h"
#include "util/WexoUtilities.h"
#include "util/WexodBU.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <algorithm>

namespace wexo::review {

using CheckSupport::CRLF;
using CheckSupport::TAB;

// Shown in bold in the box of a fatal result that has not passed. Savable refuses this exact text,
// so it is never stored as an explanation.
const QString WexoExpl::FatalText =
    QStringLiteral("Fatal Exception -  must be corrected - Explanation not allowed.");

namespace {

// 1440 twips make one inch. This is the margin of the three boxes and of every printed page edge.
constexpr int MarginTwips = 1440;

// Shared by both list queries. It ends with a space because "FROM" is appended directly after it.
const QString ListQueryColumns = QStringLiteral(
    "T.leaid, T.fiscalyear, T.period, T.colcode, T.trcid, T.parm1, T.parm2, T.parm3, "
    "T.parm1description, T.parm2description, T.parm3description, T.errormessage, "
    "T.originalseverity, T.currentSeverity, T.value1, T.value2, T.exptransuse, T.difference, "
    "T.percentage, TRC.PHASE, TRC.SEQUENCE ");

// The list's tab stops: one every 50 dialog units, a quarter of the average
// character width each.
qreal ListTabStop(const QFontMetrics& metrics)
{
    // For example, an average character width of 8 pixels gives stops every 100 pixels.
    return metrics.averageCharWidth() * 50.0 / 4.0;
}

// List lines hold tabs; they are drawn at the list's tab stops.
class TabbedLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The item is drawn with empty text so that the style paints only its background and
        // selection. The text is then drawn separately at the list's own tab stops, which the
        // default drawing would not use.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextOption layout;
        layout.setTabStopDistance(ListTabStop(item.fontMetrics));
        layout.setWrapMode(QTextOption::NoWrap);
        painter->save();
        // Selected rows use the highlighted-text colour so the text stays readable on the
        // selection.
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        // The 2-pixel inset matches the extra margin that AlignHeadings gives the headings.
        painter->drawText(item.rect.adjusted(2, 0, 0, 0), text, layout);
        painter->restore();
    }

    // As wide as the line drawn at the tab stops, so that the list scrolls
    // to its last column.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QSize plain = QStyledItemDelegate::sizeHint(option, index);
        // Measured with tabs expanded at the same rounded stop the list uses. The result is never
        // narrower than the default width, and it adds the inset plus one average character.
        const int tabbed = item.fontMetrics
                               .size(Qt::TextSingleLine | Qt::TextExpandTabs, item.text,
                                     qRound(ListTabStop(item.fontMetrics)))
                               .width();
        return QSize(std::max(plain.width(), tabbed + 2 + item.fontMetrics.averageCharWidth()),
                     plain.height());
    }
};

// A description, or "(Key n)" for a null one; an empty description, as a
// passed check stores it, stays empty.
QString KeyLabel(const QVariant& description, int number)
{
    return description.isNull() ? QStringLiteral("(Key %1)").arg(number) : description.toString();
}

// A value passed on as text: an amount in its canonical form, a null as
// empty text.
QString FieldText(const QVariant& value)
{
    // Every value later written back through PutTRCLog passes through here. A null becomes empty
    // text, and a double becomes the canonical amount text of AmountOf rather than Qt's number
    // form.
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return CheckSupport::AmountOf(value).toString();
    return value.toString();
}

} // namespace

// The lock's LEA and period are captured here, so ReleaseLock names what was locked even if the
// application state changes while the window is open.
WexoExpl::WexoExpl(const shell::AppState& app, WexodBU& db, shell::LockService* locks,
                   QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoExpl>()), m_app(app), m_db(db), m_locks(locks),
      m_lockLEA(app.CurrentLEA), m_lockPeriod(app.CurrentPeriod),
      m_detail(std::make_unique<ReviewReport>()), m_page(std::make_unique<ReviewReport>())
{
    ui->setupUi(this);
    ui->RichTextBox1->setHolder(QStringLiteral("An explanation"));
    // Closing deletes the window, so the destructor runs and releases the lock a second time,
    // which ReleaseLock ignores.
    setAttribute(Qt::WA_DeleteOnClose);
    // The hidden box only holds the print page's document, which PrintMe prints.
    ui->RichTextBox3->hide();
    ui->RichTextBox2->setDocument(&m_detail->document());
    ui->RichTextBox3->setDocument(&m_page->document());
    ui->List1->setItemDelegate(new TabbedLineDelegate(ui->List1));
    AlignHeadings();
    ui->List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The detail box takes the window colour, so it reads as display only, unlike the explanation
    // box.
    QPalette face = ui->RichTextBox2->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Window));
    ui->RichTextBox2->setPalette(face);

    for (QRadioButton* column :
         {ui->rb_Budget, ui->rb_Actual, ui->rb_ActualToDate, ui->rb_ProjectedTotals}) {
        connect(column, &QRadioButton::clicked, this, &WexoExpl::LoadErrors);
    }
    connect(ui->rb_all, &QRadioButton::clicked, this, &WexoExpl::filterClicked);
    connect(ui->rb_NoExplanation, &QRadioButton::clicked, this, &WexoExpl::filterClicked);
    // Clearing the list reports row -1, which is ignored. LoadErrors and ShowNoRows also clear the
    // list under a signal blocker.
    connect(ui->List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            List1_Click();
    });
    // Every text change counts, including those the code makes itself. This is why List1_Click and
    // LoadErrors reset the flag after filling the box.
    connect(ui->RichTextBox1, &QTextEdit::textChanged, this, [this] { setExplChanged(true); });
    connect(ui->cmdApply, &QPushButton::clicked, this, &WexoExpl::cmdApply_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &WexoExpl::cmdClose_Click);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &WexoExpl::PrintMe);

    // The period options must be set before LoadErrors, because InitializePeriodColCode reads
    // which column button is checked. Checking rb_all first makes the first load show all results.
    SetPeriodOptions();
    for (QTextEdit* box :
         {static_cast<QTextEdit*>(ui->RichTextBox1), ui->RichTextBox2, ui->RichTextBox3})
        ui::RTFPrint::WYSIWYG_RTF(*box, MarginTwips, MarginTwips);
    ui->rb_all->setChecked(true);
    setExplChanged(false);
    LoadErrors();
}

WexoExpl::~WexoExpl()
{
    ReleaseLock();
    // The boxes' documents belong to the reports, which go first.
    ui->RichTextBox2->setDocument(new QTextDocument(ui->RichTextBox2));
    ui->RichTextBox3->setDocument(new QTextDocument(ui->RichTextBox3));
}

void WexoExpl::AlignHeadings()
{
    // Each title stands over its column of the list lines: sequence, TRCID
    // (two stops wide), check type, status, then the three keys. Each ends
    // where the list's next column begins, rounded as the list rounds it.
    const qreal stop = ListTabStop(ui->List1->fontMetrics());
    // The left margin of frame width plus 2 pixels matches the list's frame and the delegate's
    // inset.
    ui->headingLayout->setSpacing(0);
    ui->headingLayout->setContentsMargins(ui->List1->frameWidth() + 2, 0, 0, 0);
    const std::pair<QLabel*, int> columns[] = {{ui->Label2, 1}, {ui->Label3, 2}, {ui->Label5, 1},
                                               {ui->Label4, 1}, {ui->PARM, 1},   {ui->PARM2, 1}};
    int start = 0;
    for (const auto& [label, stops] : columns) {
        const int end = start + stops;
        // Each width is the difference of rounded boundaries, so rounding never accumulates. For
        // example, with a stop of 37.5 the widths are 38, 113-38=75 and 150-113=37. PARM3 gets no
        // fixed width and takes the remaining space.
        label->setFixedWidth(qRound(stop * end) - qRound(stop * start));
        start = end;
    }
    for (QLabel* label :
         {ui->Label2, ui->Label3, ui->Label5, ui->Label4, ui->PARM, ui->PARM2, ui->PARM3})
        label->setFont(ui->List1->font());
}

void WexoExpl::SetPeriodOptions()
{
    SetPeriodColumnOptions(
        m_app, {ui->rb_Budget, ui->rb_Actual, ui->rb_ActualToDate, ui->rb_ProjectedTotals});
}

void WexoExpl::SelectColumn(ColumnOption column)
{
    QRadioButton* const options[] = {ui->rb_Budget, ui->rb_Actual, ui->rb_ActualToDate,
                                     ui->rb_ProjectedTotals};
    // The array is indexed by the ColumnOption value, so values 0 to 3 pick Budget, Actual, Actual
    // to Date and Projected Totals in that order.
    QRadioButton* option = options[int(column)];
    option->setChecked(true);
    // setChecked does not emit clicked, so the list is reloaded explicitly.
    LoadErrors();
}

void WexoExpl::InitializePeriodColCode()
{
    const QString& period = m_app.CurrentPeriod;
    const bool budget = ui->rb_Budget->isChecked();
    QString actuals;
    // BS1 and BD1 map to BE. BD2 keeps the current actuals code only when it is BE or BA. A maps
    // to BA.
    if (period == QLatin1String("BS1") || period == QLatin1String("BD1"))
        actuals = QStringLiteral("BE");
    else if (period == QLatin1String("BD2") &&
             (m_app.CurrentActualsColCode == QLatin1String("BE") ||
              m_app.CurrentActualsColCode == QLatin1String("BA")))
        actuals = m_app.CurrentActualsColCode;
    else if (period == QLatin1String("A"))
        actuals = QStringLiteral("BA");

    // The budget button selects BB with the budget year, and any other button selects the actuals
    // code with the actuals year. For example, period A with Actual checked gives BA with
    // ActualsFY.
    if (!actuals.isEmpty()) {
        m_ExplColCode = budget ? QStringLiteral("BB") : actuals;
        m_ExplFiscalYear = budget ? m_app.BudgetFY : m_app.ActualsFY;
    } else if (period == QLatin1String("I1") || period == QLatin1String("I2") ||
               period == QLatin1String("I3")) {
        // Interim periods take their code from the checked button and always use the interim year.
        // Any other period, or BD2 with another actuals code, leaves the previous code and year
        // unchanged.
        m_ExplColCode = budget                             ? QStringLiteral("IO")
                        : ui->rb_Actual->isChecked()       ? QStringLiteral("IB")
                        : ui->rb_ActualToDate->isChecked() ? QStringLiteral("IA")
                                                           : QStringLiteral("IP");
        m_ExplFiscalYear = m_app.InterimFY;
    }
}

QString WexoExpl::field(const Row& row, const char* name) const
{
    // The name must be upper case, because LoadErrors stores every field name upper-cased. An
    // absent field yields empty text.
    return row.value(QString::fromLatin1(name)).toString();
}

void WexoExpl::LoadErrors()
{
    InitializePeriodColCode();
    const QString o = m_app.DBOwner;
    // Binds four placeholders in the order LEA, year, period and column code. The fifth is the LEA
    // type in the catalogue clause, and the parameter list of Open follows this same order.
    const QString dataSet = QStringLiteral(" T.LEAID = ? AND T.fiscalyear = ? AND T.period = ? AND "
                                           "T.colcode = ? AND ");
    QString sql;
    // Remembered so that filterClicked can restore the button of the filter the list actually
    // shows if storing fails.
    m_onlyUnexplained = ui->rb_NoExplanation->isChecked();
    if (m_onlyUnexplained) {
        // The outer join keeps results that have no explanation row at all. The WHERE clause then
        // keeps these along with rows whose explanation is empty.
        sql = QStringLiteral("SELECT ") + ListQueryColumns + QStringLiteral("FROM ") + o +
              QStringLiteral("TRCLOG T LEFT OUTER JOIN ") + o +
              QStringLiteral("EXPLANATION E ON (E.leaid = T.leaid) AND (T.fiscalyear = "
                             "E.fiscalyear) AND (T.period = E.period) AND (T.colcode = "
                             "E.colcode) AND (T.trcid = E.trcid) AND (T.parm1 = E.parm1) AND "
                             "(T.parm2 = E.parm2) AND (T.parm3 = E.parm3), ") +
              o +
              QStringLiteral("TRC TRC WHERE T.colcode = TRC.colcode AND T.period = TRC.period "
                             "AND ") +
              dataSet +
              QStringLiteral(" (E.EXPLANATION = '' OR E.EXPLANATION IS NULL) AND "
                             "T.CURRENTSEVERITY NOT IN ('P','F','E') AND ");
    } else {
        sql = QStringLiteral("SELECT ") + ListQueryColumns + QStringLiteral("FROM ") + o +
              QStringLiteral("TRCLOG T, ") + o +
              QStringLiteral("TRC TRC WHERE T.colcode = TRC.colcode AND T.period = TRC.period "
                             "AND ") +
              dataSet;
    }
    sql += QStringLiteral(" T.TRCID = TRC.TRCID AND TRC.leatype = ? ");
    // The catalogue year is appended as literal text rather than bound, so it does not shift the
    // parameter order.
    if (m_app.blnFiscalYearExists)
        sql += QStringLiteral(" and TRC.fiscalyear = ") + shell::AppState::CatalogueFY +
               QLatin1Char(' ');
    sql += QStringLiteral(" ORDER BY TRC.PHASE, TRC.SEQUENCE, T.parm1, T.parm2, T.parm3");

    db::Recordset rs;
    const auto connection = m_db.DBConnection();
    // Without a connection no database error is logged. In both cases the 3704 error is reported
    // and the window closes, which deletes it.
    if (!connection || !rs.Open(sql, connection, db::CursorType::Static, db::LockType::ReadOnly,
                                {m_app.CurrentLEA, ReviewEngine::YearValue(m_ExplFiscalYear),
                                 m_app.CurrentPeriod, m_ExplColCode, m_app.CurrentLEAType})) {
        if (connection)
            m_db.ErrorProc(QStringLiteral("GetRecordset"));
        WexoUtilities::ErrorProc(
            RuntimeError(3704,
                         QStringLiteral("Operation is not allowed when the object is closed.")),
            QStringLiteral("LoadErrors"));
        close();
        return;
    }
    m_ExplRS.clear();
    for (; !rs.Eof(); rs.MoveNext()) {
        Row row;
        // Upper-cased so that field() finds each column whatever case the driver returns.
        for (int i = 0; i < rs.FieldCount(); ++i)
            row.insert(rs.FieldName(i).toUpper(), rs.Value(i));
        m_ExplRS.append(row);
    }
    // Reset before the list is rebuilt, so no method reads a row from the previous load.
    m_ShownIndex = -1;
    if (m_ExplRS.isEmpty()) {
        ShowNoRows();
        return;
    }
    ui->cmdPrint->setEnabled(true);
    ui->RichTextBox1->setEnabled(true);
    ui->List1->setEnabled(true);
    {
        // Blocked so that clearing and refilling does not call List1_Click on a half-built list.
        const QSignalBlocker quiet(ui->List1);
        ui->List1->clear();
        for (const Row& row : m_ExplRS)
            ui->List1->addItem(ListLine(row, field(row, "CURRENTSEVERITY")));
    }
    m_detail->clear();
    setExplChanged(false);
    // The list stood at row -1 after clearing, so selecting row 0 emits currentRowChanged, and
    // List1_Click shows the first result.
    ui->List1->setCurrentRow(0);
}

void WexoExpl::ShowNoRows()
{
    {
        const QSignalBlocker quiet(ui->List1);
        ui->List1->clear();
    }
    // Clearing the box marks it changed; the setExplChanged(false) at the end undoes that.
    ui->RichTextBox1->clear();
    ui->RichTextBox1->setEnabled(false);
    m_detail->clear();
    m_detail->append(QStringLiteral("No Explanations found."));
    ui->List1->setEnabled(false);
    ui->cmdPrint->setEnabled(false);
    setExplChanged(false);
}

QString WexoExpl::ListLine(const Row& row, const QString& status) const
{
    const QString TRCID = field(row, "TRCID");
    // A TRCID that reaches the stop after its own is followed by one tab,
    // else by two: every line's check type starts at the same stop.
    const QFontMetrics metrics = ui->List1->fontMetrics();
    // If a stop is 100 pixels, a 110-pixel TRCID ends past the first stop, so one tab reaches 200.
    // A 60-pixel TRCID needs two tabs to reach the same stop.
    const bool wide = metrics.horizontalAdvance(TRCID) >= ListTabStop(metrics);
    return field(row, "SEQUENCE") + TAB + TRCID + (wide ? TAB : TAB + TAB) +
           field(row, "ORIGINALSEVERITY") + TAB + status + TAB + field(row, "PARM1") + TAB +
           field(row, "PARM2") + TAB + field(row, "PARM3");
}

void WexoExpl::List1_Click()
{
    InitializePeriodColCode();
    // A pending edit is stored first. If it is refused or fails, the old row is selected again
    // under a blocker, so this method is not re-entered.
    if (m_ExplChanged && !StoreEdit()) {
        // The shown result stays, with the text to shorten or save again.
        const QSignalBlocker quiet(ui->List1);
        ui->List1->setCurrentRow(m_ShownIndex);
        return;
    }
    m_detail->clear();
    setExplChanged(false);
    const int selected = ui->List1->currentRow();
    // Guards against a selection outside the loaded rows.
    if (selected < 0 || selected >= m_ExplRS.size())
        return;
    m_ShownIndex = selected;
    LoadCheckDetail(*m_detail);
    // LoadReportHeader clears the page, so the page always holds one header and the detail of the
    // selected result.
    LoadReportHeader(*m_page);
    LoadCheckDetail(*m_page);

    const Row& row = m_ExplRS[selected];
    // Quotes are stored escaped; the box shows them as typed.
    const QString explanation = WexodBU::QuoteUnEscape(m_db.GetExplanation(
        Equal(field(row, "FISCALYEAR")), Equal(field(row, "COLCODE")), Equal(field(row, "TRCID")),
        Equal(field(row, "PARM1")), Equal(field(row, "PARM2")), Equal(field(row, "PARM3")), {}, {},
        QStringLiteral("Explanation")));
    // Only a change of the text counts as one.
    if (BoxText() != explanation)
        ui->RichTextBox1->setPlainText(explanation);
    // Loading the stored text fired textChanged, so the flag is reset.
    setExplChanged(false);

    const QString severity = field(row, "ORIGINALSEVERITY").trimmed();
    QPalette palette = ui->RichTextBox1->palette();
    // An originally fatal result is read-only and takes the window colour. While it has not
    // passed, its box shows FatalText instead of any stored text. Inserting FatalText marks the
    // box changed again, but Savable refuses that text, so a later store writes nothing.
    if (severity == QLatin1String("F")) {
        palette.setColor(QPalette::Base, this->palette().color(QPalette::Window));
        ui->RichTextBox1->setPalette(palette);
        ui->RichTextBox1->setEnabled(false);
        if (field(row, "CURRENTSEVERITY") != QLatin1String("P")) {
            ui->RichTextBox1->clear();
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            QTextCursor cursor(ui->RichTextBox1->document());
            cursor.insertText(FatalText, bold);
        }
    } else if (QStringList{"O", "I", "M", "W", "WC"}.contains(severity)) {
        palette.setColor(QPalette::Base, Qt::white);
        ui->RichTextBox1->setPalette(palette);
        ui->RichTextBox1->setEnabled(true);
    }
}

void WexoExpl::LoadCheckDetail(ReviewReport& box) const
{
    if (m_ShownIndex < 0)
        return;
    const Row& row = m_ExplRS[m_ShownIndex];
    box.setTabStops({1440});
    box.setAlignment(Qt::AlignLeft);
    const QVariant message = row.value(QStringLiteral("ERRORMESSAGE"));
    // A null message adds no line. An empty one shows a placeholder instead.
    if (!message.isNull())
        box.append(message.toString().isEmpty() ? QStringLiteral("(No Error Message)")
                                                : message.toString());
    box.append(CRLF);
    // One line of the three keys, each shown as its description (or "(Key n)"), a colon and its
    // value.
    box.append(KeyLabel(row.value(QStringLiteral("PARM1DESCRIPTION")), 1) + QLatin1Char(':') +
               field(row, "PARM1") + TAB +
               KeyLabel(row.value(QStringLiteral("PARM2DESCRIPTION")), 2) + QLatin1Char(':') +
               field(row, "PARM2") + TAB +
               KeyLabel(row.value(QStringLiteral("PARM3DESCRIPTION")), 3) + QLatin1Char(':') +
               field(row, "PARM3") + CRLF);
}

void WexoExpl::LoadReportHeader(ReviewReport& box) const
{
    box.clear();
    box.setBold(true);
    box.setAlignment(Qt::AlignHCenter);
    box.setTabStops({8300});
    box.append(TAB + m_app.CurrentCounty + QLatin1Char(' ') + m_app.CurrentLEA + CRLF);
    box.append(CRLF + ReviewEngine::FiscalYearText(m_ExplFiscalYear) + QLatin1Char(' ') +
               WexoUtilities::ColCodeDesc(m_ExplColCode) + CRLF +
               QStringLiteral("Technical Review Explanations") + CRLF);
    box.setAlignment(Qt::AlignLeft);
    box.setTabStops({4500});
    // The county name is cut to 40 characters and right-aligned in a 40-character field after the
    // tab.
    box.append(m_app.CurrentLEAName + TAB +
               QStringLiteral("%1").arg(m_app.CurrentCountyName.left(40), 40) + CRLF);
    box.setBold(false);
}

bool WexoExpl::UpdateRecordSet()
{
    // Nothing to store counts as success, so callers go on with their selection, filter or close.
    if (!Savable())
        return true;
    const QString text = BoxText();
    const Row& row = m_ExplRS[m_ShownIndex];
    const auto f = [&row](const char* name) {
        return FieldText(row.value(QString::fromLatin1(name)));
    };
    // An original severity of O becomes P; every other severity becomes E.
    const QString status =
        f("ORIGINALSEVERITY") == QLatin1String("O") ? QStringLiteral("P") : QStringLiteral("E");
    // The explanation and the explained status go together or not at all;
    // no box waits with them half written.
    const std::shared_ptr<db::Connection> connection = m_db.DBConnection();
    const ui::DialogPrelude rollBackFirst([&connection] {
        if (connection)
            connection->AbandonTransaction();
    });
    // If no transaction can begin, nothing is written and StoreEdit reports the failure.
    if (m_db.BeginTrans() != 0)
        return false;
    // The log row is rewritten in full with every field as text and only the status changed. It is
    // skipped when the explanation write fails.
    const bool written =
        m_db.PutExplanation(f("FISCALYEAR"), f("COLCODE"), f("TRCID"), f("PARM1"), f("PARM2"),
                            f("PARM3"), text) == 0 &&
        m_db.PutTRCLog(f("FISCALYEAR"), f("COLCODE"), f("TRCID"), f("PARM1"), f("PARM2"),
                       f("PARM3"), f("PARM1DESCRIPTION"), f("PARM2DESCRIPTION"),
                       f("PARM3DESCRIPTION"), f("ERRORMESSAGE"), f("ORIGINALSEVERITY"), status,
                       f("VALUE1"), f("VALUE2"), f("EXPTRANSUSE"), f("DIFFERENCE"), f("PERCENTAGE"),
                       f("SEQUENCE")) == 0;
    // A failure of either write or of the commit rolls back both, so the explanation and the
    // status change together.
    if (!written || m_db.CommitTrans() != 0) {
        m_db.Rollback();
        return false;
    }
    if (f("CURRENTSEVERITY") != QLatin1String("P")) {
        // The row's list line shows E unless its current severity was already P.
        if (QListWidgetItem* item = ui->List1->item(m_ShownIndex))
            item->setText(ListLine(row, QStringLiteral("E")));
    }
    // Save stays offered after a save: a second click finds nothing changed
    // and writes nothing.
    m_ExplChanged = false;
    return true;
}

bool WexoExpl::Savable() const
{
    // An empty box never deletes a stored explanation, and a fatal result's
    // message is no explanation.
    const QString text = ui->RichTextBox1->toPlainText();
    // The index checks keep m_ExplRS from being read when no result is shown, for example after
    // ShowNoRows.
    return !text.isEmpty() && text != FatalText && m_ShownIndex >= 0 &&
           m_ShownIndex < m_ExplRS.size();
}

bool WexoExpl::StoreEdit(bool closing)
{
    // Text that is too long is refused before any write, and the caller keeps its current state.
    if (!ExplanationFits())
        return false;
    // The wait cursor is restored before any dialog appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stored = UpdateRecordSet();
    QGuiApplication::restoreOverrideCursor();
    if (stored)
        return true;
    const QString notStored =
        QStringLiteral("The explanation was not saved: the database did not store it. ");
    // When closing, Yes closes the window and drops the text; No keeps the window open.
    if (closing)
        return ui::DialogService::instance().message(
                   windowTitle(), notStored + QStringLiteral("Close the window and drop it?"),
                   ui::Buttons::YesNo, ui::Icon::Question, this) == ui::Answer::Yes;
    ui::DialogService::instance().message(
        windowTitle(),
        notStored + QStringLiteral("It is still in the box; save it again, or empty the box to "
                                   "leave the check as it was."),
        ui::Buttons::Ok, ui::Icon::Exclamation, this);
    // Returns false so that the caller keeps the current selection or filter.
    return false;
}

bool WexoExpl::ExplanationFits()
{
    // Counted as stored and exported, so that the import takes back what
    // the export writes of it.
    const auto refusal = ui::StoredTextRefusal::of(QStringLiteral("An explanation"), BoxText());
    if (!refusal.refused())
        return true;
    ui::DialogService::instance().message(
        windowTitle(), refusal.reason + u' ' + refusal.change + QStringLiteral(" to save it."),
        ui::Buttons::Ok, ui::Icon::Exclamation, this);
    return false;
}

QString WexoExpl::BoxText() const
{
    // The plain text would turn a non-breaking space into a space.
    QString text = ui->RichTextBox1->document()->toRawText();
    QString stored;
    stored.reserve(text.size());
    for (const QChar c : text) {
        // Paragraph and line separators, and the frame marks a plain text
        // holds none of, are line breaks as the plain text has them.
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\n' ||
            c == QChar(0xFDD0) || c == QChar(0xFDD1))
            stored += CRLF;
        else if (c != u'\r')
            stored += c;
    }
    return stored;
}

void WexoExpl::setExplChanged(bool changed)
{
    m_ExplChanged = changed;
    // Apply is enabled only for a change that can be stored. An emptied box counts as changed, yet
    // Apply stays disabled.
    ui->cmdApply->setEnabled(changed && Savable());
}

void WexoExpl::filterClicked()
{
    // The click has already checked the new button. If storing fails, the button of the filter the
    // list still shows is checked again.
    if (!m_ExplRS.isEmpty() && m_ExplChanged) {
        if (!StoreEdit()) {
            (m_onlyUnexplained ? ui->rb_NoExplanation : ui->rb_all)->setChecked(true);
            return;
        }
        setExplChanged(false);
    }
    LoadErrors();
}

void WexoExpl::cmdApply_Click()
{
    // The result is ignored: on failure StoreEdit has already shown its message and the text stays
    // in the box.
    if (m_ExplChanged)
        StoreEdit();
}

void WexoExpl::cmdClose_Click()
{
    // The window closes when there are no rows or no change, after a successful store, or when the
    // user agrees to drop a failed one.
    if (!m_ExplRS.isEmpty() && m_ExplChanged && !StoreEdit(true))
        return;
    close();
}

void WexoExpl::PrintMe()
{
    QPrinter printer(QPrinter::HighResolution);
    ui::PaperSize::ApplyDefault(printer);
    if (!ui::DialogService::instance().print(printer, this))
        return;
    // The page holds the header and detail of the last selection. The box's plain text is appended
    // to it as the explanation before printing with one-inch margins.
    m_page->append(CRLF + CRLF + QStringLiteral("Explanation:") + CRLF +
                   ui->RichTextBox1->toPlainText());
    ui::RTFPrint::PrintRTF(m_page->document(), printer, MarginTwips, MarginTwips, MarginTwips,
                           MarginTwips, QString());
}

void WexoExpl::closeEvent(QCloseEvent* event)
{
    // The lock is released before the base class handles the close.
    ReleaseLock();
    QWidget::closeEvent(event);
}

void WexoExpl::ReleaseLock()
{
    // A window opened without a lock service holds no lock to release.
    if (!m_locks)
        return;
    m_locks->SetOrReleaseLock(QStringLiteral("RELEASE"), m_lockLEA, m_lockPeriod,
                              QStringLiteral("EXPLANATION"), QString(), QString());
    // Cleared, so the destructor's second call does nothing.
    m_locks = nullptr;
}

} // namespace wexo::review
