// Note names and staff steps (see note_names.h). Main thread.
#include "document/notes/note_names.h"

#include "document/harmonics/frequency_pitch.h"
#include "platform/wide_format.h"

// Turns note numbers and frequencies into written names and staff steps, using one twelve-entry
// table indexed by semitone. A frequency first becomes a note number, then takes the same path as
// a note. The functions take the transposition as an argument and do not read this global.
int32_t DisplayTransposition = 0;

// The advances add up to 7, matching the 7 steps StaffStepOfNote counts per octave.
const NoteNameEntry NoteNameTable[12] = {
    {u'C', 0, 0}, {u'C', 1, 1}, {u'D', 1, 0}, {u'E', 0, -1}, {u'E', 1, 0}, {u'F', 0, 0},
    {u'F', 1, 1}, {u'G', 0, 0}, {u'G', 1, 1}, {u'A', 1, 0},  {u'B', 0, -1}, {u'B', 1, 0},
};

namespace {

constexpr float kReference = 440.0f;

}  // namespace

void PitchToNoteName(int32_t note, int32_t transposition, char16_t* buffer, bool withOctave,
                     const NoteNameEntry* nameTable) {
    if (buffer == nullptr) return;
    buffer[0] = 0;
    const int32_t shown = note + transposition;
    // A negative remainder would index before the table; the buffer already holds an empty string
    // here.
    if (shown < 0 || nameTable == nullptr) return;
    const NoteNameEntry& entry = nameTable[shown % 12];
    char16_t name[3] = {entry.letter, 0, 0};
    if (entry.accidental > 0) name[1] = u'#';
    if (entry.accidental < 0) name[1] = u'b';
    if (withOctave) {
        fb_swprintf(buffer, kNoteNameCapacity, u"%s%d", name, shown / 12 - 1);
    } else {
        fb_swprintf(buffer, kNoteNameCapacity, u"%s", name);
    }
}

uint8_t StaffStepOfNote(uint8_t note, int32_t transposition, int8_t* accidental) {
    // Adding 24 below then keeps the table index from going negative.
    if (transposition < -24) transposition = -24;
    const uint32_t n = note;
    uint32_t step = (n / 12) * 7;
    // Note 61 with transposition 2: 5 * 7 = 35, plus the advance of D (1) gives step 36, and the
    // accidental is that of Eb, -1.
    for (uint32_t j = 0; j < n % 12; ++j) step += NoteNameTable[(transposition + 24 + j) % 12].advance;
    if (accidental != nullptr) *accidental = NoteNameTable[(transposition + 24 + n % 12) % 12].accidental;
    return static_cast<uint8_t>(step);
}

uint8_t FreqToStaffStep(int32_t transposition, float frequency, uint8_t* step, int8_t* accidental, float* fraction) {
    const uint8_t note = FreqToMidiNote(frequency, kReference);
    const uint8_t s = StaffStepOfNote(note, transposition, accidental);
    if (step != nullptr) *step = s;
    if (fraction != nullptr) {
        const float exact = frequency > 0.0f ? FreqToPitch(frequency, kReference) : 0.0f;
        *fraction = frequency > 0.0f ? exact - static_cast<float>(note) : 0.0f;
    }
    return note;
}
