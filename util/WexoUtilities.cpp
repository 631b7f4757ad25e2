#include "WexoUtilities.h"

#include "BooleanText.h"
#include "CodeTables.h"
#include "WexoVars.h"
#include "WexodBU.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTreeView>
#include <algorithm>
#include <limits>

namespace wexo {

namespace {

const QChar quote = QLatin1Char('"');

RuntimeError overflow()
{
    return RuntimeError(6, QStringLiteral("Overflow"), WexoUtilities::AppTitle());
}

// 1-based position of the next occurrence of what in text at or after the
// 1-based position from, or 0 (the classic InStr).
qint64 inStr(qint64 from, const QString& text, const QString& what)
{
    if (from > text.size() + 1) {
        return 0;
    }
    return text.indexOf(what, from - 1) + 1;
}

QString reversed(const QString& text)
{
    QString result = text;
    std::reverse(result.begin(), result.end());
    return result;
}

// The box of an unknown code: OK only, no icon, the library's title.
void unknownCode(const QString& text)
{
    ui::DialogService::instance().message(WexoUtilities::AppTitle(), text, ui::Buttons::Ok,
                                          ui::Icon::None);
}

} // namespace

WexoUtilities::WexoUtilities() = default;
WexoUtilities::~WexoUtilities() = default;

void WexoUtilities::LinkVars(std::shared_ptr<WexoVars> vars)
{
    m_vars = std::move(vars);
}

void WexoUtilities::LinkDB(std::shared_ptr<WexodBU> db)
{
    m_db = std::move(db);
}

WexoVars& WexoUtilities::Vars()
{
    if (!m_vars) {
        m_vars = std::make_shared<WexoVars>();
    }
    return *m_vars;
}

WexodBU& WexoUtilities::DB()
{
    if (!m_db) {
        // A database object made here reads the same shared state as this
        // object, so that its table names carry the owner prefix in force.
        Vars();
        m_db = std::make_shared<WexodBU>();
        m_db->LinkVars(m_vars);
    }
    return *m_db;
}

int WexoUtilities::ColCodeIndex(const QString& ColCode)
{
    const auto* entry = CodeTables::FindColCode(ColCode);
    if (entry && entry->index > 0) {
        return entry->index;
    }
    unknownCode(QStringLiteral("Unknown ColCode passed to ColCodeIndex"));
    return 0;
}

QString WexoUtilities::ColCodeDesc(const QString& ColCode)
{
    const auto* entry = CodeTables::FindColCode(ColCode);
    return entry ? QString::fromLatin1(entry->description) : QStringLiteral("Unknown Type of Data");
}

int WexoUtilities::PeriodIndex(const QString& Period)
{
    if (const auto* entry = CodeTables::FindPeriod(Period)) {
        return entry->index;
    }
    unknownCode(QStringLiteral("Unknown Period passed to PeriodIndex"));
    return 0;
}

QString WexoUtilities::PeriodDesc(const QString& Period)
{
    const auto* entry = CodeTables::FindPeriod(Period);
    return entry ? QString::fromLatin1(entry->description) : QStringLiteral("Unknown Period");
}

QString WexoUtilities::PeriodYear(const QString& Period)
{
    const auto* entry = CodeTables::FindPeriod(Period);
    if (!entry) {
        return QString();
    }
    switch (entry->year) {
    case CodeTables::PeriodYear::Budget:
        return Vars().BudgetFY();
    case CodeTables::PeriodYear::Actuals:
        return Vars().ActualsFY();
    case CodeTables::PeriodYear::Interim:
        return Vars().InterimFY();
    }
    return QString();
}

QString WexoUtilities::PeriodColCode(const QString& Period)
{
    const auto* entry = CodeTables::FindPeriod(Period);
    return entry ? QString::fromLatin1(entry->colCode) : QString();
}

QString WexoUtilities::LEATypeName()
{
    const auto* entry = CodeTables::FindLEAType(Vars().CurrentLEAType());
    Vars().setLEATypeNameAbbrCAPS(entry ? QString::fromLatin1(entry->abbrCaps)
                                        : QStringLiteral("UNKNOWN"));
    return entry ? QString::fromLatin1(entry->name) : QStringLiteral("Unknown LEA Type");
}

QString WexoUtilities::AdoptionDesc()
{
    const char* text = CodeTables::FindAdoptionType(Vars().CurrentAdoptionType());
    return text ? QString::fromLatin1(text) : QStringLiteral("Unknown Adoption Type");
}

QString WexoUtilities::DistrictTypeName()
{
    const char* text = CodeTables::FindDistrictType(Vars().CurrentDistrictType());
    return text ? QString::fromLatin1(text) : QStringLiteral("Unknown District Type");
}

QString WexoUtilities::Replace(const QString& SourceString, const QString& SearchString,
                               const QString& ReplaceString)
{
    if (SearchString.isEmpty() || !SourceString.contains(SearchString)) {
        return SourceString;
    }
    if (ReplaceString.contains(SearchString)) {
        return QString(SourceString).replace(SearchString, ReplaceString);
    }
    // Searching again from the start after each replacement is the same as
    // this: move the text character by character onto the result, and when
    // the result ends with the search text, drop it and put the replacement
    // in front of what is left to move. The earliest-ending occurrence is the
    // leftmost one, and the result never holds an occurrence of its own.
    const qsizetype limit = 16 * SourceString.size() + 65536;
    QString pending = reversed(SourceString);
    const QString replacement = reversed(ReplaceString);
    QString result;
    result.reserve(SourceString.size());
    while (!pending.isEmpty()) {
        result += pending.back();
        pending.chop(1);
        if (result.endsWith(SearchString)) {
            result.chop(SearchString.size());
            pending += replacement;
            if (result.size() + pending.size() > limit) {
                throw overflow();
            }
        }
    }
    return result;
}

QString WexoUtilities::GetToken(const QString& InString, int TokenRequested,
                                const QString& Delimiter)
{
    if (TokenRequested < 1) {
        throw RuntimeError(9, QStringLiteral("Subscript out of range"), AppTitle());
    }
    const QStringList tokens = GetAllTokens(InString, Delimiter);
    return TokenRequested <= tokens.size() ? tokens.at(TokenRequested - 1) : QString();
}

int WexoUtilities::FindDelimN(const QString& InString, int TokenNumber, const QString& Delimiter)
{
    const QString text = Delimiter + InString + Delimiter;
    qint64 p = 0;
    for (int i = 0; i < TokenNumber; ++i) {
        p = inStr(p + 1, text, Delimiter);
        if (p == 0) {
            break;
        }
    }
    const qint64 q = p > 0 ? inStr(p + 1, text, Delimiter) : 0;
    if (p == 0 || q == 0) {
        return 0;
    }
    const qint64 encoded = p * 100 + (q - p - 1);
    if (encoded > std::numeric_limits<int>::max()) {
        throw overflow();
    }
    return static_cast<int>(encoded);
}

QString WexoUtilities::MakeList(db::Recordset& InRecordSet, const ColumnRef& Col)
{
    if (InRecordSet.Eof()) {
        return QString();
    }
    QString list;
    for (; !InRecordSet.Eof(); InRecordSet.MoveNext()) {
        list += list.isEmpty() ? QStringLiteral("(") : QStringLiteral(",");
        // Row values are data: they enter SQL text only through the quoting
        // function, so a quote inside a value cannot end the literal.
        list += db::QuoteLiteral(db::ValueText(Col.valueIn(InRecordSet)));
        QCoreApplication::processEvents();
    }
    return list + QLatin1Char(')');
}

QString WexoUtilities::RemoveBrackets(const QString& SourceString)
{
    QString text = SourceString;
    if (text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char('('))) {
        text.remove(0, 1);
    }
    if (text.endsWith(QLatin1Char(']')) || text.endsWith(QLatin1Char(')'))) {
        text.chop(1);
    }
    return text;
}

// GetAllTokens walks the text once. Import and submission files, the
// connection string and the data-set lists all depend on its exact rules:
//
// - A character other than a double quote ends the token when it equals the
//   separator and the token is not inside quotes (the separator belongs to no
//   token); otherwise it is appended.
// - A run of n double quotes: on a still empty token, n even appends n/2
//   quotes, n odd opens the quotes and appends (n-1)/2. On a token that holds
//   characters, n even appends n/2; n odd appends (n-1)/2 and then, inside
//   quotes, closes them when the run is followed by the separator or the end
//   of the text, else appends one quote and stays inside; outside quotes it
//   appends one quote.
// - The end of the text ends the current token. A token of exactly one double
//   quote is stored as empty text.
// - When the last character examined (for a run of quotes, its first quote)
//   is the separator and the walk did not end inside quotes, one more empty
//   token follows: a trailing separator gives a trailing empty token.
namespace {

// The walk of GetAllTokens: hands each token to onToken with the part of the
// text it came from (start, end), its separator left out.
template <class OnToken>
void walkTokens(const QString& InString, const QString& Separator, OnToken&& onToken)
{
    if (InString.isEmpty()) {
        return;
    }
    const auto isSeparator = [&](QChar c) { return Separator.size() == 1 && c == Separator[0]; };
    QString token;
    bool inside = false;
    bool open = false; // a character was examined since the last split
    qsizetype lastExamined = 0;
    qsizetype start = 0;
    const auto finish = [&](qsizetype end) {
        onToken(token == quote ? QString() : token, start, end);
        token.clear();
        inside = false;
        start = end + 1;
    };

    const qsizetype length = InString.size();
    qsizetype i = 0;
    while (i < length) {
        const QChar c = InString[i];
        lastExamined = i;
        if (c != quote) {
            ++i;
            if (!inside && isSeparator(c)) {
                finish(i - 1);
                open = false;
            } else {
                token += c;
                open = true;
            }
            continue;
        }
        qsizetype n = 0;
        while (i < length && InString[i] == quote) {
            ++n;
            ++i;
        }
        open = true;
        if (token.isEmpty()) {
            token += QString(n / 2, quote);
            inside = inside || n % 2 == 1;
        } else {
            token += QString(n / 2, quote);
            if (n % 2 == 1) {
                if (!inside) {
                    token += quote;
                } else if (i == length || isSeparator(InString[i])) {
                    inside = false;
                } else {
                    token += quote;
                }
            }
        }
    }
    const bool endedInside = inside;
    if (open) {
        finish(length);
    }
    if (isSeparator(InString[lastExamined]) && !endedInside) {
        onToken(QString(), length, length);
    }
}

} // namespace

QStringList WexoUtilities::GetAllTokens(const QString& InString, const QString& Separator)
{
    QStringList tokens;
    walkTokens(InString, Separator,
               [&tokens](const QString& token, qsizetype, qsizetype) { tokens << token; });
    return tokens;
}

std::pair<qsizetype, qsizetype> WexoUtilities::TokenSpan(const QString& InString, int TokenNumber,
                                                         const QString& Separator)
{
    std::pair<qsizetype, qsizetype> span{InString.size(), 0};
    int number = 0;
    walkTokens(InString, Separator, [&](const QString&, qsizetype start, qsizetype end) {
        if (++number == TokenNumber)
            span = {start, end - start};
    });
    return span;
}

QString WexoUtilities::ErrorText(int number, const QString& description, const QString& source)
{
    return QStringLiteral("Error #%1\r    %2\r    (Source: %3)\r")
        .arg(QString::number(number), description, source);
}

ui::Answer WexoUtilities::ErrorProc(const RuntimeError& ErrIn, const QString& CallingProc)
{
    return ui::DialogService::instance().message(
        CallingProc, ErrorText(ErrIn.number(), ErrIn.description(), ErrIn.source()),
        ui::Buttons::OkCancel, ui::Icon::None);
}

QString WexoUtilities::RetLEA()
{
    return Vars().CurrentLEA();
}

void WexoUtilities::FullRowSelect(QAbstractItemView* lvControl, bool Status)
{
    if (!lvControl) {
        return;
    }
    lvControl->setSelectionBehavior(Status ? QAbstractItemView::SelectRows
                                           : QAbstractItemView::SelectItems);
    if (auto* tree = qobject_cast<QTreeView*>(lvControl)) {
        tree->setAllColumnsShowFocus(Status);
    }
}

Currency WexoUtilities::RetCurrency(const QString& InAmt)
{
    return Currency::tryParse(InAmt).value_or(Currency());
}

bool WexoUtilities::RetBoolean(const QString& InValue)
{
    return BooleanFromText(InValue).value_or(false);
}

} // namespace wexo
