#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks that compare ledger amounts or form amounts with the
// revenue-limit, special-education and attendance forms: tax relief, the
// PERS reduction and the K-12 ADA. Each throws RuntimeError when it cannot go
// on.

// Objects 8021-8089 (and with 8097) against the county education property
// taxes, the property taxes other than special education and the receipts
// from the county board of supervisors. Reports "SE-RL-TAX-RELIEF-1" and
// "SE-RL-TAX-RELIEF-2" for its one catalogue row.
void TRC_TaxReliefCalc(ReviewEngine& engine);
// The K-12 ADA of the attendance form against the ADA of the revenue-limit
// form, within 2.
void TRC_K12_ADA_Agree_With_RL(ReviewEngine& engine);
// Object 8092 against the PERS reduction of the revenue-limit form; not for
// a basic aid district.
void TRC_PERSReduction8092_PERSReductionRL33(ReviewEngine& engine);
// The county-office variant, always compared.
void TRC_PERSReduction8092_PERSReductionRL33COE(ReviewEngine& engine);

} // namespace wexo::review
