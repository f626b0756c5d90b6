// Notices to the live Fep and FepCut script objects. No interpreter runs yet, so there are no live
// objects to tell. See script_api/fep_object_notices.h.
#include "script_api/fep_object_notices.h"

void ScriptInvalidateFepObject(uint32_t) {}

void ScriptRemoveFepObject(int32_t, int32_t) {}

void ScriptRegisterFep(int32_t, int32_t) {}

void ScriptRefreshFeplistObjects() {}
