#pragma once

namespace wexo::review {

class ReviewEngine;

// Checks of the GL phase: transfer and contribution objects must net to zero
// inside a fund. The database nets each fund and selects the funds outside
// 10.00 of zero; for every such fund the check lists the accounts that make
// up the sum, followed by the fund's net. Each reads the data set under
// review from the engine, reports through its TRCManager and throws
// RuntimeError when it cannot go on.

// Object 8998 by fund (funds 01, 03 and 06 pooled as "01").
void TRC_Cat_Transfer(ReviewEngine& engine);
// Object 8980 by fund (pooled as above).
void TRC_Contrib_Unrest_Rev(ReviewEngine& engine);
// Object 8990 by fund (pooled as above).
void TRC_Contrib_Restr_Rev(ReviewEngine& engine);
// Objects 8980 to 8999 of funds 01, 03 and 06 netted together; the listing
// covers all three funds.
void TRC3c_Unrestricted_Restricted_Revenues_01_8980_8999(ReviewEngine& engine);

} // namespace wexo::review
