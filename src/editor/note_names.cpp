// Note names (see note_names.h). Main thread.
#include "editor/note_names.h"

#include "platform/wide_format.h"

int32_t DisplayTransposition = 0;

const char16_t* const NoteNameTable[12] = {u"C", u"C#", u"D", u"Eb", u"E", u"F",
                                           u"F#", u"G", u"G#", u"A", u"Bb", u"B"};

void PitchToNoteName(int32_t note, int32_t transposition, char16_t* buffer, bool withOctave,
                     const char16_t* const* nameTable) {
    if (buffer == nullptr) return;
    // Emptying the buffer before the remaining checks means a negative note or a missing table
    // leaves an empty string, not old text.
    buffer[0] = 0;
    const int32_t shown = note + transposition;
    if (shown < 0 || nameTable == nullptr) return;
    const char16_t* name = nameTable[shown % 12];
    if (withOctave) {
        // Octave numbers change at C: 59 gives index 11 and 59 / 12 - 1 = 3, so "B3", while 60
        // gives "C4".
        fb_swprintf(buffer, kNoteNameCapacity, u"%s%d", name, shown / 12 - 1);
    } else {
        fb_swprintf(buffer, kNoteNameCapacity, u"%s", name);
    }
}
