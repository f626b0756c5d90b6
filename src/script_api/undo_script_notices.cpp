// Notices from the undo store to the scripting side (see undo_script_notices.h). The restore notice's
// work is the Fep object's registry rebuild (script_api/fep_object_registries.h). Main thread.
#include "script_api/undo_script_notices.h"

#include "document/script_note_edits.h"

bool ScriptNoteEditOpen() { return NoteMultiEdit.body != nullptr; }
