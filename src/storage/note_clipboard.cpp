// The note clipboard (see note_clipboard.h). Main thread.
#include "storage/note_clipboard.h"

uint32_t NoteClipboardKind = 0;

uint32_t PasteNotesCommand(uint32_t matchTempo, uint32_t quiet, float start, float length, float insertLength) {
    (void)matchTempo;
    (void)quiet;
    (void)start;
    (void)length;
    (void)insertLength;
    return 0;
}
