// The later sections of project track bodies (see project_track_extras.h).
// The file belongs to the calling thread; the caller holds the edit lock for the track.
#include "storage/project_track_extras.h"

#include <cstdlib>

#include "document/timing/markers.h"
#include "document/tracks/track_table.h"
#include "platform/buffered_file.h"
#include "platform/byte_order_io.h"
#include "platform/file_string_io.h"
#include "document/tracks/layer_operations.h"
#include "recognition/track_stems.h"
#include "document/effects/effect_list.h"
#include "document/effects/effect_list_record.h"
#include "storage/level_field.h"
#include "storage/note_group_tree_record.h"
#include "storage/project_layer_record.h"
#include "platform/record_fields.h"

namespace {

// Handles the sections that follow a body's notes and fields, where the file version decides which
// of them are present. Reading runs from stems and mix through the metronome and the layers to the
// group tree, and then to the background image, track effects, markers and chord diagram mode.
// Nothing in the file names a section, so WriteProjectTrackExtras must keep exactly this order,
// and surplus entries are read into throwaway objects instead of being left behind. Stored layers
// pass through a placer that decides which of them stay. Most failures stop the read and leave
// earlier sections already changed.
constexpr int32_t kVersionMixFirstLevel = 84;
constexpr int32_t kVersionMixAll = 93;
constexpr int32_t kVersionStems = 97;
constexpr int32_t kVersionMetronome = 114;
constexpr int32_t kVersionGroupTree = 69;
constexpr int32_t kFirstVersionWithLayerGap = 78;
constexpr int32_t kLastVersionWithLayerGap = 82;
constexpr int32_t kVersionBackground = 98;
constexpr int32_t kVersionTrackEffects = 105;
constexpr int32_t kVersionMarkers = 117;
constexpr int32_t kVersionChordMode = 119;
constexpr uint16_t kNoStoredId = 65535;

// Puts out four levels and then one setting word. The mix and the metronome share this shape,
// which is why the metronome's separate fields are gathered into an array before the call.
void WriteLevels(FieldWriter& out, const int16_t* levels, uint16_t setting) {
    for (int i = 0; i < 4; ++i) out.U16(static_cast<uint16_t>(levels[i]));
    out.U16(setting);
}

// The placer used when the caller supplies none. A layer that came without an id is refused, and
// so is one beyond the table; the slot test comes first because the id is written straight into
// the table.
bool KeepUnderStoredId(uint32_t track, uint32_t slot, uint16_t storedId, void* /*context*/) {
    if (slot >= kMaxTrackLayers || storedId == kNoStoredId) return false;
    DLTracks[track].tables->layers[slot].id = storedId;
    return true;
}

int32_t ReadStemsAndMix(FILE* file, DLTrack* record, uint32_t track, int32_t version) {
    if (version >= kVersionStems) {
        const uint16_t count = ReadUInt16(file);
        DLTrackTables* tables = DLTrackTablesOf(record);
        if (tables == nullptr) return 0;
        for (uint16_t i = 0; i < count; ++i) {
            // Stems beyond the table still have to be read, since their names vary in length and
            // cannot be skipped by a fixed byte count.
            TrackStem dropped;
            TrackStem& stem = i < kTrackStemCount ? tables->stems[i] : dropped;
            ReadWideLine(file, stem.name, kTrackNameUnits);
            stem.colour = ReadRGBColor8(file);
        }
    } else {
        DLResetStems(static_cast<int32_t>(track));
    }
    // Versions 84 to 92 store only the first mix level; the other three and the setting follow
    // from 93 on. Values the file lacks are left as the track has them.
    if (version >= kVersionMixFirstLevel) record->mixValues[0] = ReadLevel128(file);
    if (version >= kVersionMixAll) {
        for (int i = 1; i < 4; ++i) record->mixValues[i] = ReadLevel128(file);
        record->mixValues[4] = static_cast<int16_t>(ReadUInt16(file));
    }
    return 1;
}

int32_t ReadMetronome(FILE* file, DLTrack* record, int32_t version) {
    DLLayer& layer = record->metronomeLayer;
    if (version < kVersionMetronome) {
        // Older files carry no metronome section, so the layer is initialised here and no bytes
        // are consumed.
        DLInitMetronomeLayer(&layer, nullptr);
        return 1;
    }
    layer.level = ReadLevel128(file);
    for (int16_t& level : layer.levels) level = ReadLevel128(file);
    layer.levelSetting = ReadUInt16(file);
    // The old effects must go before the lists are read, because the read replaces the entries,
    // count and capacity in place.
    DLLayerFreeEffects(&layer);
    for (LayerEffectList& list : layer.effectLists) {
        ReadEffectList(file, &list.entries, nullptr, &list.count, &list.capacity, kEffectListOfLayer, version);
        // Null entries with a count other than 0 mark a refused list, while null with 0 is simply
        // an empty one. The count is reset so that later code does not walk a missing array.
        if (list.entries == nullptr && list.count != 0) {
            list.count = 0;
            return 0;
        }
    }
    return 1;
}

int32_t ReadLayers(FILE* file, DLTrack* record, uint32_t track, const ProjectExtrasReadMode& mode) {
    DLTrackTables* tables = DLTrackTablesOf(record);
    if (tables == nullptr) return 0;
    if (!mode.merge) {
        // Without merging, the track's own layers are given up first, and each one's effects are
        // freed while layerCount still covers it. When merging they stay, and the new layers are
        // added behind them.
        for (uint32_t i = 0; i < record->layerCount; ++i) DLLayerFreeEffects(&tables->layers[i]);
        record->layerCount = 0;
    }
    const ProjectLayerPlacer place = mode.placeLayer != nullptr ? mode.placeLayer : KeepUnderStoredId;
    const uint16_t count = ReadUInt16(file);
    for (uint16_t i = 0; i < count; ++i) {
        // The slot is taken from the current layer count, not from i, so a refused layer leaves no
        // gap. With 3 layers present, the first goes to slot 3; if it is refused, the next one
        // uses slot 3 again.
        const uint32_t slot = record->layerCount;
        DLLayer scratch = {};
        // With the table full, layers are read into a scratch record so that the file position
        // still advances past them.
        DLLayer* layer = slot < kMaxTrackLayers ? &tables->layers[slot] : &scratch;
        *layer = {};
        uint16_t storedId = kNoStoredId;
        if (ReadProjectLayer(file, layer, mode.version, &storedId) == 0) return 0;
        // The placer runs after the layer is complete in its slot but before it is counted, so
        // during the call layerCount does not yet include it. The slot test is repeated here so
        // that no placer's answer can push the count past the table.
        if (place(track, slot, storedId, mode.placerContext) && slot < kMaxTrackLayers) {
            ++record->layerCount;
        } else {
            // A refused layer may already own effect lists. They are freed now, because the slot
            // is cleared for the next layer without freeing anything.
            DLLayerFreeEffects(layer);
        }
    }
    return 1;
}

// Bytes of the shortest stored marker: its position, an empty name (CR LF) and its colour.
constexpr uint64_t kLeastMarkerBytes = 12;

int32_t ReadImageEffectsMarkers(FILE* file, DLTrack* record, int32_t version) {
    if (version >= kVersionBackground) {
        // A negative stored size turns into a huge unsigned one, for example -1 into 4294967295,
        // so the check against the rest of the file covers it as well.
        const uint32_t size = static_cast<uint32_t>(ReadInt32(file));
        std::free(record->backgroundImage);
        record->backgroundImage = nullptr;
        record->backgroundImageSize = 0;
        // An image longer than the rest of the file is damage, not a block of gigabytes to make.
        if (!StoredCountFits(file, size, 1)) return 0;
        uint8_t* bytes = size > 0 ? static_cast<uint8_t*>(std::malloc(size)) : nullptr;
        if (bytes != nullptr) {
            ReadRawRow(file, bytes, size, size, 1);
            record->backgroundImage = bytes;
            record->backgroundImageSize = size;
        } else {
            // If the memory cannot be had, the image is passed over and the track stays without
            // one; the read goes on.
            SkipBytes(file, size);
        }
    }
    if (version >= kVersionTrackEffects) {
        EffectListFree(&record->effects, &record->effectCompanions, &record->effectCount, &record->effectCapacity);
        ReadEffectList(file, &record->effects, &record->effectCompanions, &record->effectCount,
                       &record->effectCapacity, kEffectListOfTrack, version);
        // A refused list leaves no entries; the track must not keep the read's failure count with them.
        if (record->effects == nullptr && record->effectCount != 0) {
            record->effectCount = 0;
            return 0;
        }
    }
    if (version >= kVersionMarkers) {
        const uint16_t count = ReadUInt16(file);
        std::free(record->markers);
        record->markers = nullptr;
        record->markerCount = 0;
        // The old markers are already gone when this check refuses the count. A count of 100 needs
        // at least 1200 bytes left in the file.
        if (!StoredCountFits(file, count, kLeastMarkerBytes)) return 0;
        record->markers = count > 0 ? static_cast<Marker*>(std::calloc(count, sizeof(Marker))) : nullptr;
        record->markerCount = record->markers != nullptr ? count : 0;
        for (uint16_t i = 0; i < count; ++i) {
            Marker dropped;
            // When the array could not be allocated, markers are read into a throwaway record. The
            // loop therefore runs to the stored count, not to markerCount, which is 0 in that
            // case.
            Marker& marker = record->markers != nullptr ? record->markers[i] : dropped;
            marker.position = ReadFloat32(file);
            ReadWideLine(file, marker.name, kMarkerNameUnits);
            marker.colour = ReadRGBColor8(file);
        }
    }
    if (version >= kVersionChordMode) record->chordDiagramMode = static_cast<uint8_t>(ReadFieldByte(file));
    return 1;
}

}  // namespace

int32_t WriteProjectTrackExtras(FILE* file, const DLTrack* track) {
    const DLTrackTables* tables = track->tables;
    FieldWriter out{file};
    // Without tables the stem count is 0 and no stems follow; the layer count further down follows
    // the same rule.
    out.U16(tables != nullptr ? kTrackStemCount : 0);
    for (uint32_t i = 0; tables != nullptr && i < kTrackStemCount; ++i) {
        out.Note(WriteWideLine(file, tables->stems[i].name));
        out.Note(WriteRGBColor8(file, tables->stems[i].colour));
    }
    WriteLevels(out, track->mixValues, static_cast<uint16_t>(track->mixValues[4]));
    const DLLayer& metronome = track->metronomeLayer;
    const int16_t metronomeLevels[4] = {metronome.level, metronome.levels[0], metronome.levels[1],
                                        metronome.levels[2]};
    WriteLevels(out, metronomeLevels, metronome.levelSetting);
    for (const LayerEffectList& list : metronome.effectLists) {
        if (WriteEffectList(file, list.entries, nullptr, &list.count, kEffectListOfLayer) == 0) out.failed = true;
    }
    const uint16_t layerCount = tables != nullptr ? track->layerCount : 0;
    out.U16(layerCount);
    for (uint16_t i = 0; i < layerCount; ++i) {
        if (WriteProjectLayer(file, &tables->layers[i]) == 0) out.failed = true;
    }
    if (WriteNoteGroupTree(file, track) == 0) out.failed = true;
    // The size is taken as 0 when there is no image, so the stored length always agrees with the
    // bytes written after it.
    const uint32_t imageSize = track->backgroundImage != nullptr ? track->backgroundImageSize : 0;
    out.U32(imageSize);
    out.Bytes(track->backgroundImage, imageSize);
    if (WriteEffectList(file, track->effects, track->effectCompanions, &track->effectCount, kEffectListOfTrack) == 0) {
        out.failed = true;
    }
    const uint16_t markerCount = track->markers != nullptr ? track->markerCount : 0;
    out.U16(markerCount);
    for (uint16_t i = 0; i < markerCount; ++i) {
        out.F32(track->markers[i].position);
        out.Note(WriteWideLine(file, track->markers[i].name));
        out.Note(WriteRGBColor8(file, track->markers[i].colour));
    }
    out.U8(track->chordDiagramMode);
    return out.Result();
}

int32_t ReadProjectTrackExtras(FILE* file, uint32_t track, const ProjectExtrasReadMode& mode) {
    DLTrack* record = DLTrackRecord(static_cast<int32_t>(track));
    if (record == nullptr) return 0;
    const int32_t version = mode.version;
    if (ReadStemsAndMix(file, record, track, version) == 0) return 0;
    if (ReadMetronome(file, record, version) == 0) return 0;
    if (ReadLayers(file, record, track, mode) == 0) return 0;
    // Versions 78 to 82 have one more 16-bit value after the layers. It is read and dropped, as
    // the group tree would otherwise start two bytes early.
    if (version >= kFirstVersionWithLayerGap && version <= kLastVersionWithLayerGap) ReadUInt16(file);
    if (version >= kVersionGroupTree) {
        // The offset is the index in list 0 of the first note the file brought, and -1 says that
        // nothing was merged. A plain 0 could not say so, because it is also the base when merging
        // into an empty list.
        const int32_t offset = mode.merge ? static_cast<int32_t>(mode.mergeBase) : -1;
        ReadNoteGroupTree(file, record, offset, version, mode.restore ? 1 : 0);
    }
    return ReadImageEffectsMarkers(file, record, version);
}
