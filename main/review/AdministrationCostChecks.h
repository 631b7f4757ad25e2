#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks of the general fund's administration costs that feed
// Part III of the indirect cost rate worksheet. Each throws RuntimeError
// when it cannot go on.

// Other general administration is not zero: districts and joint powers
// agencies, and county offices (which count goal 9000 and the indirect-cost
// transfers too).
void TRC_OtherGenAdminDJPA(ReviewEngine& engine);
void TRC_OtherGenAdminCOE(ReviewEngine& engine);
// Board and superintendent costs are not zero.
void TRC_BoardAndSuperintendent(ReviewEngine& engine);
// Board and superintendent costs reach 5% of other general administration;
// otherwise one exception lists both groups' rows and the ratio.
void TRC_BoardCostsRatio(ReviewEngine& engine);
void TRC_BoardCostsRatioCOE(ReviewEngine& engine);

} // namespace wexo::review
