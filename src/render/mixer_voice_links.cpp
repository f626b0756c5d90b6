// Links between mixer voices and note bodies (see mixer_voice_links.h).
#include "render/mixer_voice_links.h"

#include "document/note_data.h"

// Interim: there are no mixer voices yet; only the body's link is cleared, without the lock.
void NoteMixerLinkRelease(DLNoteData* body) {
    if (body == nullptr) return;
    body->mixerLink = nullptr;
}
