// The document that was current before the last switch, remembered so the user can switch back.
// Reset to none whenever the FepList is emptied. Main thread.
#pragma once

#include <cstdint>

// FepList index that was current before the last switch; -1 none.
extern int32_t PreviousFep;
// Cut number the previous entry showed (0 = the Fep itself); -1 none.
extern int32_t PreviousFepCut;

// Whether PreviousFep names an entry of the FepList (the View menu's switch item).
bool HasPreviousFep();
