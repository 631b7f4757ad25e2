#pragma once

namespace wexo::review {

class ReviewEngine;

// The GL-phase checks that an intrafund transfer object nets to zero inside
// each fund: the object's amounts of one fund (or of one fund and function)
// lie within 10.00 of zero. Funds 01, 03 and 06 are one general fund,
// reported as fund "01". Fatal, except in the interim periods, where they
// warn.

// Transfers of direct costs (5710), by fund.
void TRC3a_transfer_of_services_5710(ReviewEngine& engine);
// Transfers of indirect costs (7310), by fund.
void TRC3b_DirectSupport_IndirectCosts_7310(ReviewEngine& engine);
// Transfers of direct support costs (7370), by fund.
void TRC_INTRAFD_DIR_SUPP(ReviewEngine& engine);
// Transfers of indirect costs (7310), by fund and function.
void TRC_INTRAFD_INDIRECT_FN(ReviewEngine& engine);
// Transfers of direct support costs (7370), by fund and function.
void TRC_INTRAFD_DIR_SUPP_FN(ReviewEngine& engine);

} // namespace wexo::review
