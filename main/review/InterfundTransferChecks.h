#pragma once

namespace wexo::review {

class ReviewEngine;

// The ledger checks that an interfund transfer object nets to zero (within
// 10.00) over all funds of the data set under review. The net over all
// funds decides; only a net out of balance lists the funds that hold the
// object.

// Direct costs (5750) and revenue-limit transfers (8091): the funds and the
// net are one exception.
void TRC2A_SUM_DirectCosts_For_InterfundServices(ReviewEngine& engine);
void TRC2F_SumtoZero_RevLimitTnsfr(ReviewEngine& engine);

// Indirect costs (7350) and direct support costs (7380): each fund is an
// exception of its own, funds 01, 03 and 06 together as "01", and the net
// one more.
void TRC2B_Sum_DirectSupport_InderectCosts(ReviewEngine& engine);
void TRC_INTERFD_DIR_SUPP(ReviewEngine& engine);

} // namespace wexo::review
