// Links between mixer voices and note bodies (see mixer_voice_links.h).
#include "render/mixer_voice_links.h"

#include "document/notes/note_data.h"

// The mixer keeps no voice entries that refer to bodies, so only the body's own link is cleared; no
// lock is needed for that.
void NoteMixerLinkRelease(DLNoteData* body) {
    if (body == nullptr) return;
    body->mixerLink = nullptr;
}
