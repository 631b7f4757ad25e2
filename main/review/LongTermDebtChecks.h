#pragma once

namespace wexo::review {

class ReviewEngine;

// SUPP-phase checks of the long-term debt forms. Each reports one result
// without a key through the engine's TRCManager and throws RuntimeError when
// it cannot go on.

// A saved Form DEBT shows activity for every kind of debt that exists: a
// positive ending balance exactly equal to its beginning balance is listed.
void TRC_GLTD_ACTIVITY(ReviewEngine& engine);
// Fund 51 ledger amounts loaded for the data set (its fund 51 stamp) require
// the analysis of bonded indebtedness (Form 51A); else one exception lists
// the fund 51 rows.
void TRC_FUND51_IMPORT(ReviewEngine& engine);

} // namespace wexo::review
