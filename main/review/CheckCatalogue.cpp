/*
 * Builds the table that maps a review phase and a TRCID to the check to run, stored as a procedure
 * name and a callable taking the ReviewEngine. BuildStandard lists every built check as a row and
 * wraps the code and combination checks in lambdas that bind their column, type and element names.
 * It then adds each row to its phase's table. standard() builds the table once and hands out that
 * same instance. Callers look up a check with find, list a phase's TRCIDs with TRCIDs, and convert
 * between phases and their names with PhaseName and PhaseOf.
 */
#include "CheckCatalogue.h"

#include "AdministrationCostChecks.h"
#include "AttendanceChecks.h"
#include "ClassroomCompensationCheck.h"
#include "EndingFundBalanceChecks.h"
#include "ImportChecks.h"
#include "IndirectCostRateChecks.h"
#include "InterfundFunctionChecks.h"
#include "InterfundTransferChecks.h"
#include "IntrafundTransferChecks.h"
#include "LongTermDebtChecks.h"
#include "NetByFundChecks.h"
#include "PairedGroupChecks.h"
#include "PresenceChecks.h"
#include "ProgramCostChecks.h"
#include "RequiredFormChecks.h"
#include "RequiredSupplementalChecks.h"
#include "RevenueLimitChecks.h"
#include "SignChecks.h"
#include "TaxReliefChecks.h"
#include "TransferComparisonChecks.h"
#include "TransportationChecks.h"

#include <vector>

namespace wexo::review {

namespace {

// Pairs a ReviewPhase with its text name, for PhaseName and PhaseOf.
struct PhaseText
{
    ReviewPhase phase;
    const char* name;
};

// The only phases the two name functions know. A phase missing here gets an empty name and cannot
// be parsed back.
constexpr PhaseText kPhases[] = {
    {ReviewPhase::Import, "IMPORT"},
    {ReviewPhase::GL, "GL"},
    {ReviewPhase::Supp, "SUPP"},
    {ReviewPhase::Export, "EXPORT"},
};

// One catalogue row, held as Latin-1 literals until add converts it to QString.
struct StandardRow
{
    ReviewPhase phase;
    // Key of the entry within its phase's table.
    const char* TRCID;
    // Stored beside the callable in the CheckEntry. Several rows share one name while binding
    // different arguments.
    const char* procedure;
    CheckProcedure run;
};

// One row per built check: phase, TRCID, procedure name, function.
CheckCatalogue BuildStandard()
{
    // Returns a callable that has column, type and element bound in. The pointers come from string
    // literals in the rows, so they stay valid for the program's lifetime. Each call converts them
    // again with fromLatin1.
    const auto validCode = [](const char* column, const char* type, const char* element) {
        return [=](ReviewEngine& e) {
            TRC1A_ValidCode(e, QString::fromLatin1(column), QString::fromLatin1(type),
                            QString::fromLatin1(element));
        };
    };
    // Works like validCode but for TRC1B. For example, validCombination("FUNDCODE", "GOALCODE",
    // "FUGO", "FUND", "GOAL") produces a call to TRC1B_ValidCombination(e, "FUNDCODE", "GOALCODE",
    // "FUGO", "FUND", "GOAL").
    const auto validCombination = [](const char* column1, const char* column2, const char* type,
                                     const char* element1, const char* element2) {
        return [=](ReviewEngine& e) {
            TRC1B_ValidCombination(e, QString::fromLatin1(column1), QString::fromLatin1(column2),
                                   QString::fromLatin1(type), QString::fromLatin1(element1),
                                   QString::fromLatin1(element2));
        };
    };
    // Short names for the rows. Rows written with ReviewPhase::GL and with GL land in the same
    // table.
    constexpr ReviewPhase Import = ReviewPhase::Import;
    constexpr ReviewPhase GL = ReviewPhase::GL;
    constexpr ReviewPhase Supp = ReviewPhase::Supp;
    constexpr ReviewPhase Export = ReviewPhase::Export;
    // Every code-check and combination-check row records one of these two names, even though each
    // callable has its own bound arguments.
    const char* const validCodeName = "TRC1A_ValidCode";
    const char* const validCombinationName = "TRC1B_ValidCombination";
    // Rows are grouped by topic, not by phase; for example, the Supp rows ICRATE-REQST-PRVDED and
    // IC-NEGATIVE sit among Export rows, and add files each one under its own phase.
    // BUDGET-CERT-PROVIDE and INTERIM-CERT-PROVIDE both run TRC_BudgetCertificated. A later row
    // with the same phase and TRCID as an earlier one would replace it.
    const std::vector<StandardRow> rows{
        {Import, "CHECKFUND", validCodeName, validCode("FUNDCODE", "FU", "FUND")},
        {Import, "CHECKRESOURCE", validCodeName, validCode("RESOURCECODE", "RS", "RESOURCE")},
        {Import, "CHECKGOAL", validCodeName, validCode("GOALCODE", "GO", "GOAL")},
        {Import, "CHECKFUNCTION", validCodeName, validCode("FUNCTIONCODE", "FN", "FUNCTION")},
        {Import, "CHECKOBJECT", validCodeName, validCode("OBJECTCODE", "OB", "OBJECT")},
        {Import, "CHK-FUNDxGOAL", validCombinationName,
         validCombination("FUNDCODE", "GOALCODE", "FUGO", "FUND", "GOAL")},
        {Import, "CHK-FUNDxFUNCTION", validCombinationName,
         validCombination("FUNDCODE", "FUNCTIONCODE", "FUFN", "FUND", "FUNCTION")},
        {Import, "CHK-FUNDxOBJECT", validCombinationName,
         validCombination("FUNDCODE", "OBJECTCODE", "FUOB", "FUND", "OBJECT")},
        {Import, "CHK-FUNDxRESOURCE", validCombinationName,
         validCombination("FUNDCODE", "RESOURCECODE", "FURS", "FUND", "RESOURCE")},
        {Import, "CHK-FUNCTIONxOBJECT", validCombinationName,
         validCombination("FUNCTIONCODE", "OBJECTCODE", "FNOB", "FUNCTION", "OBJECT")},
        {Import, "CHK-RESOURCExOBJECT", validCombinationName,
         validCombination("RESOURCECODE", "OBJECTCODE", "RSOB", "RESOURCE", "OBJECT")},
        {Import, "CHK-GOALxFUNCTION", validCombinationName,
         validCombination("GOALCODE", "FUNCTIONCODE", "GOFN", "GOAL", "FUNCTION")},
        {Import, "BALANCE-FDxRS", "TRC1C_Calculation_By_Fund_Resource",
         TRC1C_Calculation_By_Fund_Resource},
        {Import, "BALANCE-FDxRS-AGENCY", "TRC1E_Assets_minus_Liabilities",
         TRC1E_Assets_minus_Liabilities},
        {Import, "BALANCE-FDxRS-GRP96", "TRC1F_FixedAssets_minus_Investment_AcctGrp96",
         TRC1F_FixedAssets_minus_Investment_AcctGrp9},
        {Import, "BALANCE-FDxRS-GRP97", "TRC1H_OtherDebits_minus_LongTermLiabilities",
         TRC1H_OtherDebits_minus_LongTermLiabilities},
        {Import, "PY-EFB=CY-BFB", "TRC1D_PYEndingFund_CYBeginningFund_OB9791",
         TRC1D_PYEndingFund_CYBeginningFund_OB9791},
        {Import, "CH-PY-EFB=CY-BFB", "TRC_CH_PYEFB_CYBFB", TRC_CH_PYEFB_CYBFB},
        {Import, "PY-ECA=CY-BCA", "TRC1G_PYEndingFixedAssets_CYBeginFixedAssets_By_Object",
         TRC1G_PYEndingFixedAssets_CYBeginFixedAssets_By_Object},
        {Import, "PY-ELTD=CY-BLTD", "TRC1I_PYEndingLongTermDebt_CYBeginLongTermDebt_By_Object",
         TRC1I_PYEndingLongTermDebt_CYBeginLongTermDebt_By_Object},
        // Interfund transfers that net to zero over all funds.
        {ReviewPhase::GL, "INTERFD-DIR-COST", "TRC2A_SUM_DirectCosts_For_InterfundServices",
         TRC2A_SUM_DirectCosts_For_InterfundServices},
        {ReviewPhase::GL, "RL-TRANSFER", "TRC2F_SumtoZero_RevLimitTnsfr",
         TRC2F_SumtoZero_RevLimitTnsfr},
        {ReviewPhase::GL, "INTERFD-INDIRECT", "TRC2B_Sum_DirectSupport_InderectCosts",
         TRC2B_Sum_DirectSupport_InderectCosts},
        {ReviewPhase::GL, "INTERFD-DIR-SUPP", "TRC_INTERFD_DIR_SUPP", TRC_INTERFD_DIR_SUPP},
        // Interfund transfers that net to zero by function.
        {ReviewPhase::GL, "INTERFD-DIR-SUPP-FN", "TRC_INTERFD_DIR_SUPP_FN",
         TRC_INTERFD_DIR_SUPP_FN},
        {ReviewPhase::GL, "INTERFD-INDIRECT-FN", "TRC_INTERFD_INDIRECT_FN",
         TRC_INTERFD_INDIRECT_FN},
        // Nets to zero by fund with account listing.
        {ReviewPhase::GL, "CAT-TRANSFER", "TRC_Cat_Transfer", TRC_Cat_Transfer},
        {ReviewPhase::GL, "CONTRIB-UNREST-REV", "TRC_Contrib_Unrest_Rev", TRC_Contrib_Unrest_Rev},
        {ReviewPhase::GL, "CONTRIB-RESTR-REV", "TRC_Contrib_Restr_Rev", TRC_Contrib_Restr_Rev},
        {ReviewPhase::GL, "CONTRIBUTIONS", "TRC3c_Unrestricted_Restricted_Revenues_01_8980_8999",
         TRC3c_Unrestricted_Restricted_Revenues_01_8980_8999},
        // Ending fund balance.
        {GL, "CEFB=FD-EQUITY", "TRC4A_Equal_EndingFundBalance_FundEquity",
         TRC4A_Equal_EndingFundBalance_FundEquity},
        {GL, "UNDESIGNATED-POS", "TRC4B_Designated_Undesignated_Amount",
         TRC4B_Designated_Undesignated_Amount},
        {GL, "EFB-NEGATIVE", "TRC4C_Funds_With_Negative_Ending_Balance",
         TRC4C_Funds_With_Negative_Ending_Balance},
        {GL, "GLTDAG-POSITIVE", "TRC4D_Fund97_LongTermLiabilities_Positive",
         TRC4D_Fund97_LongTermLiabilities_Positive},
        // Sign checks.
        {ReviewPhase::GL, "OBJ-POSITIVE", "TRC_OBJ_POSITIVE", TRC_OBJ_POSITIVE},
        {ReviewPhase::GL, "REV-POSITIVE", "TRC_REV_POSITIVE", TRC_REV_POSITIVE},
        {ReviewPhase::GL, "EXP-POSITIVE", "TRC_EXP_POSITIVE", TRC_EXP_POSITIVE},
        {ReviewPhase::GL, "LOTTERY-CONTRIB", "TRC_LOTTERY_CONTRIB", TRC_LOTTERY_CONTRIB},
        // Supplemental data the review depends on.
        {ReviewPhase::Supp, "BDGT-ADOPTION-PRVDED", "TRC_BudgetAdoptionProvided",
         TRC_BudgetAdoptionProvided},
        {ReviewPhase::Supp, "SE-IMPORT", "TRC_SpecialEducationProvided",
         TRC_SpecialEducationProvided},
        {ReviewPhase::Supp, "LTD-IMPORT", "TRC_GenLongTermDebtProvided",
         TRC_GenLongTermDebtProvided},
        {ReviewPhase::Supp, "ROP-IMPORT", "TRC_ROPAmounts", TRC_ROPAmounts},
        {ReviewPhase::Supp, "JUV-IMPORT", "TRC_JUVAmounts", TRC_JUVAmounts},
        // The ledger's revenue-limit revenue against the revenue-limit form.
        {Supp, "RL-CALC-BASIC-AID", "TRC_BasicAidCalc", TRC_BasicAidCalc},
        {Supp, "RL-CALC", "TRC_RL_CALC", TRC_RL_CALC},
        {Supp, "RL-CALC-C", "TRC_RL_CALC_C", TRC_RL_CALC_C},
        {Supp, "RL-STATE-AID", "TRC_RLStateAidNetStateAid", TRC_RLStateAidNetStateAid},
        {Supp, "RL-LOCAL-REVENUES", "TRC_RLLocalRevenues", TRC_RLLocalRevenues},
        // Tax relief, PERS reduction and ADA against their forms; the tax relief
        // check reports its second TRCID itself.
        {Supp, "SE-RL-TAX-RELIEF-1", "TRC_TaxReliefCalc", TRC_TaxReliefCalc},
        {Supp, "ADA-RL-COMPARISON", "TRC_K12_ADA_Agree_With_RL", TRC_K12_ADA_Agree_With_RL},
        {Supp, "RL-PERS-REDUCTION", "TRC_PERSReduction8092_PERSReductionRL33",
         TRC_PERSReduction8092_PERSReductionRL33},
        {Supp, "RL-PERS-REDUCTION-C", "TRC_PERSReduction8092_PERSReductionRL33COE",
         TRC_PERSReduction8092_PERSReductionRL33COE},
        // Special-education and revenue-limit transfers and special-education
        // revenues against their forms.
        {Supp, "SE-ADA-XFR-SD", "TRC_SpecialEdADATsfAgreeRevLimitFundsTsf",
         TRC_SpecialEdADATsfAgreeRevLimitFundsTsf},
        {Supp, "SE-ADA-XFR-COE", "TRC_SpecEdADARevLmtTsfSpEdDayClasses",
         TRC_SpecEdADARevLmtTsfSpEdDayClasses},
        {Supp, "JUV-CCS-COMPARISON", "TRC_JuvCrtSchoolsCalc", TRC_JuvCrtSchoolsCalc},
        {Supp, "PM-COMPARISON", "TRC_PregnantMinorRvCalc", TRC_PregnantMinorRvCalc},
        {Supp, "SE-FEDERAL", "TRC_SpecialEdPerUDC_PL94", TRC_SpecialEdPerUDC_PL94},
        {Supp, "SE-STATE", "TRC_SpEdRevSEAgree", TRC_SpEdRevSEAgree},
        // The classroom compensation minimum of the current-expense form.
        {Supp, "CURRENT-CALC-EXP", "TRC_MinimumClassroomCompensation",
         TRC_MinimumClassroomCompensation},
        // The indirect cost rate worksheet.
        {Supp, "DP-REDISTRIBUTE", "REDISTRIBUTEDPS", REDISTRIBUTEDPS},
        {Supp, "DP-OVERDISTRIBUTED", "TRC_ExceedDPS", TRC_ExceedDPS},
        {Supp, "CU-CENTRAL-ADMIN", "TRC_ClassroomUnits", TRC_ClassroomUnits},
        {Supp, "IC-PCT", "TRC_IndirectCostRate", TRC_IndirectCostRate},
        // Administration costs.
        {Supp, "OTHER-ADMIN-NOT-ZERO", "TRC_OtherGenAdminDJPA", TRC_OtherGenAdminDJPA},
        {Supp, "OTHER-ADMN-NT-ZERO-C", "TRC_OtherGenAdminCOE", TRC_OtherGenAdminCOE},
        {Supp, "BD-SUPT-NOT-ZERO", "TRC_BoardAndSuperintendent", TRC_BoardAndSuperintendent},
        {Supp, "BD-SUPT-VS-ADMIN", "TRC_BoardCostsRatio", TRC_BoardCostsRatio},
        {Supp, "BD-SUPT-VS-ADMIN-C", "TRC_BoardCostsRatioCOE", TRC_BoardCostsRatioCOE},
        {GL, "INTERFD-IN-OUT", "TRC2C_Equal_InterfundTransIn_InterfundTransOut",
         TRC2C_Equal_InterfundTransIn_InterfundTransOut},
        {GL, "DUE-FROM-DUE-TO", "TRC2D_Equal_DueFrom_DueTo", TRC2D_Equal_DueFrom_DueTo},
        {GL, "PERS-REDUCTION", "TRC2E_Equal_PersReductionTnsfr_PersReductionOther",
         TRC2E_Equal_PersReductionTnsfr_PersReductionOther},
        // Intrafund transfers that net to zero by fund, or by fund and function.
        {GL, "INTRAFD-DIR-COST", "TRC3a_transfer_of_services_5710",
         TRC3a_transfer_of_services_5710},
        {GL, "INTRAFD-INDIRECT", "TRC3b_DirectSupport_IndirectCosts_7310",
         TRC3b_DirectSupport_IndirectCosts_7310},
        {GL, "INTRAFD-DIR-SUPP", "TRC_INTRAFD_DIR_SUPP", TRC_INTRAFD_DIR_SUPP},
        {GL, "INTRAFD-INDIRECT-FN", "TRC_INTRAFD_INDIRECT_FN", TRC_INTRAFD_INDIRECT_FN},
        {GL, "INTRAFD-DIR-SUPP-FN", "TRC_INTRAFD_DIR_SUPP_FN", TRC_INTRAFD_DIR_SUPP_FN},
        // Supplemental data that is there: forms saved, certifications, totals.
        {Export, "FUND01-PROVIDE", "TRC_Fund01Provided", TRC_Fund01Provided},
        {Export, "RL-SUPP-PROVIDE", "TRC_RevenueLimitSuppProvided", TRC_RevenueLimitSuppProvided},
        {Export, "UNAUDIT-CERT-PROVIDE", "TRC_UnauditedActualCertificated",
         TRC_UnauditedActualCertificated},
        {Export, "BUDGET-CERT-PROVIDE", "TRC_BudgetCertificated", TRC_BudgetCertificated},
        {Export, "INTERIM-CERT-PROVIDE", "TRC_BudgetCertificated", TRC_BudgetCertificated},
        {Export, "A-PROVIDE", "TRC_ADAProvided", TRC_ADAProvided},
        {Export, "HW-PROVIDE", "TRC_HealthWelfareProvided", TRC_HealthWelfareProvided},
        {Export, "ICR-PROVIDE", "TRC_ICR_PROVIDE", TRC_ICR_PROVIDE},
        {Export, "CASHFLOW-PROVIDE", "TRC_CASHFLOW_PROVIDE", TRC_CASHFLOW_PROVIDE},
        {Export, "MYP-PROVIDE", "TRC_MYP_PROVIDE", TRC_MYP_PROVIDE},
        {Supp, "ICRATE-REQST-PRVDED", "TRC_ICRATE_REQST_PRVDED", TRC_ICRATE_REQST_PRVDED},
        {Supp, "IC-NEGATIVE", "TRC_IC_Negative", TRC_IC_Negative},
        // Forms of the catalogue: required ones saved, and saved in order.
        {Export, "CS-PROVIDE", "TRC_CriteriaStandardsProvided", TRC_CriteriaStandardsProvided},
        {Export, "CHK-DEPENDENCY", "TRC_CHK_DEPENDENCY", TRC_CHK_DEPENDENCY},
        // Pupil transportation: the form against the ledger and against itself.
        {Supp, "TRAN-IMPORT", "TRC_TRAN_IMPORT", TRC_TRAN_IMPORT},
        {Supp, "TRAN-EQUAL", "TRC_TRAN_EQUAL", TRC_TRAN_EQUAL},
        {Supp, "TRAN-CHARGE", "TRC_TRAN_CHARGE", TRC_TRAN_CHARGE},
        {Supp, "TRAN-OTHER-MILES", "TRC_TRAN_OTHER_MILES", TRC_TRAN_OTHER_MILES},
        {Supp, "TRAN-REIMB", "TRC_TRAN_REIMB", TRC_TRAN_REIMB},
        {Supp, "TRAN-REPAIRS", "TRC_TRAN_REPAIRS", TRC_TRAN_REPAIRS},
        {Supp, "TRAN-SERVICES", "TRC_TRAN_SERVICES", TRC_TRAN_SERVICES},
        {Supp, "TRAN-PUPIL-DATA", "TRC_TRAN_PUPIL_DATA", TRC_TRAN_PUPIL_DATA},
        // Correctional and community day school attendance.
        {Supp, "CORR-ADA", "TRC_CORR_ADA", TRC_CORR_ADA},
        {Supp, "CORR-NO-ADA", "TRC_CORR_NO_ADA", TRC_CORR_NO_ADA},
        {Supp, "DAY-ADA", "TRC_DAY_ADA", TRC_DAY_ADA},
        {Supp, "DAY-NO-ADA", "TRC_DAY_NO_ADA", TRC_DAY_NO_ADA},
        // The program cost report.
        {Supp, "PCR-GF-EXPENDITURES", "TRC_PCR_GF_EXPENDITURES", TRC_PCR_GF_EXPENDITURES},
        {Supp, "PCRAF-UNDISTRIBUTED", "TRC_PCRAF_UNDISTRIBUTED", TRC_PCRAF_UNDISTRIBUTED},
        // Long-term debt.
        {Supp, "LTD-ACTIVITY", "TRC_GLTD_ACTIVITY", TRC_GLTD_ACTIVITY},
        {Supp, "FUND51-IMPORT", "TRC_FUND51_IMPORT", TRC_FUND51_IMPORT},
    };
    // Starts empty and receives every row, in list order, through add.
    CheckCatalogue catalogue;
    // Converts TRCID and procedure name from Latin-1 and pairs the name with the callable as one
    // CheckEntry.
    for (const StandardRow& row : rows)
        catalogue.add(row.phase, QString::fromLatin1(row.TRCID),
                      {QString::fromLatin1(row.procedure), row.run});
    return catalogue;
}

} // namespace

// The static catalogue is built on the first call only. Every later call returns a reference to
// that same object, so the rows cannot change after that first build.
const CheckCatalogue& CheckCatalogue::standard()
{
    static const CheckCatalogue catalogue = BuildStandard();
    return catalogue;
}

// Linear search of kPhases. A phase not listed there gives an empty QString.
QString CheckCatalogue::PhaseName(ReviewPhase phase)
{
    for (const PhaseText& p : kPhases) {
        if (p.phase == phase)
            return QString::fromLatin1(p.name);
    }
    return QString();
}

// The name must match exactly, case included, so "supp" matches nothing. phase is written only on
// success and keeps its old value when false is returned.
bool CheckCatalogue::PhaseOf(const QString& name, ReviewPhase& phase)
{
    for (const PhaseText& p : kPhases) {
        if (name == QLatin1String(p.name)) {
            phase = p.phase;
            return true;
        }
    }
    return false;
}

// operator[] creates the phase table and the entry as needed. Adding an existing phase and TRCID
// again replaces that entry.
void CheckCatalogue::add(ReviewPhase phase, const QString& TRCID, CheckEntry entry)
{
    m_tables[phase][TRCID] = std::move(entry);
}

// Returns nullptr when the phase has no table or its table lacks the TRCID. Otherwise the pointer
// refers into the catalogue, so it stays valid while the catalogue lives unchanged.
const CheckEntry* CheckCatalogue::find(ReviewPhase phase, const QString& TRCID) const
{
    const auto table = m_tables.find(phase);
    if (table == m_tables.end())
        return nullptr;
    const auto entry = table->second.find(TRCID);
    return entry == table->second.end() ? nullptr : &entry->second;
}

// Gives an empty list for a phase with no table. Otherwise it lists each TRCID of the phase in the
// order the table iterates, not the order rows were added.
QStringList CheckCatalogue::TRCIDs(ReviewPhase phase) const
{
    QStringList result;
    const auto table = m_tables.find(phase);
    if (table != m_tables.end()) {
        for (const auto& [TRCID, entry] : table->second)
            result.append(TRCID);
    }
    return result;
}

} // namespace wexo::review
