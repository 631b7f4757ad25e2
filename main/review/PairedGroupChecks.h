#pragma once

namespace wexo::review {

class ReviewEngine;

// The ledger checks of two groups of amounts that must agree over all funds
// within 10.00. When they do not, each check lists the amounts behind both
// groups and closes the listing with their totals; every row of a check
// shares one result key, so the data set keeps one result per check.

// Interfund transfers in (8910-8929) against transfers out (7610-7629).
void TRC2C_Equal_InterfundTransIn_InterfundTransOut(ReviewEngine& engine);
// Due from other funds (9310) against due to other funds (9610).
void TRC2D_Equal_DueFrom_DueTo(ReviewEngine& engine);
// The general fund's PERS reduction transfer (8092) against the PERS
// reduction expenditures (3800-3802) of funds 01 to 95.
void TRC2E_Equal_PersReductionTnsfr_PersReductionOther(ReviewEngine& engine);

} // namespace wexo::review
