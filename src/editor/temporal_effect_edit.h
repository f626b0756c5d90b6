// Editing of a temporal effect's envelope in the editing view: ending it when the selection it works
// on goes away. Main thread.
#pragma once

// Ends temporal-effect editing; forgetAnchor also drops the anchor point of the edit.
// Interim: temporal-effect editing is not built yet, so there is nothing to end.
void EndTemporalEffectEdit(bool forgetAnchor);
