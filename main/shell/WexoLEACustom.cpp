#include "WexoLEACustom.h"

#include "AppState.h"
#include "MaximizeInFrame.h"
#include "Module1.h"
#include "Wexodb.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "ui_WexoLEACustom.h"
#include "util/WexoUtilities.h"

#include <QMdiSubWindow>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>

namespace wexo::shell {

namespace {

// The layout in twips (1440 to the inch): the box's margins, and the gap
// between the box and the Close button.
constexpr int BoxMarginTwips = 500;
constexpr int ButtonGapTwips = 200;
constexpr double BoxHeightShare = 0.8;
constexpr double TwipsPerInch = 1440.0;
constexpr QSize NormalSize(640, 480);

QString leftTrimmed(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u' ')
        ++start;
    return text.mid(start);
}

// Four blanks, the fiscal year and "/" with the last two digits of the year
// after it ("    2001/02"). A year that is no number has no following year:
// it stands as it is.
QString yearText(const QString& fiscalYear)
{
    bool numeric = false;
    const int year = fiscalYear.trimmed().toInt(&numeric);
    QString text = QStringLiteral("    ") + fiscalYear;
    if (numeric)
        text += QLatin1Char('/') + QString::number(year + 1).right(2);
    return text;
}

QString fieldText(const db::Recordset& row, const char* name)
{
    return db::ValueText(row.Value(QLatin1String(name)));
}

} // namespace

WexoLEACustom::WexoLEACustom(const AppState& state, Wexodb& db, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::WexoLEACustom>())
{
    ui->setupUi(this);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    fill(state, db);
}

WexoLEACustom::~WexoLEACustom() = default;

void WexoLEACustom::fill(const AppState& state, Wexodb& db)
{
    // Periods come in the text order of their codes (A, BD1, BD2, BS1, I1...).
    const std::shared_ptr<db::Recordset> rows = db.GetBoundRecordset(
        QStringLiteral("select * from ") + state.DBOwner +
            QStringLiteral("userelement where LEAID = ? and elementCodes like 'LEA.%' "
                           "order by period,fiscalyear, colcode, elementCodes"),
        {state.CurrentLEA});
    ui->RichTextBox1->clear();
    // A query the database refused has been reported; the box stays empty.
    if (rows->IsOpen()) {
        Remembered previous;
        for (; !rows->Eof(); rows->MoveNext())
            appendRow(*rows, previous);
    }
    db.setDBRecordset(nullptr);
}

void WexoLEACustom::appendRow(const db::Recordset& row, Remembered& previous)
{
    const QString period = fieldText(row, "period");
    const QString fiscalYear = fieldText(row, "fiscalyear");
    const QString colCode = fieldText(row, "ColCode");

    // A new period starts with its heading and its year line; a new year
    // with its year line, which the column text follows on the same line.
    if (period != previous.period) {
        insertText(QStringLiteral("Period: ") + Module1::PeriodDesc(period) + u'\n', true);
        previous.fiscalYear.clear();
    }
    if (fiscalYear != previous.fiscalYear) {
        insertText(yearText(fiscalYear));
        previous.colCode.clear();
    }
    if (colCode != previous.colCode)
        insertText(QLatin1Char(' ') + Module1::ColCodeDesc(colCode) + u'\n');

    const QString name = leftTrimmed(
        WexoUtilities::Replace(fieldText(row, "elementCODES"), QStringLiteral("LEA."), QString()));
    insertIndented(name + QStringLiteral(" : ") + leftTrimmed(fieldText(row, "valueDATA")) +
                   QStringLiteral("\n\n"));

    previous = {period, fiscalYear, colCode};
}

void WexoLEACustom::insertText(const QString& text, bool bold)
{
    QTextCursor cursor(ui->RichTextBox1->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(cursor.blockFormat(), format);
        cursor.insertText(lines.at(i), format);
    }
}

void WexoLEACustom::insertIndented(const QString& text)
{
    // The paragraphs the text starts are indented by one tab's width; the
    // paragraph after it has the indent that was set before.
    QTextCursor cursor(ui->RichTextBox1->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block = cursor.blockFormat();
    const qreal kept = block.leftMargin();
    block.setLeftMargin(ui->RichTextBox1->tabStopDistance());
    cursor.setBlockFormat(block);
    insertText(text);
    cursor.movePosition(QTextCursor::End);
    block = cursor.blockFormat();
    block.setLeftMargin(kept);
    cursor.setBlockFormat(block);
}

QSize WexoLEACustom::sizeHint() const
{
    return NormalSize;
}

void WexoLEACustom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_shown = maximizeInFrame(this, m_shown);
}

void WexoLEACustom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void WexoLEACustom::layOut()
{
    // Nothing of a minimized window shows; it is laid out when restored.
    if (const auto* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
        frame && frame->isMinimized())
        return;
    const double pixelsX = logicalDpiX() / TwipsPerInch;
    const double pixelsY = logicalDpiY() / TwipsPerInch;
    const int left = qRound(BoxMarginTwips * pixelsX);
    const int top = qRound(BoxMarginTwips * pixelsY);
    const int gap = qRound(ButtonGapTwips * pixelsY);
    QPushButton* button = ui->cmdClose;
    // On a window too low for both, the box gives way so that the button
    // stays in reach.
    const int boxHeight = std::max(
        0, std::min(qRound(height() * BoxHeightShare), height() - top - gap - button->height()));
    ui->RichTextBox1->setGeometry(left, top, std::max(0, width() - 2 * left), boxHeight);
    button->move(width() / 2 - button->width() / 2, top + boxHeight + gap);
}

} // namespace wexo::shell
