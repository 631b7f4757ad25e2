#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks of the indirect cost rate worksheet. Each throws
// RuntimeError when it cannot go on.

// Lists the general fund's data-processing costs of undistributed goal 0000
// when the worksheet holds no data to redistribute them.
void REDISTRIBUTEDPS(ReviewEngine& engine);
// The redistributed data-processing costs must not exceed those of the
// ledger's undistributed goals 0000 and 9000.
void TRC_ExceedDPS(ReviewEngine& engine);
// The classroom-unit share of central administration lies above zero and at
// most 25%.
void TRC_ClassroomUnits(ReviewEngine& engine);
// The indirect cost percentage lies above zero and at most 10%.
void TRC_IndirectCostRate(ReviewEngine& engine);

} // namespace wexo::review
