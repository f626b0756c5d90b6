// Moving notes onto a scale (see scale_change.h). Main thread.
#include "document/timing/scale_change.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/selection/range_edit_hooks.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "platform/required_hook.h"

namespace {

// Empty until SetScaleChangeHooks is called; key detection and the start and end of the edit go
// through it.
ScaleChangeHooks installed = {};

// The key is looked for in the track's first two minutes.
constexpr float kKeyWindowSeconds = 120.0f;
// Notes this many indexes or more before a note are not weighed against it.
constexpr uint32_t kClashLookBack = 256;

// The tones must be in ascending order, because ScaleNearestTones stops at the first one not below
// the pitch class. They count from the key, except for type 0, whose tones are absolute pitch
// classes.
struct ScaleType {
    uint32_t type;
    std::vector<int32_t> tones;
};
const ScaleType kScaleTypes[] = {
    {0, {1, 3, 6, 8, 10}},       {1, {0, 2, 4, 5, 7, 9, 11}}, {2, {0, 2, 3, 5, 7, 8, 11}},
    {3, {0, 3, 6, 7, 10}},       {5, {0, 1, 4, 5, 7, 8, 11}}, {8, {0, 2, 4, 6, 8, 10}},
    {16, {1, 3, 5, 7, 8, 10}},   {19, {1, 3, 5, 6, 8, 10}},
};
// The pitch classes of the key's own scale that types 1 and 2 move.
const std::vector<int32_t> kMajorMembers = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int32_t> kMinorMembers = {0, 2, 3, 5, 7, 8, 9, 10, 11};

// Null for a type that is not in the table; ScaleNearestTones then leaves the note where it is.
const std::vector<int32_t>* TonesOf(uint32_t type) {
    for (const ScaleType& scale : kScaleTypes) {
        if (scale.type == type) return &scale.tones;
    }
    return nullptr;
}

bool Holds(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The quarter-tone shades of type 5 by relative pitch class.
float TypeFiveOffset(int32_t relative) {
    if (relative == 1 || relative == 11) return -0.5f;
    if (relative == 10) return 0.5f;
    return 0.0f;
}

// A semitone, a whole tone or a tritone. Intervals are not folded into one octave, so 13 semitones
// do not clash.
bool IsClash(int32_t interval) { return interval == 1 || interval == 2 || interval == 6; }

int32_t RoundedPitchOf(const DLNote& note) { return static_cast<int32_t>(note.part.pitch + 0.5f); }

bool BeginEdit(const char* key) {
    return RequiredHook(installed.beginTrackEdit, "ScaleChangeHooks.beginTrackEdit")(key);
}

void EndEdit() { RequiredHook(installed.endTrackEdit, "ScaleChangeHooks.endTrackEdit")(); }

// What the command knows of one note between its passes.
struct Candidate {
    bool eligible = false;  // visible and pitched
    int32_t pitch = 0;      // rounded MIDI number
    int32_t relative = 0;   // pitch class relative to the key
    // Signed semitone steps to the closer tone and to the tone on the other side. Both are 0 when
    // the note should stay; otherwise one is up and the other down.
    int32_t nearest = 0;
    int32_t other = 0;
    bool handled = false;   // pass 2 has moved it: its pending offset counts as 0
};

// The move of note i: the nearer tone, or the other when the nearer clashes over most of the note with
// the notes sounding with it and the other clashes less.
int32_t ChooseMove(const DLNoteList& list, std::vector<Candidate>& notes, uint32_t i) {
    const Candidate& c = notes[i];
    // Equal only when both are 0, so the note has nowhere to go.
    if (c.nearest == c.other) return 0;
    const DLNote& note = list.notes[i];
    float nearClash = 0.0f;
    float otherClash = 0.0f;
    for (uint32_t j = i > kClashLookBack ? i - kClashLookBack : 0; j < list.count; ++j) {
        if (j == i || !notes[j].eligible) continue;
        const DLNote& with = list.notes[j];
        // Relies on the list being ordered by placementStart: once a note starts at or after this
        // one's end, so do all later ones.
        if (with.placementStart >= note.placementEnd) break;
        if (!(with.placementEnd > note.placementStart)) continue;
        const float overlap = std::max(0.0f, std::min(note.placementEnd, with.placementEnd) -
                                                 std::max(note.placementStart, with.placementStart));
        const int32_t pending = notes[j].handled ? 0 : notes[j].nearest;
        const int32_t sounding = notes[j].pitch + pending;
        // Overlaps add up over all clashing notes, so in a chord the sum can exceed the note's own
        // length.
        if (IsClash(std::abs(c.pitch + c.nearest - sounding))) nearClash += overlap;
        if (IsClash(std::abs(c.pitch + c.other - sounding))) otherClash += overlap;
    }
    const float length = note.placementEnd - note.placementStart;
    // Short notes need a larger clashing share before they give up the nearer tone. A length of
    // 0.5 needs 0.8 of it, so 0.4 of clash; from 0.63 up the share stays 0.67, and at 0.35 or
    // below it is 0.95. With equal clashes the nearer tone wins.
    const float share = std::min(0.95f, std::max(0.67f, 1.3f - length));
    return otherClash < nearClash && nearClash >= length * share ? c.other : c.nearest;
}

}  // namespace

// Hands back the earlier hooks so that a caller can put them back.
ScaleChangeHooks SetScaleChangeHooks(ScaleChangeHooks hooks) {
    const ScaleChangeHooks previous = installed;
    installed = hooks;
    return previous;
}

void ScaleNearestTones(uint32_t type, uint32_t major, uint32_t pitchClass, int32_t* nearest, int32_t* other) {
    *nearest = 0;
    *other = 0;
    const std::vector<int32_t>* tones = TonesOf(type);
    const int32_t pc = static_cast<int32_t>(pitchClass);
    if (tones == nullptr) return;
    // Types 1 and 2 turn one key form into another, so notes foreign to the key stay put. For type
    // 1 in a minor key, class 3 is a member and moves to 4.
    if ((type == 1 || type == 2) && !Holds(major != 0 ? kMajorMembers : kMinorMembers, pc)) return;
    int32_t up = 0;
    int32_t down = 0;
    size_t k = 0;
    while (k < tones->size() && (*tones)[k] < pc) ++k;
    if (k < tones->size() && (*tones)[k] == pc) return;
    if (k < tones->size()) {
        up = (*tones)[k] - pc;
        // Below the first tone, the last one is taken an octave down: type 0 with class 0 gives up
        // 1 and down 10 - 12 = -2.
        down = (k == 0 ? tones->back() - 12 : (*tones)[k - 1]) - pc;
    } else {
        down = tones->back() - pc;
        // Above the last tone, the first one is taken an octave up: type 0 with class 11 gives
        // down -1 and up 1 + 12 - 11 = 2.
        up = tones->front() + 12 - pc;
    }
    // A tie goes upwards.
    const bool upNearer = std::abs(up) <= std::abs(down);
    *nearest = upNearer ? up : down;
    *other = upNearer ? down : up;
}

int32_t EstimateKeyInRange(uint32_t* major, float start, float end) {
    *major = 1;
    // Without a current track the answer is C major: major is already 1 and the key 0.
    if (DLTrackRecord(-1) == nullptr) return 0;
    const float from = std::max(0.0f, start);
    // The window counts from the clamped start: -5 to 300 becomes 0 to 120.
    const float to = std::min(end, from + kKeyWindowSeconds);
    uint16_t masks[2] = {};
    uint8_t tonic = 0;
    uint8_t isMajor = 1;
    RequiredHook(installed.detectKey, "ScaleChangeHooks.detectKey")(masks, DLCurrentTrack, &tonic, &isMajor, from, to);
    *major = isMajor;
    // Read as signed, so a byte of 255 becomes -1; the caller's modulo copes with a negative key.
    return static_cast<int8_t>(tonic);
}

void ChangeScaleOfNotes(uint32_t type) {
    // A refused edit returns here without EndEdit, which belongs only to an edit that began.
    if (DLTrackRecord(-1) == nullptr || !BeginEdit("MGS_changingscale")) return;
    const int32_t track = DLCurrentTrack;
    uint32_t major = 1;
    const int32_t key = EstimateKeyInRange(&major, 0.0f, static_cast<float>(DLTrackDuration(-1)));

    const DLNoteList& list = DLTracks[track].noteLists[0];
    // Entry i describes list.notes[i] in both passes, so transposing a note must not add, drop or
    // reorder notes.
    std::vector<Candidate> notes(list.count);
    // This pass must finish for all notes before any is moved, because ChooseMove also looks at
    // the planned steps of later notes.
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        Candidate& c = notes[i];
        c.eligible = DLNoteIsVisible(&note, track, false, false) && !DLNoteIsPercussion(&note);
        if (!c.eligible) continue;
        c.pitch = RoundedPitchOf(note);
        const int32_t pc = ((c.pitch % 12) + 12) % 12;
        // The doubled modulo keeps the class in 0..11 when the difference is negative: pitch 64 in
        // key 9 gives 4 - 9 = -5, so 7.
        c.relative = type == 0 ? pc : ((pc - key) % 12 + 12) % 12;
        ScaleNearestTones(type, major, static_cast<uint32_t>(c.relative), &c.nearest, &c.other);
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        if (!notes[i].eligible) continue;
        float move = static_cast<float>(ChooseMove(list, notes, i));
        // The shade depends on the class before the move and applies even when the step is 0:
        // class 1 is a tone of type 5, so it only drops by 0.5.
        if (type == 5) move += TypeFiveOffset(notes[i].relative);
        // Notes that stay are not passed to the edit at all.
        if (move != 0.0f) RangeEditTransposeNote(track, i, move);
        TrackCommandSetProgress(static_cast<int32_t>(100u * (i + 1) / list.count));
        notes[i].handled = true;
    }
    EndEdit();
}
