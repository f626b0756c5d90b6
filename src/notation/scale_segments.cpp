// Queries of a Fep's scale track (see scale_segments.h). Reads the track without a lock.
#include "notation/scale_segments.h"

#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/guide_view_flags.h"
#include "document/timing/musical_scales.h"
#include "platform/editor_setting_values.h"
#include "platform/wide_format.h"
#include "recognition/layer_display.h"
#include "document/tracks/layer_operations.h"
#include "render/effects/effected_note_previews.h"

// Answers which scale applies at a moment of a track, as a display name, a 12-entry mask, a key
// signature or a snapped pitch step. The name, mask and signature each come from a
// ScaleSegmentAtTime lookup, whose scale and key start at 0. Pitch snapping builds on the mask.
// Nothing here changes the track.
int32_t ScaleNameAtTime(char16_t* buffer, size_t capacity, int32_t track, uint16_t layerId, RGBColor* colour,
                        float time) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) {
        if (capacity > 0) buffer[0] = u'\0';
        return kScaleBadTrack;
    }
    if (record->tables == nullptr || record->scaleSegmentCount == 0) {
        fb_swprintf(buffer, capacity, u"%s", u"Set Musical Scale");
        if (colour != nullptr) *colour = DLSelectedLayersColour(-1, false);
        return kScaleBadTrack;
    }
    uint32_t scale = 0, key = 0, count = 0;
    const int32_t result =
        ScaleSegmentAtTime(&scale, &key, track, layerId, &count, kScaleModeTrackLayers, colour, time);
    // Fewer than two found scales can be named directly; from two on, one name would not fit them
    // all.
    if (count < 2) {
        ScaleName(buffer, capacity, scale, key);
    } else {
        fb_swprintf(buffer, capacity, u"%s", u"Mixed Scales");
    }
    return result;
}

int32_t ScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time) {
    uint32_t scale = 0, key = 0;
    const int32_t result = ScaleSegmentAtTime(&scale, &key, track, layerId, nullptr, 0, nullptr, time);
    // The result alone does not decide: a track that exists still gets a mask from the scale and
    // key in hand, and only a missing one gets all zeros.
    if (result == kScaleBadTrack && DLTrackRecord(track) == nullptr) {
        for (uint32_t i = 0; i < 12; ++i) mask[i] = 0;
        return result;
    }
    ScaleMaskForScale(mask, scale, key);
    return result;
}

int32_t KeySignatureAtTime(int32_t track, int32_t fallback, float time) {
    const DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    // The first selected layer decides the signature; with none selected the lookup runs for any
    // layer.
    const int32_t first = DLFirstSelectedLayerIndex(track);
    const uint16_t layerId = first >= 0 ? record->tables->layers[first].id : kAnyLayerId;
    uint32_t scale = 0, key = 0;
    // Only results below kScaleBadTrack give the caller's fallback. A missing track has already
    // returned 0.
    if (ScaleSegmentAtTime(&scale, &key, track, layerId, nullptr, 0, nullptr, time) < kScaleBadTrack) {
        return fallback;
    }
    // The modulo wraps the relative major within the octave: a minor tonic of 9 gives (9 + 3) % 12
    // = 0.
    const uint32_t tonic = KeyIndexOrC(key);
    // A minor scale is written with the signature of its relative major, three semitones up.
    const uint32_t major = IsMinorScale(static_cast<int32_t>(ScaleIndexOrChromatic(scale))) != 0 ? (tonic + 3) % 12
                                                                                                  : tonic;
    return MajorKeySignature(major);
}

int32_t ScaleSnapPitchStep(const DLNote* note, int32_t step, int32_t track, uint16_t layerId) {
    if (!DLSettings.snapToSemitoneGuides || ShowSemitoneGuides == 0 || DLTrackRecord(track) == nullptr) {
        return step;
    }
    uint8_t mask[12];
    // The note's midpoint picks the scale, so a note crossing a segment border follows the one at
    // its middle.
    ScaleMaskAtTime(mask, track, layerId, (note->placementStart + note->placementEnd) * 0.5f);
    const int32_t sounding = DLNoteMidiPitchWithEffects(note, track);
    const auto stored = static_cast<int32_t>(note->part.pitch + 0.5f);
    // The snapping works from the sounding pitch, and the difference to the stored pitch is added
    // to its result. With sounding 62, stored 60 and a ScaleStepPitch result of 2, this returns 2
    // + 62 - 60 = 4.
    return ScaleStepPitch(mask, sounding, step) + sounding - stored;
}
