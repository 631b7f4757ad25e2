#pragma once

namespace wexo::review {

class ReviewEngine;

// The SUPP-phase checks that compare the general fund's revenue-limit
// revenue in the ledger with the revenue-limit form. Each passes when its
// difference lies within 100.00 either way and otherwise reports one
// exception graded against the general fund's expenditures; each throws
// RuntimeError when it cannot go on.

// Revenue-limit sources against the local revenues and the basic aid
// entitlement, for a basic aid district only.
void TRC_BasicAidCalc(ReviewEngine& engine);
// Revenue-limit sources against the local revenues and net state aid.
void TRC_RL_CALC(ReviewEngine& engine);
// The county-office variant: total property taxes, receipts from the county
// board of supervisors and net state aid; not for a basic aid entitlement.
void TRC_RL_CALC_C(ReviewEngine& engine);
// Object 8011 against net state aid.
void TRC_RLStateAidNetStateAid(ReviewEngine& engine);
// Objects 8020-8089 against the local revenues.
void TRC_RLLocalRevenues(ReviewEngine& engine);

} // namespace wexo::review
