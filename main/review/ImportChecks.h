#pragma once

#include <QString>

namespace wexo::review {

class ReviewEngine;

// The checks of the IMPORT phase. Each reads the data set under review from
// the engine's state, reports every result through the engine's TRCManager
// and throws RuntimeError when it cannot go on.

// Every code of one segment of the ledger is a valid code of the LEA type in
// the fiscal year under review.
void TRC1A_ValidCode(ReviewEngine& engine, const QString& CodeColumn, const QString& ValidationType,
                     const QString& ElementName);
// Every pair of codes of two segments is a valid combination; one result per
// invalid pair, listing the accounts that carry it.
void TRC1B_ValidCombination(ReviewEngine& engine, const QString& CodeColumn1,
                            const QString& CodeColumn2, const QString& ValidationType,
                            const QString& ElementName1, const QString& ElementName2);

// The fund balance equations by fund and resource, within 10.00 of zero.
void TRC1C_Calculation_By_Fund_Resource(ReviewEngine& engine);
void TRC1E_Assets_minus_Liabilities(ReviewEngine& engine);
void TRC1F_FixedAssets_minus_Investment_AcctGrp9(ReviewEngine& engine);
void TRC1H_OtherDebits_minus_LongTermLiabilities(ReviewEngine& engine);

// The prior year's ending fund balance (979Z) against the beginning fund
// balance (9791) under review, fund by fund: every fund but 09, and fund 09.
void TRC1D_PYEndingFund_CYBeginningFund_OB9791(ReviewEngine& engine);
void TRC_CH_PYEFB_CYBFB(ReviewEngine& engine);

// The prior year's ending capital assets (fund 96) and long-term debt (fund
// 97) against the beginning balances of the ASSET and DEBT forms, by object.
void TRC1G_PYEndingFixedAssets_CYBeginFixedAssets_By_Object(ReviewEngine& engine);
void TRC1I_PYEndingLongTermDebt_CYBeginLongTermDebt_By_Object(ReviewEngine& engine);

} // namespace wexo::review
