// Notices to the live script objects that stand for Feps and FepCuts (the application's Feplist, its
// FepGroups, Fep objects and their FepcutGroups): the FepList calls these when the list is replaced, a
// Fep or FepCut is added or removed, or a document is unloaded, so that scripts never reach a document
// that is gone and running loops neither repeat nor skip a Fep. Main thread; each takes the
// interpreter lock, does nothing while no interpreter runs and never raises.
#pragma once

#include <cstdint>

// The FepList is about to be replaced (read from a file, or cleared for a new FepList): every live Fep
// object is invalidated and the application's cached Feplist made stale (with its FepGroups).
void ScriptRefreshFeplistObjects();
// A Fep was inserted at entryIndex (cut -1), or FepCut cut was added to the entry: running loops over
// the Feps, or over the entry's FepCuts, move on with the list.
void ScriptRegisterFep(int32_t entryIndex, int32_t cut);
// The Fep at entryIndex (cut -1), or its FepCut cut, is being removed: its live Fep object is
// invalidated and running loops over the Feps, or over the entry's FepCuts, move back with the list.
void ScriptUnregisterFep(int32_t entryIndex, int32_t cut);
// The document of the Fep or FepCut with the id was unloaded: its live Fep object forgets the track
// and finds (or loads) the document again on its next use.
void ScriptFepUnloaded(uint32_t fepId);
