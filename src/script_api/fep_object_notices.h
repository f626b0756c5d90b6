// Notices to the live script objects that stand for Feps and FepCuts (the Feplist object, Fep objects
// and their FepcutGroups): the FepList calls these when a document is added, unloaded, removed or the
// list is read again, so that scripts never reach a document that is gone. Main thread; the full
// versions take the interpreter lock and do nothing while no interpreter runs.
#pragma once

#include <cstdint>

// The script object of the Fep or FepCut with the id gets the "none" track (its document is unloaded).
// Interim: no live script objects exist yet.
void ScriptInvalidateFepObject(uint32_t id);
// Invalidates the script object of the entry's Fep (cut -1) or FepCut and removes it from the live
// Feplist object or from its Fep object's FepcutGroup (the document is gone).
// Interim: no live script objects exist yet.
void ScriptRemoveFepObject(int32_t entryIndex, int32_t cut);
// Tells the script objects about a new Fep (cut -1) or FepCut.
// Interim: no live script objects exist yet.
void ScriptRegisterFep(int32_t entryIndex, int32_t cut);
// Updates the live Feplist objects after the FepList file was read again.
// Interim: no live script objects exist yet.
void ScriptRefreshFeplistObjects();
