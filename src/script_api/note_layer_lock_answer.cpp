// The locked-layer answer (see note_layer_lock_answer.h). Relies on the track's layers
// (document/tracks/layer_operations.h) and the note's body. Main thread.
#include "script_api/note_layer_lock_answer.h"

#include "document/notes/note_data.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/tracks/layer_operations.h"

namespace {

// The layer id that stands for layer 0 in a body's layer block.
constexpr uint16_t kLayerZeroMark = 65535;

bool NoteOnLockedLayer(const DLNote* note, int32_t track, int32_t /*flag*/) {
    uint16_t layer = note->part.body != nullptr ? note->part.body->layerBlock[0].layerId : 0;
    if (layer == kLayerZeroMark) layer = 0;
    return DLLayerIsUnselected(layer, track);
}

}  // namespace

void ScriptInstallLayerLockAnswer() { SetNoteLayerLockHook(NoteOnLockedLayer); }
