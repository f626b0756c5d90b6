// The content fingerprint of a track (see track_content_hash.h).
// Reads under the caller's edit lock.
#include "sounds/track_content_hash.h"

#include <cstddef>

#include "document/note_data.h"
#include "document/note_record.h"
#include "document/track_table.h"

namespace {

// Folds a track's note count, note fields and bar line times into one running 64-bit hash, where
// both the values and their order decide the result.
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr uint64_t kFnvPrime = 0x100000001b3ULL;

void HashBytes(uint64_t* hash, const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) {
        *hash ^= bytes[i];
        *hash *= kFnvPrime;
    }
}

template <typename T>
void HashValue(uint64_t* hash, T value) {
    // Hashes the value's bytes as they lie in memory, so T should be a plain number; padding bytes
    // in a struct could make equal values hash differently.
    HashBytes(hash, &value, sizeof value);
}

}  // namespace

uint64_t DLTrackContentHash(int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    uint64_t hash = kFnvOffset;
    const DLNoteList& list = record->noteLists[0];
    HashValue(&hash, list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        HashValue(&hash, note.start);
        HashValue(&hash, note.end);
        HashValue(&hash, note.placementStart);
        HashValue(&hash, note.placementEnd);
        HashValue(&hash, note.part.pitch);
        HashValue(&hash, note.part.volume);
        const DLNoteData* body = note.part.body;
        // A note without a body still counts through its times, pitch and volume; only the frame
        // range is left out.
        if (body == nullptr) continue;
        HashValue(&hash, body->firstFrame);
        HashValue(&hash, body->endFrame);
    }
    HashValue(&hash, record->barCount);
    HashValue(&hash, record->startTime);
    if (record->tables != nullptr) {
        // The length comes from barCount, so the table must hold at least that many floats.
        HashBytes(&hash, record->tables->barLineTimes, sizeof(float) * record->barCount);
    }
    return hash;
}
