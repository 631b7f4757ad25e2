#pragma once

namespace wexo::review {

class ReviewEngine;

// The SUPP-phase checks that supplemental data the review depends on has
// been entered for the data set under review. Each reads the data set from
// the engine's state, reports one result through the engine's TRCManager
// and throws RuntimeError when it cannot go on.

// The budget adoption cycle ("CA.ADOPTION.CYCLE") is "S" or "D".
void TRC_BudgetAdoptionProvided(ReviewEngine& engine);

// Ledger amounts of a group beyond 100.00 either way require the form that
// explains them; without it, one exception lists every ledger row of the
// group.
void TRC_SpecialEducationProvided(ReviewEngine& engine);
void TRC_GenLongTermDebtProvided(ReviewEngine& engine);
void TRC_ROPAmounts(ReviewEngine& engine);
void TRC_JUVAmounts(ReviewEngine& engine);

} // namespace wexo::review
