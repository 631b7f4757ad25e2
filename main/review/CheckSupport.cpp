#include "CheckSupport.h"

#include "ReviewEngine.h"
#include "platform/base/RuntimeError.h"

namespace wexo::review::CheckSupport {

namespace {

[[noreturn]] void TypeMismatch(const QString& source)
{
    throw RuntimeError(13, QStringLiteral("Type mismatch"), source);
}

} // namespace

QString FormatMask(const QString& text, const QString& mask)
{
    QString result;
    qsizetype next = text.size() - 1;
    for (qsizetype i = mask.size() - 1; i >= 0; --i) {
        if (mask.at(i) != u'@') {
            result.prepend(mask.at(i));
            continue;
        }
        result.prepend(next >= 0 ? text.at(next) : QChar(u' '));
        --next;
    }
    return (next >= 0 ? text.left(next + 1) : QString()) + result;
}

Currency AmountOf(const QVariant& value)
{
    if (value.isNull())
        return Currency();
    if (value.typeId() == QMetaType::Double)
        return Currency::fromDouble(value.toDouble());
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return Currency();
    const std::optional<Currency> amount = Currency::tryParse(text);
    if (!amount)
        TypeMismatch(text);
    return *amount;
}

QString NextYearDigits(const QString& fiscalYear)
{
    bool ok = false;
    const int year = fiscalYear.trimmed().toInt(&ok);
    if (!ok)
        TypeMismatch(fiscalYear);
    return QString::number(year + 1).mid(2, 2);
}

bool WithinTolerance(Currency amount)
{
    const Currency tolerance = Currency::fromInteger(10);
    return amount >= -tolerance && amount <= tolerance;
}

QString SeverityByPeriod(const QString& period)
{
    return period.startsWith(u'I') ? QStringLiteral("W") : QStringLiteral("F");
}

void BeginCheck(ReviewEngine& engine, const CheckStart& start)
{
    ReviewState& s = engine.state();
    s.CheckTRCID = start.TRCID;
    s.CheckRequirement = start.requirement;
    s.CheckSeverity = start.severity;
    s.CheckMessage = start.message;
    s.CheckHeading1 = start.heading1;
    s.CheckHeading2 = start.heading2;
    s.CheckReport.clear();
    engine.SetTabStops(start.tabStops);
    engine.TRCManager(ReviewEngine::BeginCheck);
}

void ReportPass(ReviewEngine& engine, const QString& detail)
{
    ReviewState& s = engine.state();
    s.CheckStatus = QStringLiteral("P");
    TRCArgs args;
    args.DetailErrorMsg = detail;
    args.Sequence = QString::number(s.CheckSequence);
    engine.TRCManager(ReviewEngine::CheckPassed, args);
}

} // namespace wexo::review::CheckSupport
