// Editing of a temporal effect's envelope in the editing view: ending it when the selection it works
// on goes away. Main thread.
#pragma once

#include <cstdint>

// Ends temporal-effect editing; forgetAnchor also drops the anchor point of the edit.
// Interim: temporal-effect editing is not built yet; the call is only counted.
void EndTemporalEffectEdit(bool forgetAnchor);

// Calls of EndTemporalEffectEdit so far.
extern uint32_t TemporalEffectEditEndCount;
