#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks that compare general-fund ledger amounts with the
// special-education and revenue-limit forms: revenue-limit transfers of
// special education, of juvenile court, county community school and homeless
// programmes and of the pregnant-minor programme, and the federal and state
// special-education revenues. Each allows 100.00 either way, grades its
// exceptions against the general fund's expenditures and throws
// RuntimeError when it cannot go on.

// Resource 6500, object 8091 against the SE's revenue-limit funds transfer.
void TRC_SpecialEdADATsfAgreeRevLimitFundsTsf(ReviewEngine& engine);
// The same ledger amount against the SE's transfer and the RL's day-class
// transfer: both must agree; otherwise both comparisons are listed.
void TRC_SpecEdADARevLmtTsfSpEdDayClasses(ReviewEngine& engine);
// Resources 2400-2420, object 8091 against RL lines 1, 28 and 2.
void TRC_JuvCrtSchoolsCalc(ReviewEngine& engine);
// Resource 2500, object 8091 against the RL's pregnant-minor transfer.
void TRC_PregnantMinorRvCalc(ReviewEngine& engine);
// Resource 3310, object 8181 against the SE's PL 94-142 contributions.
void TRC_SpecialEdPerUDC_PL94(ReviewEngine& engine);
// The state special-education revenues against the SE's net state aid under
// three conditions: any one agreeing or explained passes; otherwise each is
// reported as a check of its own.
void TRC_SpEdRevSEAgree(ReviewEngine& engine);

} // namespace wexo::review
