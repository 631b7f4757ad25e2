// Long-term debt: activity on the schedule of long-term liabilities, and the
// bond analysis that fund 51 amounts require.
#include "LongTermDebtChecks.h"

#include "CheckSupport.h"
#include "ReviewEngine.h"
#include "main/shell/AppState.h"

#include <array>

namespace wexo::review {

using namespace CheckSupport;

namespace {

// The kinds of debt on Form DEBT, with the object they are booked in. Each
// kind has a governmental (GOV) and a business-type (BTYPE) side.
struct DebtKind
{
    // The kind's name as it appears in the element key, for example "GO.BONDS".
    const char* kind;
    // The object the kind is booked in; it is also the last segment of the element key and the
    // code listed in the exception.
    const char* object;
};

// Eight kinds; their order, with the two sides of each, fixes the slot order and so the order of
// listed lines.
const DebtKind DebtKinds[] = {
    {"GO.BONDS", "9661"}, {"ST.LOANS", "9662"},   {"OPEB", "9664"},      {"COMP.ABS", "9665"},
    {"COPS", "9666"},     {"CAP.LEASES", "9667"}, {"REV.BONDS", "9668"}, {"OTH.DEBT", "9669"},
};
const char* const Sides[] = {"GOV", "BTYPE"};
// Eight kinds times two sides; Slots writes slotTable[i++] for each pair, so this must stay equal
// to that product or the array overruns or leaves slots empty.
constexpr int SlotCount = 16;

// One debt kind on one side: the object to list and the Form DEBT element prefix its balances hang
// under.
struct Slot
{
    QString object;
    QString element; // without ".BEG.BAL" or ".END.BAL"
};

// The sixteen slotTable: for each kind, the GOV side then the BTYPE side.
std::array<Slot, SlotCount> Slots()
{
    // Slot 0 is {"9661", "DEBT.GOV.GO.BONDS.9661"}, slot 1 is {"9661",
    // "DEBT.BTYPE.GO.BONDS.9661"}, and so on through slot 15 for 9669's BTYPE side.
    std::array<Slot, SlotCount> slotTable;
    int i = 0;
    for (const DebtKind& kind : DebtKinds)
        for (const char* side : Sides)
            slotTable[i++] = {QLatin1String(kind.object),
                              QStringLiteral("DEBT.") + QLatin1String(side) + QLatin1Char('.') +
                                  QLatin1String(kind.kind) + QLatin1Char('.') +
                                  QLatin1String(kind.object)};
    return slotTable;
}

} // namespace

// Reads the beginning and ending balance of all sixteen slots and lists every slot whose balance
// did not move, all in one exception.
void TRC_GLTD_ACTIVITY(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("LTD-ACTIVITY"),
                        QStringLiteral("If long-term debt exists, there should be activity "
                                       "entered in the Schedule of Long-Term Liabilities (Form "
                                       "DEBT), for each type of debt."),
                        QStringLiteral("W"),
                        QStringLiteral("Long-term debt exists, but it appears that no activity "
                                       "has been entered in the Schedule of Long-Term "
                                       "Liabilities (Form DEBT), for the following long-term "
                                       "debt types."),
                        {},
                        QStringLiteral("OBJECT") + TAB + QStringLiteral("Beginning Balance") + TAB +
                            QStringLiteral("Ending Balance"),
                        {1440, 3200, 6400}});
    QString listing;
    // An unsaved Form DEBT (empty save stamp) leaves the listing empty, so the check passes
    // without reading any balance.
    if (!UserElement(engine, QStringLiteral("DEBT.DATETIME.LAST.SAVED")).isEmpty()) {
        // Built once on the first call and reused by every later run.
        static const std::array<Slot, SlotCount> slotTable = Slots();
        std::array<Currency, SlotCount> ending;
        std::array<Currency, SlotCount> beginning;
        for (int i = 0; i < SlotCount; ++i)
            ending[i] = UserAmount(engine, slotTable[i].element + QStringLiteral(".END.BAL"));
        for (int i = 0; i < SlotCount; ++i)
            beginning[i] = UserAmount(engine, slotTable[i].element + QStringLiteral(".BEG.BAL"));
        for (int i = 0; i < SlotCount; ++i) {
            // Begin 500 and end 500 is listed; begin 0 and end 0 is not, since the end must be
            // positive; begin 500 and end 300 is not, since it moved.
            const Currency begin = beginning[i];
            const Currency end = ending[i];
            // No activity: the balance stands exactly where it began.
            if (end - begin == Currency() && end > Currency())
                listing += slotTable[i].object + TAB + ReviewEngine::FormatAmount(begin) + TAB +
                           ReviewEngine::FormatAmount(end) + CRLF;
        }
    }
    // One exception carries every listed slot, one line each.
    if (listing.isEmpty()) {
        ReportPass(engine);
    } else {
        ReportException(engine, listing);
    }
    // The check is closed on both paths.
    engine.TRCManager(ReviewEngine::EndCheck);
}

// Passes unless fund 51 amounts were saved and Form 51A's first bond element is empty; then one
// exception lists the fund's ledger accounts.
void TRC_FUND51_IMPORT(ReviewEngine& engine)
{
    BeginCheck(engine, {QStringLiteral("FUND51-IMPORT"),
                        QStringLiteral("If Fund 51 (Bond Interest and Redemption Fund) amounts "
                                       "are imported/keyed, the Analysis of Bonded Indebtedness "
                                       "supplemental data (Form 51A) must be provided."),
                        QStringLiteral("W"),
                        QStringLiteral("Because Fund 51 (Bond Interest and Redemption Fund) "
                                       "amounts were imported, Analysis of Bonded Indebtedness "
                                       "supplemental data (Form 51A) must be provided."),
                        AccountHeading1,
                        AccountHeading2,
                        {2880}});
    // No fund 51 save stamp means nothing was loaded; a filled 51A.BOND.OUT.FYE.C.001 counts as
    // the analysis provided.
    if (UserElement(engine, QStringLiteral("51GL.DATETIME.LAST.SAVED")).isEmpty() ||
        !UserElement(engine, QStringLiteral("51A.BOND.OUT.FYE.C.001")).isEmpty()) {
        ReportPass(engine);
    } else {
        // Reported even when the fund's rows are gone since: the listing is
        // then empty.
        ReportException(
            engine,
            AccountListing(engine, QStringLiteral("SELECT ACCOUNT, VALUEDATA "
                                                  "FROM ") +
                                       engine.app().DBOwner + QStringLiteral("USERGL WHERE ") +
                                       engine.state().TRCKeyString +
                                       QStringLiteral(" AND FUNDCODE = '51' ORDER BY ACCOUNT")));
    }
    // Closed whether the check passed or raised its exception.
    engine.TRCManager(ReviewEngine::EndCheck);
}

} // namespace wexo::review
