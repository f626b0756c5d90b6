// The audio-edit test of a track (see track_audio_edits.h). Main thread, or under the edit lock.
#include "audio_io/playback/track_audio_edits.h"

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_entry.h"

namespace {

bool BodyHasAudioEdits(const DLNoteData& body) {
    for (uint32_t e = 0; e < body.effectCount; ++e) {
        if (EffectKeyType(body.effects[e].key) == kAudioEditEffectType) return true;
    }
    // A body whose end is not after its first frame counts as zero frames instead of wrapping to a
    // huge unsigned count.
    const uint32_t frames =
        body.endFrame > body.firstFrame ? static_cast<uint32_t>(body.endFrame - body.firstFrame) : 0;
    for (uint32_t k = 0; k < body.harmonicCount; ++k) {
        const DLHarmonicData* harmonic = body.harmonics[k];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        const uint32_t values = body.layerCounts[k] * frames;
        // Amplitudes lie layer after layer, one value per frame, so starting at frames skips the
        // first layer: with 100 frames and 3 layers, indices 100 to 299 are read, and with one
        // layer none.
        for (uint32_t i = frames; i < values; ++i) {
            if (harmonic->amplitude[i] != 0) return true;
        }
    }
    return false;
}

}  // namespace

int32_t DLTrackHasAudioEdits(int32_t track) {
    const int32_t resolved = DLResolveTrack(track);
    const DLTrack* record = DLTrackRecord(resolved);
    if (resolved < 0 || record == nullptr) return 0;
    const DLNoteList& list = record->noteLists[0];
    for (uint32_t j = 0; j < list.count; ++j) {
        const DLNote& note = list.notes[j];
        // Hidden notes and notes without a body are passed over, so a track whose only edits are
        // on hidden notes gives 1.
        if (note.part.body == nullptr || !DLNoteIsVisible(&note, resolved, false, false)) continue;
        if (BodyHasAudioEdits(*note.part.body)) return 2;
    }
    return 1;
}
