// The held-note MIDI recorder (see midi_recorder.h): held entries in start order, new notes with their
// bodies and layers, and bodies grown frame by frame as their keys stay down.
#include "audio_io/midi/midi_recorder.h"

#include <algorithm>
#include <cmath>

#include "audio_io/midi/midi_live_port_cntrl.h"
#include "document/notes/body_from_summary.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_list.h"
#include "document/notes/note_phase_refresh.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "recognition/layer_changes.h"

namespace {

constexpr double kReferencePitch = 440.0;

DLNoteList* CurrentNoteList() {
    DLTrack* record = DLTrackRecord(-1);
    return record != nullptr ? &record->noteLists[0] : nullptr;
}

double CurrentTimeStep() {
    const DLTrack* record = DLTrackRecord(-1);
    return record != nullptr ? record->timeStep : 0.0;
}

DLNote* RecordedNote(const MidiRecorder::HeldEntry& entry) {
    DLNoteList* list = CurrentNoteList();
    // A held entry keeps an index, not a pointer, so the note is looked up anew at each use. An
    // entry not yet recorded, or an index outside the list, yields null.
    if (list == nullptr || !entry.recorded || entry.noteIndex < 0 ||
        static_cast<uint32_t>(entry.noteIndex) >= list->count) {
        return nullptr;
    }
    return &list->notes[entry.noteIndex];
}

// The body a recorded note starts from: one harmonic of one layer. Only the fundamental sounds, so the
// silent upper harmonics a body without template holds would only cost memory (a long file's notes
// hold many thousands of frames each).
const DLNoteData& OneHarmonicTemplate() {
    static const DLNoteData body = [] {
        DLNoteData made{};
        made.harmonicCount = 1;
        made.layerCounts[0] = 1;
        return made;
    }();
    return body;
}

// The body a drum hit starts from: a percussion body of one harmonic of one layer.
const DLNoteData& PercussionTemplate() {
    static const DLNoteData body = [] {
        DLNoteData made{};
        made.harmonicCount = 1;
        made.layerCounts[0] = 1;
        made.flags = kNoteDataPercussion;
        return made;
    }();
    return body;
}

float KeyFrequency(uint32_t key) { return static_cast<float>(DLPitchToFrequency(key, kReferencePitch)); }

void SetEnds(DLNote* note, float end) {
    note->sourceEnd = end;
    note->end = end;
    note->placementEnd = end;
    note->sortedEnd = end;
}

// Grows the note's body to its length on the current track's frames when it falls short by more than a
// millisecond: new frames carry the note's frequency and, on harmonic 0's first layer, its level; the
// note's ends become its start plus the body's frames.
void ExtendBody(DLNote* note) {
    DLNoteData* body = note->part.body;
    const double step = CurrentTimeStep();
    if (body == nullptr || !(step > 0.0)) return;
    const int32_t frames = NoteDataFrameCount(body);
    const double length = static_cast<double>(note->end) - note->start;
    // With 0.01 s frames and a body of 3 frames, a length of 0.05 s asks for 5 frames. A length of
    // 0.032 s also gets past this test but rounds to 3 frames; the body then stays as it is and
    // only the ends snap back to 0.03 s after the start.
    if (frames * step >= length - 0.001) return;
    const auto wanted = static_cast<int32_t>(std::lround(length / step));
    if (wanted > frames) {
        const int32_t oldPitchFrames = NoteDataPitchFrameCount(body);
        // A result of 0 ends the growth here and leaves the note's ends as the caller set them.
        if (NoteDataRebuildHarmonics(body, static_cast<uint32_t>(wanted), kKeepHarmonicCount, nullptr, kKeepPercussion,
                                     0.0) == 0) {
            return;
        }
        body->endFrame = body->firstFrame + wanted;
        const float frequency = note->part.frequency;
        // Counted again because the rebuild changed the length. The loops below start at the old
        // counts, so earlier frames keep the frequency and level they were given; this is how
        // bends and pressure changes stay recorded in the body.
        const int32_t pitchFrames = NoteDataPitchFrameCount(body);
        const bool pitched = !NoteDataIsPercussion(body);
        for (int32_t t = oldPitchFrames; t < pitchFrames; ++t) {
            body->pitch[t] = frequency;
            if (body->formant != nullptr) body->formant[t] = frequency;
        }
        const auto level = static_cast<uint16_t>(std::min<uint32_t>(note->part.volume, 65535));
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            DLHarmonicData* harmonic = body->harmonics[h];
            const float partial =
                pitched ? DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(h + 1), body->inharmonicity, frequency)
                        : 0.0f;
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                for (int32_t t = oldPitchFrames; t < pitchFrames; ++t) {
                    // The layers of a harmonic lie one after another, pitchFrames entries each:
                    // with 5 pitch frames, layer 1 starts at index 5.
                    harmonic->frequency[static_cast<size_t>(l) * pitchFrames + t] = partial;
                }
                if (h != 0 || l != 0) continue;
                for (int32_t t = frames; t < wanted; ++t) harmonic->amplitude[t] = level;
            }
        }
    }
    SetEnds(note, static_cast<float>(note->start + NoteDataFrameCount(body) * step));
}

// The held entry of the key that comes first in start order, or the end.
std::multimap<float, MidiRecorder::HeldEntry>::iterator FirstOfKey(std::multimap<float, MidiRecorder::HeldEntry>& held,
                                                                 uint32_t key) {
    return std::find_if(held.begin(), held.end(), [key](const auto& item) { return item.second.key == key; });
}

}  // namespace

// The exponent 33.21928 / 10 is the base-2 logarithm of 10, so halving the velocity divides the
// level by ten: 127 gives 32767 and 64 about 3363. Velocity 0 is answered first because it has no
// finite logarithm.
float MidiVelocityToLevel(uint32_t velocity) {
    if (velocity == 0) return 0.0f;
    return static_cast<float>(32767.0 * std::pow(10.0, std::log10(velocity / 127.0) * 33.21928 / 10.0));
}

MidiRecorder::MidiRecorder(MIDILivePortCntrl* owner) : owner_(owner) {}

// Only the held entries are forgotten; notes already written to the track stay there.
void MidiRecorder::Reset() {
    held_.clear();
    layerName_[0] = 0;
    percussion_ = false;
}

void MidiRecorder::SetLayerName(const char16_t* text) {
    // The name is copied as it is: a file's track name is not a format.
    uint32_t k = 0;
    // A null text leaves k at 0 and so clears the name. The bound keeps one unit free for the
    // closing zero, which cuts longer names.
    for (; text != nullptr && k + 1 < kLayerNameUnits && text[k] != 0; ++k) layerName_[k] = text[k];
    layerName_[k] = 0;
}

// A key that is still held gets no second entry: its note goes on growing with the first start and
// velocity. For a new key the entry is only queued here, and Update makes the note.
int32_t MidiRecorder::NoteOn(uint32_t key, uint32_t velocity, float time) {
    const auto held = FirstOfKey(held_, key);
    if (held != held_.end()) {
        held->second.released = false;
        held->second.end = 0.0f;
    } else {
        HeldEntry entry;
        entry.key = key;
        entry.start = time;
        entry.velocity = velocity;
        entry.percussion = percussion_;
        held_.emplace(time, entry);
    }
    return Update(time);
}

int32_t MidiRecorder::NoteOff(uint32_t key, float time) {
    const auto held = FirstOfKey(held_, key);
    if (held != held_.end()) {
        held->second.released = true;
        // The end cannot fall before the start, even when the release carries an earlier time.
        held->second.end = std::max(time, held->second.start);
    }
    return Update(time);
}

namespace {

// The time of the frame before the event's frame on the current track.
float FrameBefore(float time) {
    const double step = CurrentTimeStep();
    if (!(step > 0.0)) return time;
    // With 0.01 s frames, an event at 0.50 s lies on frame 50 and gives 0.49. The lower limit of 0
    // covers events on the first frame.
    const double frames = std::max(0.0, std::floor(time / step + 0.5) - 1.0);
    return static_cast<float>(frames * step);
}

}  // namespace

// Grows the held notes to the frame before the event at the old level, sets the new level, then
// grows them to the event, so that only the frames added last carry it.
int32_t MidiRecorder::KeyPressure(uint32_t key, uint32_t pressure, float time) {
    const int32_t result = Update(FrameBefore(time));
    const auto held = FirstOfKey(held_, key);
    if (held != held_.end()) {
        held->second.velocity = pressure;
        if (DLNote* note = RecordedNote(held->second); note != nullptr) {
            EditLockGuard lock;
            note->part.volume = static_cast<uint32_t>(MidiVelocityToLevel(pressure) + 0.5f);
        }
    }
    Update(time);
    return result;
}

int32_t MidiRecorder::PitchBend(uint32_t value, float time) {
    const int32_t result = Update(FrameBefore(time));
    // 8192 means no bend and 40 steps make one cent, so 0 gives -204.8 cents and 16383 almost
    // +204.8, about two semitones each way.
    const double factor = std::pow(2.0, (static_cast<double>(value) - 8192.0) / 40.0 / 1200.0);
    {
        // The enclosing block ends this lock before the second Update takes its own.
        EditLockGuard lock;
        for (auto& [start, entry] : held_) {
            if (DLNote* note = RecordedNote(entry); note != nullptr) {
                // The factor applies to the key's own frequency, not to the note's current one, so
                // successive bends do not add up.
                note->part.frequency = static_cast<float>(factor * KeyFrequency(entry.key));
            }
        }
    }
    Update(time);
    return result;
}

int32_t MidiRecorder::Update(float time) {
    // Comes before the check for held keys, so the track also grows to the event's time when no
    // key is down.
    if (owner_ != nullptr) owner_->ExtendTrackTo(time);
    if (held_.empty()) return -1;
    const int32_t track = DLResolveTrack(-1);
    DLNoteList* list = CurrentNoteList();
    if (track < 0 || list == nullptr) return -1;
    const HeldEntry& first = held_.begin()->second;
    // Taken before the loop, which may erase the first entry. An entry without a note yet is
    // reported by the index it is due to get, the list's present count.
    const int32_t result = first.recorded ? first.noteIndex : static_cast<int32_t>(list->count);

    EditLockGuard lock;
    for (auto it = held_.begin(); it != held_.end();) {
        HeldEntry& entry = it->second;
        // A key still down ends at the current time, a released one at its stored end, and neither
        // ends before its start.
        const float end = std::max(entry.released ? entry.end : std::max(time, entry.start), entry.start);
        if (DLNote* note = RecordedNote(entry); note != nullptr) {
            SetEnds(note, end);
            ExtendBody(note);
            if (entry.released) {
                // Pressure may have changed the level while the key was down, so on release the
                // volume is read back from the finished body.
                note->part.volume = static_cast<uint32_t>(NoteVolumeAtFrame(note, -1, -1, nullptr));
                DLNoteRefreshData(note, -1, false);
            }
        } else if (!entry.recorded && DLAddNotes(static_cast<uint32_t>(track), 0, 1) != 0) {
            const uint32_t index = list->count++;
            DLNote* note = &list->notes[index];
            note->start = entry.start;
            note->end = end;
            note->partCount = 1;
            note->part.pitch = static_cast<float>(entry.key);
            note->part.frequency = KeyFrequency(entry.key);
            note->part.volume = static_cast<uint32_t>(MidiVelocityToLevel(entry.velocity));
            note->part.body = nullptr;
            DLAddNoteFromData(note, 0, entry.percussion ? &PercussionTemplate() : &OneHarmonicTemplate(), -1,
                              layerName_[0] != 0 ? DLLayerIdForName(layerName_, -1) : 0, 0.0);
            DLNoteInit(note, 0);
            note->sourceStart = note->placementStart = note->sortedStart = entry.start;
            SetEnds(note, end);
            ExtendBody(note);
            entry.recorded = true;
            entry.noteIndex = static_cast<int32_t>(index);
        }
        // Released entries leave only now, after their last growth; erase returns the following
        // entry, so the loop can go on.
        it = entry.released ? held_.erase(it) : std::next(it);
    }
    return result;
}

// Keeps the held entries pointing at their notes when notes i and i + 1 trade places. The search
// matches an entry's stored index against the start of the note at that index, so it has to run
// while list and entries still agree, before the notes themselves are swapped.
void MidiRecorder::ExchangeNoteIndexes(uint32_t i) {
    DLNoteList* list = CurrentNoteList();
    if (list == nullptr || i + 1 >= list->count) return;
    const auto entryOf = [this, list](uint32_t index) {
        auto it = held_.lower_bound(list->notes[index].start);
        while (it != held_.end() && !(it->second.recorded && it->second.noteIndex == static_cast<int32_t>(index))) ++it;
        return it;
    };
    // Both entries are found before either changes; otherwise the first, renumbered to i + 1,
    // could be taken for the second. A note that is no longer held has no entry and needs no
    // change.
    const auto a = entryOf(i);
    const auto b = entryOf(i + 1);
    if (a != held_.end()) a->second.noteIndex = static_cast<int32_t>(i + 1);
    if (b != held_.end()) b->second.noteIndex = static_cast<int32_t>(i);
}

void MidiRecorder::ExtendNote(uint32_t index) {
    DLNoteList* list = CurrentNoteList();
    if (list == nullptr || index >= list->count) return;
    EditLockGuard lock;
    // Works for a note whether or not its key is held, and leaves a body that is already long
    // enough as it is.
    ExtendBody(&list->notes[index]);
}
