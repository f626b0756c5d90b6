// Links between mixer voices and the note bodies they play (DLNoteData::mixerLink). Relies on
// document/notes/note_data.h. Links are guarded by the render-cache lock.
#pragma once

struct DLNoteData;

// The mixer's record of the voices that play one body; opaque outside the mixer.
struct MixerVoiceLink;

// Clears every mixer voice entry that refers to the body, and the body's link. Null is allowed.
void NoteMixerLinkRelease(DLNoteData* body);
