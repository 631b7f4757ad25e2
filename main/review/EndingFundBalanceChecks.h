#pragma once

namespace wexo::review {

class ReviewEngine;

// The ledger checks of the ending fund balance. Each reads the data set under
// review from the engine's state, reports every result through the engine's
// TRCManager and throws RuntimeError when it cannot go on.

// The components of the ending fund balance (9710-9790) agree with assets
// minus liabilities within 10.00, by fund and resource.
void TRC4A_Equal_EndingFundBalance_FundEquity(ReviewEngine& engine);
// Where designated balances (9740-9780) exist, the undesignated balance
// (9790) of the same fund and resource is not below -10.00.
void TRC4B_Designated_Undesignated_Amount(ReviewEngine& engine);
// Every fund and resource whose ending balance is below -10.00, with the
// total of those balances per fund.
void TRC4C_Funds_With_Negative_Ending_Balance(ReviewEngine& engine);
// The long-term liabilities (9660-9669) of account group 97 are not below
// -10.00, by object.
void TRC4D_Fund97_LongTermLiabilities_Positive(ReviewEngine& engine);

} // namespace wexo::review
