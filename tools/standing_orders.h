// The orders the battle runner gives the teams of a side it plays.
#pragma once

#include "core/types.h"

// Each team of the side not yet ordered moves at normal pace to the nearest victory
// location its side does not hold (ties: the lower index), or defends where it stands
// when there is none; as command records (Cmd_Issue). Once per pass.
void Runner_IssueStandingOrders(u8 side);
// A new battle: no team has its orders yet.
void Runner_ResetStandingOrders();
