// Update Source: the edited Fep rendered back over the file it came from, so that the workstation
// that handed it over (or any other program) plays the edited audio. A Fep of no workstation keeps a
// backup "%s%s%s [Original]%s" of its first unedited source; a Traktor Fep gets a stem file
// "%s%s%s.stem.mp4" beside its source in place of the source. Nothing is renamed or replaced before
// the render has succeeded: the audio is rendered into a temporary file beside the source, then the
// backup is made and the render moved over the source. Relies on the exporters (MP3, FLAC, Ogg
// Vorbis, stems), the Traktor progress file, the workstation checks, the FepList entry
// (app/exports/hand_over_entry.h), the transport, the Yes/No question and, through
// media/media_export_hooks.h, the wave render. Main thread.
#pragma once

#include <cstdint>

// Updates the source of the entry (a FepList index) from its loaded track. 1 when updated; 0 when the
// entry is missing, has no source or is not loaded, its workstation no longer runs (with a message),
// the user says No, the source's extension is none of ".wav", ".mp3", ".flac", ".ogg" and ".oga"
// (ignoring case; nothing is touched), or the render, the backup or the replacement fails (the source
// and the backup stay as they were, with a message for the backup and the replacement).
int32_t FepUpdateSourceFile(int32_t fep);
