// Effect commands on the selection (see selection_effects.h). Main thread.
#include "document/selection/selection_effects.h"

#include <algorithm>
#include <cmath>

#include "document/document_changes.h"
#include "document/harmonics/harmonic_access.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_command_hooks.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_track.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "platform/message_text.h"

namespace {

// Which notes a command acts on when nothing is selected and no range is chosen.
constexpr bool kWholeTrackWhenEmpty = true;
constexpr bool kNothingWhenEmpty = false;

// Level limit of a note's volume and of a stored amplitude after a volume change.
constexpr float kFullLevel = 32767.0f;

// The notes a command acts on: the selection, a temporary set of the selected range's notes, or every
// note of the track. Removes the temporary set when done.
class CommandNotes {
public:
    // The first match wins: listed notes, then a time range, then wholeTrack. The range branch
    // returns even when the range holds no notes, so an empty range yields an empty command and
    // never falls through to the whole track. The track must already be known to exist, since
    // Count and At index DLTracks with it unchecked.
    CommandNotes(NoteSet* selection, int32_t track, bool wholeTrack) : track_(track) {
        if (selection->count > 0) {
            set_ = selection;
            return;
        }
        if (selection->end >= 0.0f && selection->end > selection->start) {
            temporary_ = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false, false,
                                                   false, nullptr, 0, selection->start, selection->end);
            set_ = NoteSetFind(temporary_);
            return;
        }
        allNotes_ = wholeTrack;
    }
    // Only a set collected by the constructor has an id here. When the command works on the
    // selection itself, temporary_ still holds kNoteSetNoId and the selection stays.
    ~CommandNotes() {
        if (temporary_ != kNoteSetNoId) NoteSetRemove(temporary_);
    }
    // A copy would carry the same temporary id, and its destructor would remove that set a second
    // time.
    CommandNotes(const CommandNotes&) = delete;
    CommandNotes& operator=(const CommandNotes&) = delete;

    bool Empty() const { return Count() == 0; }
    uint32_t Count() const {
        if (allNotes_) return DLTracks[track_].noteLists[0].count;
        return set_ != nullptr ? set_->count : 0;
    }
    // Note k of the command, or null for an index past the track's notes.
    DLNote* At(uint32_t k) const {
        // Expects k below Count(). That also keeps set_ from being dereferenced while null,
        // because Count() is 0 when there is neither a set nor allNotes_.
        DLNoteList& list = DLTracks[track_].noteLists[0];
        const uint32_t index = allNotes_ ? k : set_->indexes[k];
        return index < list.count ? &list.notes[index] : nullptr;
    }

private:
    int32_t track_;
    // Null while allNotes_ is set and when there is nothing to act on; borrowed, never freed
    // through this pointer.
    NoteSet* set_ = nullptr;
    uint32_t temporary_ = kNoteSetNoId;
    bool allNotes_ = false;
};

// Shared body of the effect commands. The track record is checked before CommandNotes is built,
// and emptiness before the edit brackets open, so a refused or empty command has nothing to close.
// The temporary set, if there is one, outlives the brackets, as notes is destroyed only on return.
uint32_t ApplyEffect(uint32_t type, float value, bool wholeTrack) {
    NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return 0;
    const int32_t track = DLTargetTrack(selection);
    if (DLTrackRecord(track) == nullptr) return 0;
    const CommandNotes notes(selection, track, wholeTrack);
    if (notes.Empty() || !NoteCommandBeginApplyingEdits(selection)) return 0;
    const bool skipPercussion = type != kEffectTypeLevel;
    uint32_t changed = 0;
    for (uint32_t k = 0; k < notes.Count(); ++k) {
        DLNote* note = notes.At(k);
        if (note == nullptr || note->part.body == nullptr) continue;
        if (skipPercussion && NoteDataIsPercussion(note->part.body)) continue;
        // Counts only the notes for which the hook reports success, so the result can be lower
        // than the number of notes visited.
        if (NoteCommandNoteEffectSet(note, type, value)) ++changed;
    }
    if (changed > 0) AnnounceDocumentChange({DocumentChange::TrackChanged, track});
    NoteCommandEndApplyingEdits(selection);
    return changed;
}

// Scales every stored amplitude of the body by ratio, capped at full level.
void ScaleAmplitudes(DLNoteData* body, float ratio) {
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        for (int32_t l = 0; l < body->layerCounts[k]; ++l) {
            for (int32_t t = body->firstFrame; t < body->endFrame; ++t) {
                const float scaled = NoteDataHarmonicAmplitude(body, k, t, l) * ratio;
                NoteDataSetHarmonicAmplitude(body, k, t, l, std::min(kFullLevel, scaled));
            }
        }
    }
}

}  // namespace

uint32_t SelectionApplyPitchQuantize(float value, bool toScale) {
    return ApplyEffect(toScale ? kEffectTypePitchToScale : kEffectTypePitchQuantize, value, kWholeTrackWhenEmpty);
}

uint32_t SelectionApplyFlattenPitch(float value) {
    return ApplyEffect(kEffectTypeFlattenPitch, value, kNothingWhenEmpty);
}

uint32_t SelectionApplySlidePitch(float value) {
    return ApplyEffect(kEffectTypeSlidePitch, value, kNothingWhenEmpty);
}

uint32_t SelectionApplyVibrato(float value) {
    return ApplyEffect(kEffectTypeVibrato, value, kWholeTrackWhenEmpty);
}

uint32_t SelectionApplyLevel(float value) {
    return ApplyEffect(kEffectTypeLevel, value, kNothingWhenEmpty);
}

uint32_t SelectionApplyShiftPitch(float value) {
    return ApplyEffect(kEffectTypeShiftPitch, std::round(value), kNothingWhenEmpty);
}

uint32_t SelectionAdjustVolume(float level) {
    NoteSet* selection = NoteSelectionSet;
    // Written as a negated comparison so that NaN is refused along with zero and negative levels,
    // before the logarithm below.
    if (!(level > 0.0f) || selection == nullptr || selection->count == 0) return 0;
    const int32_t track = DLTargetTrack(selection);
    if (DLTrackRecord(track) == nullptr || !NoteCommandBeginApplyingEdits(selection)) return 0;
    char16_t text[128] = {};
    LoadString(0, "MGS_adjustingvolume", text, sizeof(text) / sizeof(text[0]));
    TrackCommandBeginProgress(text);
    // Each doubling of the level adds 10 dB: 100 gives 0, 50 gives -10 and 200 gives +10.
    const float gain = DecibelsToGain(10.0f * std::log2(level / 100.0f));
    const auto volume = static_cast<uint32_t>(kFullLevel * gain);
    DLNoteList& list = DLTracks[track].noteLists[0];
    uint32_t changed = 0;
    for (uint32_t k = 0; k < selection->count; ++k) {
        if (selection->indexes[k] >= list.count) continue;
        DLNotePart& part = list.notes[selection->indexes[k]].part;
        if (part.body == nullptr) continue;
        // All notes end at the same volume, so the ratio differs per note and must be taken before
        // part.volume is overwritten. Going from 16000 to 8000 gives 0.5. An old volume of 0
        // counts as 1, which avoids a division by zero. Repeating the command with the same level
        // gives 1 as long as the volume is not 0, leaving the amplitudes as they are.
        const float ratio = static_cast<float>(volume) / static_cast<float>(std::max<uint32_t>(1, part.volume));
        ScaleAmplitudes(part.body, ratio);
        part.volume = volume;
        ++changed;
        // Based on the position in the selection, not on changed: three notes report 33, 66 and
        // 100. Skipped notes report nothing.
        TrackCommandSetProgress(static_cast<int32_t>((k + 1) * 100 / selection->count));
    }
    TrackCommandEndProgress();
    NoteCommandEndApplyingEdits(selection);
    return changed;
}
