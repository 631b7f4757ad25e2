#pragma once

namespace wexo::review {

class ReviewEngine;

// Checks that a piece of supplemental data of the data set under review is
// there: a form opened and saved (its date-time stamp), a certification, a
// contact or a total; and one that the indirect cost rate is not negative.
// Each reports one result, without a key, through the engine's TRCManager
// and throws RuntimeError when it cannot go on.

// EXPORT phase.
void TRC_Fund01Provided(ReviewEngine& engine);
void TRC_RevenueLimitSuppProvided(ReviewEngine& engine);
void TRC_UnauditedActualCertificated(ReviewEngine& engine);
// Runs as "INTERIM-CERT-PROVIDE" in the interim periods and as
// "BUDGET-CERT-PROVIDE" in the others, whichever catalogue row called it.
void TRC_BudgetCertificated(ReviewEngine& engine);
void TRC_ADAProvided(ReviewEngine& engine);
void TRC_HealthWelfareProvided(ReviewEngine& engine);
void TRC_ICR_PROVIDE(ReviewEngine& engine);
void TRC_CASHFLOW_PROVIDE(ReviewEngine& engine);
void TRC_MYP_PROVIDE(ReviewEngine& engine);

// SUPP phase.
void TRC_ICRATE_REQST_PRVDED(ReviewEngine& engine);
void TRC_IC_Negative(ReviewEngine& engine);

} // namespace wexo::review
