#pragma once

namespace wexo::review {

class ReviewEngine;

// The GL-phase checks that an interfund transfer object nets to zero within
// each function: for every function, the object's amounts over all funds of
// the data set under review lie within 10.00 of zero. A function outside
// that band is listed row by row (function, fund, amount) and closed by its
// net line.

// Transfers of direct support costs (7380).
void TRC_INTERFD_DIR_SUPP_FN(ReviewEngine& engine);
// Transfers of indirect costs (7350).
void TRC_INTERFD_INDIRECT_FN(ReviewEngine& engine);

} // namespace wexo::review
