// The track table (see track_table.h).
#include "document/tracks/track_table.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "document/notes/note_list.h"
#include "document/tracks/track_audio_reset.h"
#include "document/tracks/track_solo.h"
#include "document/tracks/track_temp_files.h"
#include "platform/editor_setting_values.h"
#include "platform/wide_string.h"
#include "document/tracks/layer_operations.h"
#include "document/effects/effect_list.h"

DLTrack DLTracks[kMaxTracks] = {};
uint32_t DLNumTracks = 0;
int32_t DLCurrentTrack = -1;
uint8_t DLTrackMarks[kMaxTracks] = {};

namespace {

// Clears what a slot handed to DLAddTrack may still point at without owning it: a new slot (past
// the count, or the gap an insert opened) holds a copy of a record that moved, so its pointers are
// dropped, never freed. A reused slot keeps its own tables block and only has its tables cleared.
void ClearSlotTables(DLTrack& track, bool isNewSlot) {
    if (isNewSlot) {
        track.tables = nullptr;
        return;
    }
    if (track.tables == nullptr) return;
    std::memset(track.tables->layers, 0, sizeof(track.tables->layers));
    track.tables->textSlots[0][0] = 0;
}

}  // namespace

int32_t DLResolveTrack(int32_t track) {
    if (track == -1) track = DLCurrentTrack;
    if (track < 0 || static_cast<uint32_t>(track) >= DLNumTracks) return -1;
    return track;
}

DLTrack* DLTrackRecord(int32_t track) {
    const int32_t index = DLResolveTrack(track);
    return index < 0 ? nullptr : &DLTracks[index];
}

DLTrackTables* DLTrackTablesOf(DLTrack* record) {
    if (record == nullptr) return nullptr;
    // calloc: the block is large and mostly unused, so its pages stay untouched until written.
    if (record->tables == nullptr) record->tables = static_cast<DLTrackTables*>(std::calloc(1, sizeof(DLTrackTables)));
    return record->tables;
}

int32_t DLAddTrack(uint32_t position, uint32_t listCount, uint32_t resetAudio, uint32_t keepTempFiles,
                   uint32_t insert, uint32_t flags, int32_t ignored, uint32_t keepArrays) {
    (void)ignored;
    assert(TrackTableIsValid());
    if (position > DLNumTracks) {
        ShowMessage(0, u"DLAddTrack() - Track position past end", 0);
        return -1;
    }
    if (DLNumTracks >= kMaxTracks) {
        ShowMessage(0, u"DLAddTrack() - Too many tracks", 0);
        return -1;
    }

    bool isNewSlot = true;
    if (position < DLNumTracks && insert != 0) {
        // Highest first, so that each record's files move to a name its neighbour has already left.
        for (uint32_t k = DLNumTracks; k > position; --k) {
            DLTracks[k] = DLTracks[k - 1];
            DLTrackMarks[k] = DLTrackMarks[k - 1];
            DLTrackSolo[k] = DLTrackSolo[k - 1];
            DLRenameTrackTempFiles(k - 1, k);
        }
        ++DLNumTracks;
    } else if (position < DLNumTracks) {
        isNewSlot = false;
    } else {
        ++DLNumTracks;
    }

    DLTrack& track = DLTracks[position];
    DLTrackMarks[position] = 0;
    DLTrackSolo[position] = 0;
    if (listCount > 2) listCount = 2;
    track.listCount = static_cast<uint8_t>(listCount);
    track.staffCount = 1;
    // A new slot clears both headers: a moved copy's second list is not its own either.
    for (uint32_t l = 0; l < (isNewSlot ? 2u : listCount); ++l) {
        DLNoteList& list = track.noteLists[l];
        if (isNewSlot || keepArrays != 1) {
            list.notes = nullptr;
            list.capacity = 0;
        }
        list.count = 0;
        list.listWord = 0;
    }

    track.barCount = 0;
    track.startTime = 0.0f;
    track.captureFirstFrame = 0;
    track.captureEndFrame = 0;
    track.scaleSegmentCount = 0;
    track.flags = 0;
    track.flagsWord = 0;
    track.effects = nullptr;
    track.effectCompanions = nullptr;
    track.effectCount = 0;
    track.effectCapacity = 0;
    track.selectionSetId = 0;
    track.rangeSetId = 0;
    track.groupHead = nullptr;
    DLTrackResetFlags(position);

    WideCopy(track.name, kTrackNameUnits, DLSettings.defaultInstrument);

    track.timeSigType = 0;
    track.chordDiagramMode = 0;
    ClearSlotTables(track, isNewSlot);
    track.layerCount = 0;
    std::memset(track.mixValues, 0, sizeof(track.mixValues));
    // A new slot's metronome record is a moved copy: it owns nothing and is simply overwritten.
    if (isNewSlot) track.metronomeLayer = DLLayer{};
    DLInitMetronomeLayer(&track.metronomeLayer, nullptr);
    track.markers = nullptr;
    track.markerCount = 0;
    track.backgroundImage = nullptr;
    track.backgroundImageSize = 0;

    if ((flags & kAddTrackKeepAudioTrack) == 0) {
        track.audioTrack = static_cast<uint16_t>(position);
        if (insert != 0) {
            for (uint32_t t = 0; t < DLNumTracks; ++t) {
                if (t == position) continue;
                const uint16_t b = DLTracks[t].audioTrack;
                if (b < kNoAudioTrack && b >= position) DLTracks[t].audioTrack = static_cast<uint16_t>(b + 1);
            }
        }
    }

    DLTrackResetAudio(position, resetAudio, keepTempFiles);

    track.flags |= kTrackSlotInUse;
    track.perBarCount = 0;
    track.perBarValue = 0;
    if (track.tables != nullptr) {
        track.tables->textSlots[0][0] = 0;
        track.tables->textSlots[1][0] = 0;
    }
    assert(TrackTableIsValid());
    return static_cast<int32_t>(position);
}

void DLRemoveTrack(uint32_t track, uint32_t compact) {
    assert(TrackTableIsValid());
    if (track >= DLNumTracks) {
        ShowMessage(0, u"DLRemoveTrack() - Track does not exist", 0);
        return;
    }
    DLTrackFree(&DLTracks[track]);
    if (static_cast<int32_t>(track) == DLCurrentTrack) DLTracks[track].analysisPosition = 0;
    DLDeleteTrackTempFiles(track);

    if (compact == 0) {
        DLTracks[track].flags &= static_cast<uint8_t>(~kTrackSlotInUse);
        DLTracks[track].audioTrack = kNoAudioTrack;
        assert(TrackTableIsValid());
        return;
    }

    --DLNumTracks;
    for (uint32_t k = track; k < DLNumTracks; ++k) {
        DLTracks[k] = DLTracks[k + 1];
        DLTrackMarks[k] = DLTrackMarks[k + 1];
        DLTrackSolo[k] = DLTrackSolo[k + 1];
        DLRenameTrackTempFiles(k + 1, k);
    }
    // The slot past the new end held the last record, which now lives one slot lower: clear it so
    // that no two slots point at the same arrays.
    DLTracks[DLNumTracks] = DLTrack{};
    DLTrackMarks[DLNumTracks] = 0;
    DLTrackSolo[DLNumTracks] = 0;

    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        const uint16_t b = DLTracks[t].audioTrack;
        if (b == track) {
            DLTracks[t].audioTrack = kNoAudioTrack;
        } else if (b < kNoAudioTrack && b > track) {
            DLTracks[t].audioTrack = static_cast<uint16_t>(b - 1);
        }
    }
    assert(TrackTableIsValid());
}

void DLRemoveAllTracks(uint32_t keepTempFiles, uint32_t keepNoteArrays) {
    assert(TrackTableIsValid());
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        DLFreeNoteLists(&DLTracks[t], keepNoteArrays);
        DLTrackFreeContents(&DLTracks[t]);
        DLTrackMarks[t] = 0;
        DLTrackSolo[t] = 0;
        if (static_cast<int32_t>(t) == DLCurrentTrack) DLTracks[t].analysisPosition = 0;
        if (keepTempFiles == 0 && keepNoteArrays == 0) DLDeleteTrackTempFiles(t);
    }
    DLNumTracks = 0;
    std::memset(DLTrackMarks, 0, sizeof(DLTrackMarks));
    std::memset(DLTrackSolo, 0, sizeof(DLTrackSolo));
    assert(TrackTableIsValid());
}

void DLTrackFree(DLTrack* record) {
    DLFreeNoteLists(record, 0);
    DLTrackFreeContents(record);
}

void DLTrackFreeContents(DLTrack* record) {
    if (record == nullptr) return;
    DLTrackTables* tables = record->tables;
    if (tables != nullptr) {
        for (uint32_t i = 0; i < record->layerCount && i < kMaxTrackLayers; ++i) DLLayerFreeEffects(&tables->layers[i]);
        for (uint32_t i = 0; i < record->scaleSegmentCount && i < kMaxScaleSegments; ++i) {
            std::free(tables->scaleSegments[i].layers);
            tables->scaleSegments[i].layers = nullptr;
            tables->scaleSegments[i].layerCount = 0;
        }
    }
    record->layerCount = 0;
    record->scaleSegmentCount = 0;
    // The metronome layer lives in the record itself, outside the layer table, and owns lists too.
    DLLayerFreeEffects(&record->metronomeLayer);
    if (record->effects != nullptr) {
        EffectListFree(&record->effects, &record->effectCompanions, &record->effectCount, &record->effectCapacity);
    }
    std::free(record->markers);
    record->markers = nullptr;
    record->markerCount = 0;
    // The large tables go last: nothing above reads them afterwards, and their counts are now 0.
    std::free(tables);
    record->tables = nullptr;
    record->barCount = 0;
    record->perBarCount = 0;
}

void DLTrackResetFlags(uint32_t track) {
    if (track >= DLNumTracks) return;
    DLTrack& record = DLTracks[track];
    record.flags = static_cast<uint8_t>(0xC0 | (record.flags & 0x26));
}

bool TrackTableIsValid() {
    if (DLNumTracks > kMaxTracks) return false;
    const DLNote* arrays[kMaxTracks * 2];
    uint32_t arrayCount = 0;
    for (uint32_t t = 0; t < DLNumTracks; ++t) {
        const DLTrack& track = DLTracks[t];
        if ((track.flags & kTrackSlotInUse) == 0) continue;
        if (track.listCount > 2) return false;
        for (const DLNoteList& list : track.noteLists) {
            if ((list.notes == nullptr) != (list.capacity == 0)) return false;
            if (list.count > list.capacity || list.count > kMaxNotesPerList) return false;
            if (list.notes != nullptr) arrays[arrayCount++] = list.notes;
        }
        if (track.barCount > kMaxBarLines || track.scaleSegmentCount > kMaxScaleSegments ||
            track.layerCount > kMaxTrackLayers || track.perBarCount > kMaxPerBarEntries) {
            return false;
        }
        if (track.tables == nullptr &&
            (track.barCount != 0 || track.scaleSegmentCount != 0 || track.layerCount != 0 || track.perBarCount != 0)) {
            return false;
        }
        if (track.effectCount > track.effectCapacity) return false;
        if (track.markerCount > 0 && track.markers == nullptr) return false;
    }
    std::sort(arrays, arrays + arrayCount);
    return std::adjacent_find(arrays, arrays + arrayCount) == arrays + arrayCount;
}
