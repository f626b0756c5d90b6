// Building a note's display image (see note_image_build.h). Main thread, under NoteImageCacheMutex.
#include "editor/notes/note_image_build.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/harmonics/harmonic_access.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_pitch_estimation.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/view/straight_notes_view.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/view_rects.h"
#include "recognition/layer_display.h"
#include "render/effects/effect_gathering.h"
#include "render/effects/voice_collection.h"
#include "render/note_effect_tail.h"
#include "render/note_rendering.h"

namespace {

// Turns a note into the arrays the view draws. The note is rendered (or a ready body is taken),
// gain and summary values are applied, effect voices and tails are collected, and then the voice
// arrays and the main per-frame arrays are filled. The steps share one cache entry, which is
// removed again if any of them fails. The frame count is fixed before allocation and depends on
// the tails, so voice collection has to come first. An older image of the same note is replaced
// only at the very end.
constexpr uint32_t kHarmonyType = 0;
constexpr uint32_t kChordType = 19;
constexpr uint32_t kReverbType = 8;
constexpr uint32_t kDelayType = 12;
constexpr float kFullScale = 32767.0f;
constexpr uint16_t kNoLayerId = 65535;
// Applied to the amplitude before the loudness curve, so the drawn loudness falls to about 0.43 of
// its value (0.25^0.602), not to a quarter.
constexpr float kFlatGroupLoudnessShare = 0.25f;
constexpr float kGroupHeaderBand = 20.5f;  // points of a folded group's header band

// A body this build rendered, destroyed on every way out.
struct RenderedBody {
    DLNoteData* body = nullptr;
    ~RenderedBody() {
        if (body == nullptr) return;
        DLNoteDataDestroy(body);
        delete body;
    }
};

// 32,767 x the perceptual loudness of an amplitude sum: (A / 32767)^0.6020599913.
float ImageLoudness(double sum) {
    // Zero, negative and NaN sums all end here. For the rest, a tenth of the amplitude gives about
    // a quarter of the loudness: 3276.7 becomes about 8192. Sums above full scale are not clamped.
    if (!(sum > 0.0)) return 0.0f;
    return static_cast<float>(kFullScale * std::pow(sum / kFullScale, 0.6020599913));
}

// The sum over every harmonic and layer of the body's amplitudes at frame position j, and the sum of
// amplitude x pan.
void FrameSums(const DLNoteData* body, int32_t j, double* amplitude, double* panWeighted) {
    const int32_t frames = NoteDataFrameCount(body);
    *amplitude = 0.0;
    *panWeighted = 0.0;
    // A position outside the body leaves both sums at zero, so it counts as silence and not as an
    // error.
    if (j < 0 || j >= frames) return;
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = body->harmonics[h];
        if (harmonic == nullptr) continue;
        for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
            // The amplitudes lie layer after layer, each layer taking frames values: with 100
            // frames, layer 2 at position 5 is index 205.
            const double a = harmonic->amplitude[static_cast<size_t>(l) * frames + j];
            *amplitude += a;
            // A harmonic without pan data adds to the amplitude but not to the pan sum, so it
            // pulls the mean towards the centre.
            if (harmonic->pan != nullptr) *panWeighted += a * harmonic->pan[static_cast<size_t>(l) * frames + j];
        }
    }
}

// The pan byte of a pan-weighted sum: the mean pan / 256, held in -127..127, halves away from zero.
int8_t PanByte(double panValue) {
    // A mean of 640 gives 2.5 and rounds to 3; -32768 would give -128 and is held at -127, which
    // keeps the range symmetric.
    const double scaled = std::clamp(panValue / 256.0, -127.0, 127.0);
    return static_cast<int8_t>(std::round(scaled));
}

// The flat frequency of a note in a folded group shown flat, or 0 when it is not drawn flat.
float FlatGroupFrequency(DLNote* note, const DLNoteData* rendered) {
    DLTrack* track = DLTrackRecord(-1);
    // Percussion is left out because it has its own band at the bottom of the pitch axis. The
    // group node must already be resolved, which NoteImageBuild does before calling this.
    if (track == nullptr || NoteDataIsPercussion(rendered) || note->groupNode == nullptr) return 0.0f;
    NoteGroupNode* group = NoteGroupOutermostFoldedOfNode(track, note->groupNode, nullptr);
    if (group == nullptr) return 0.0f;
    const Rect32 area = ViewRectInsidePanels(MainViewRect);
    const float height = static_cast<float>(area.bottom - area.top);
    const float fullSpan = FullPitchRange[1] - FullPitchRange[0];
    // Both values are divisors in the next step; written this way the test also refuses NaN.
    if (!(height > 0.0f) || !(fullSpan > 0.0f)) return 0.0f;
    const float viewSpan = ViewPitchRange[1] - ViewPitchRange[0];
    // Places the line half a header band above the group's highest pitch. The full span cancels
    // out, leaving 10.25 points x view span / height: with a view span of 40 and a height of 820
    // that is 0.5 above highPitch. The result therefore depends on the zoom at the time of
    // building.
    const float pitch = group->highPitch + 0.5f * (kGroupHeaderBand / (height / fullSpan)) * viewSpan / fullSpan;
    return static_cast<float>(DLPitchToFrequency(pitch, 440.0));
}

// Allocates the entry's per-frame arrays for n frames; false when memory fails.
bool AllocateFrames(NoteImageCacheEntry* entry, int32_t n) {
    // Asks for at least one element, because malloc(0) may return null and an image without frames
    // would then look like a memory failure.
    const size_t count = static_cast<size_t>(std::max(n, 1));
    entry->logFrequencies = static_cast<float*>(std::malloc(count * sizeof(float)));
    entry->frequencies = static_cast<float*>(std::malloc(count * sizeof(float)));
    entry->loudness = static_cast<float*>(std::malloc(count * sizeof(float)));
    entry->timeSteps = static_cast<float*>(std::malloc(count * sizeof(float)));
    entry->colours = static_cast<NoteImageColour*>(std::malloc(count * sizeof(NoteImageColour)));
    entry->pans = static_cast<int8_t*>(std::malloc(count));
    // Only the marks start at zero; the other arrays hold garbage until the caller has filled
    // them.
    entry->marks = static_cast<uint8_t*>(std::calloc(count, 1));
    // Arrays that did succeed stay in the entry on failure; the caller passes it to Abandon, which
    // frees them with it.
    return entry->logFrequencies != nullptr && entry->frequencies != nullptr && entry->loudness != nullptr &&
           entry->timeSteps != nullptr && entry->colours != nullptr && entry->pans != nullptr &&
           entry->marks != nullptr;
}

// The index of entry in the cache, or -1.
int32_t IndexOf(const NoteImageCacheEntry* entry) {
    const uint32_t count = NoteImageCacheEntryCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (NoteImageCacheEntryAt(i) == entry) return static_cast<int32_t>(i);
    }
    return -1;
}

// Removes an entry that could not be made, so no half-made image stays in the cache.
NoteImageCacheEntry* Abandon(NoteImageCacheEntry* entry) {
    const int32_t index = IndexOf(entry);
    // Removal frees the entry itself, so the pointer is dead afterwards. Returning null lets
    // callers leave with the result of this call.
    if (index >= 0) NoteImageCacheRemoveAt(static_cast<uint32_t>(index));
    return nullptr;
}

// Fills voice v's arrays of the entry from the voice body W (null: the voice could not be rendered).
void FillVoice(NoteImageCacheEntry* entry, uint32_t v, const DLNoteData* voice, const DLNoteData* rendered,
               float meanStep, bool flat, float flatLog) {
    float* logs = entry->voiceLogFrequencies[v];
    float* loud = entry->voiceLoudness[v];
    const int32_t n = entry->frameCount;
    if (voice == nullptr) {
        for (int32_t i = 0; i < n; ++i) {
            // A logarithm of -1 stands for no frequency, the same mark the main arrays use.
            logs[i] = -1.0f;
            loud[i] = 0.0f;
        }
        return;
    }
    // Turns the voice's offset into whole frames, rounding to the nearest: an offset of 0.25 with
    // a mean step of 0.01 gives 25.
    const int32_t delay = meanStep > 0.0f ? static_cast<int32_t>(voice->renderTimeOffset / meanStep + 0.5f) : 0;
    const int32_t bodyFrames = rendered->endFrame - rendered->firstFrame;
    const int32_t voiceFrames = NoteDataFrameCount(voice);
    auto logOf = [](float f) { return f > 0.0f ? std::log(f) : -1.0f; };
    const float silentLog = flat ? flatLog : logOf(NotePitchAtFrame(voice, voice->firstFrame));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t position = i - delay;
        // A voice is silent before its delay, after as many frames as the main body has, and past
        // its own end. With a delay of 25 and a body of 200 frames it can sound in frames 25 to
        // 224.
        if (i < delay || i >= delay + bodyFrames || position >= voiceFrames) {
            // Silent frames keep the voice's first pitch (or the flat line), so only the loudness
            // marks them as silent.
            logs[i] = silentLog;
            loud[i] = 0.0f;
            continue;
        }
        // NotePitchAtFrame takes the body's own frame number, hence firstFrame is added; FrameSums
        // below counts from 0 and takes the bare position.
        logs[i] = flat ? flatLog : logOf(NotePitchAtFrame(voice, voice->firstFrame + position));
        double sum = 0.0;
        double unused = 0.0;
        FrameSums(voice, position, &sum, &unused);
        loud[i] = ImageLoudness(sum);
    }
}

}  // namespace

float PercussionDisplayFreq(float frequency) {
    // With a low end of 30 Hz, 6174 Hz is shown at 31 Hz: 6144 Hz of range shrink to 1 Hz.
    const float low = FullFreqRange[0];
    return low + (frequency - low) / 6144.0f;
}

float PercussionDisplayFreqAtFrame(const DLNoteData* body, int32_t frame) {
    return PercussionDisplayFreq(NotePitchAtFrame(body, frame));
}

NoteImageCacheEntry* NoteImageBuild(DLNote* note, const DLNoteData* body, NoteImageCacheEntry* entry, int32_t gain,
                                    bool ghost, int64_t key, const NoteImageColour* colour, DLNoteData* rendered) {
    if (note == nullptr || body == nullptr) return nullptr;
    // Checked before anything is freed, so a full cache leaves a given entry as it was. The check
    // applies to rebuilds as well as to new images.
    if (NoteImageCacheEntryCount() >= static_cast<uint32_t>(kNoteImageCacheCapacity)) return nullptr;
    const bool isNew = entry == nullptr;
    if (isNew) {
        entry = NoteImageCacheAppend();
        if (entry == nullptr) return nullptr;
    } else {
        // Also frees the entry's highlights and column cache and sets the pointers to null, so the
        // new arrays do not leak the old ones.
        NoteImageFreeArrays(entry);
    }
    const int32_t s = DLTimeToFrame(-1, note->placementStart);
    const uint32_t imageKey = key == -1 ? body->id : static_cast<uint32_t>(key);

    // Holds only a body rendered here. One passed in as rendered never enters it and stays the
    // caller's.
    RenderedBody own;
    DLNoteData* r = rendered;
    if (r == nullptr) {
        if (FepRenderNote(const_cast<DLNoteData*>(body), &own.body, note, -1, kRenderModePreview, 0.0f, nullptr, 0,
                          0.0f, -1.0f) == 0 ||
            own.body == nullptr) {
            return Abandon(entry);
        }
        r = own.body;
    }
    const int32_t rFrames = NoteDataFrameCount(r);

    // The gain is written into r itself, so a body passed in as rendered is changed too. It comes
    // before the summary below, which therefore includes it.
    if (gain != 0 && r->harmonicCount > 0) {
        for (uint32_t h = 0; h < r->harmonicCount; ++h) {
            for (int32_t f = r->firstFrame; f < r->endFrame; ++f) {
                const float sum = NoteDataHarmonicAmplitude(r, h, f, kAllLayers);
                NoteDataSetHarmonicAmplitude(r, h, f, 0, DLGainFromDb(sum, static_cast<float>(gain)));
            }
        }
    }

    // Effects can move pitch and level away from the stored body, so the note's summary is taken
    // from the rendered one. The level is held at 0 or above because converting a negative float
    // to unsigned is undefined.
    if (body->effectCount > 0) {
        note->part.pitch = NoteDataPitchStatistics(r, 0, -1, -1, false, -1);
        note->part.frequency = static_cast<float>(DLPitchToFrequency(note->part.pitch, 440.0));
        note->part.volume = static_cast<uint32_t>(std::max(0.0f, NoteDataMeanValue(r, -1, -1, nullptr, 0.0f)));
    }
    // Must come before groupId is copied into the entry and before FlatGroupFrequency reads the
    // group node.
    DLNoteResolveGroup(DLTrackRecord(-1), note);

    // The mean step serves only to turn voice offsets into frames. Bodies with a step for each
    // frame use the average of those steps.
    float meanStep = r->timeStep;
    if (r->stepArray != nullptr && rFrames > 0) {
        double sum = 0.0;
        for (int32_t i = 0; i < rFrames; ++i) sum += r->stepArray[i];
        meanStep = static_cast<float>(sum / rFrames);
    }

    entry->voiceLogFrequencies = entry->voiceLoudness = nullptr;
    entry->voiceCount = 0;
    entry->tailFrames = 0;
    entry->endTime = note->placementEnd;
    uint8_t effectFlags = 0;
    EffectVoiceRecord records[kEffectVoiceRecordLimit] = {};
    uint16_t recordCount = 0;
    uint32_t voiceTotal = 0;
    const bool straight = StraightNotesActive();
    // In the straight view no voices or tails are collected, so the image is exactly as long as
    // the body.
    if (!straight) {
        voiceTotal = DLCollectVoices(r, note, kHarmonyType, kChordType, kReverbType, kDelayType, records, &recordCount,
                                     -1);
        for (uint16_t i = 0; i < recordCount; ++i) {
            const EffectVoiceRecord& record = records[i];
            if (record.entry == nullptr) continue;
            const uint32_t type = EffectKeyType(record.entry->key);
            if (type != kReverbType && type != kDelayType) continue;
            // An effect without voices only sets a flag for the view; one with voices lengthens
            // the image instead.
            if (record.voiceCount == 0) {
                effectFlags |= type == kReverbType ? kNoteImageReverb : kNoteImageDelay;
            } else if (r->timeStep > 0.0f) {
                const float tail = EffectVoiceTail(note, record.entry, record.voiceCount);
                // The longest tail wins, tails are not added up. A tail of 1.2 at a step of 0.01
                // gives 120 frames.
                entry->tailFrames = std::max(entry->tailFrames, static_cast<int32_t>(tail / r->timeStep + 0.5f));
            }
        }
    }
    // The entry keeps the number of voices in one byte.
    const uint32_t voiceCount = std::min<uint32_t>(voiceTotal, 255);

    int32_t first = r->firstFrame + s;
    // For a body of frames 0 to 200 placed at frame 1000 with a tail of 50, the image covers 1000
    // to 1250, so n is 250.
    int32_t end = r->endFrame + entry->tailFrames + s;
    const int32_t n = end - first;
    entry->body = body;
    entry->key = imageKey;
    entry->state = 0;
    entry->flags = 0;
    entry->highlightCount = 0;
    const uint16_t layer = r->layerBlock[0].layerId;
    // Only the entry's copy turns the no-layer id into 0; the colour look-up further down still
    // uses the original id.
    entry->layerId = layer == kNoLayerId ? 0 : layer;
    uint8_t flags = effectFlags;
    if (NoteDataIsPercussion(r)) flags |= kNoteImagePercussion;
    if ((r->flags & 0x80) != 0) flags |= kNoteImageBodyBit7;
    // A ghost drops the placement from both ends, so its range moves but n stays right.
    if (ghost) {
        flags |= kNoteImageGhost;
        first = r->firstFrame;
        end -= s;
    }
    if (NoteHasPitchQuantize(body, note)) flags |= kNoteImagePitchQuantize;
    entry->firstFrame = first;
    entry->endFrame = end;
    entry->frameCount = n;
    // Kept apart from the key, which a caller may choose freely: NoteImageCacheClear finds images
    // by this id.
    entry->bodyId = body->id;
    entry->groupId = note->groupId;
    entry->startFrequency = NoteHarmonicFreqAtFrame(body, 0, body->firstFrame, -1);
    // From here until the voice list is freed below, each early return has to free it first.
    if (n < 0 || !AllocateFrames(entry, n)) {
        EffectVoiceListFree(records, &recordCount);
        return Abandon(entry);
    }

    const float flatFrequency = FlatGroupFrequency(note, r);
    const bool flat = flatFrequency > 0.0f;
    const float flatLog = flat ? std::log(flatFrequency) : -1.0f;

    if (voiceCount > 0) {
        // Zeroed so that voices not yet allocated are null pointers, which free accepts if the
        // build stops halfway.
        entry->voiceLogFrequencies = static_cast<float**>(std::calloc(voiceCount, sizeof(float*)));
        entry->voiceLoudness = static_cast<float**>(std::calloc(voiceCount, sizeof(float*)));
        if (entry->voiceLogFrequencies == nullptr || entry->voiceLoudness == nullptr) {
            EffectVoiceListFree(records, &recordCount);
            return Abandon(entry);
        }
        // Set before the voices are filled, because NoteImageFreeArrays frees only as many voice
        // arrays as this count says.
        entry->voiceCount = static_cast<uint8_t>(voiceCount);
        uint32_t number = 0;
        for (uint16_t i = 0; i < recordCount; ++i) {
            const EffectVoiceRecord& record = records[i];
            for (uint16_t k = 0; k < record.voiceCount; ++k, ++number) {
                // Voices beyond the limit are still counted but neither allocated nor rendered.
                if (number >= voiceCount) continue;
                entry->voiceLogFrequencies[number] =
                    static_cast<float*>(std::malloc(static_cast<size_t>(std::max(n, 1)) * sizeof(float)));
                entry->voiceLoudness[number] =
                    static_cast<float*>(std::malloc(static_cast<size_t>(std::max(n, 1)) * sizeof(float)));
                if (entry->voiceLogFrequencies[number] == nullptr || entry->voiceLoudness[number] == nullptr) {
                    EffectVoiceListFree(records, &recordCount);
                    return Abandon(entry);
                }
                // Lives for one pass of the loop; FillVoice has copied what it needs before the
                // body is destroyed.
                RenderedBody voice;
                // A voice that cannot be rendered does not spoil the image: FillVoice gets null
                // and writes it as silent.
                const bool voiceMade =
                    record.entry != nullptr &&
                    FepRenderNote(const_cast<DLNoteData*>(body), &voice.body, note, -1, kRenderModePreview,
                                  record.voiceParameters[k], record.entry, static_cast<uint8_t>(k), 0.0f, -1.0f) != 0 &&
                    voice.body != nullptr;
                FillVoice(entry, number, voiceMade ? voice.body : nullptr, r, meanStep, flat, flatLog);
            }
        }
    }
    EffectVoiceListFree(records, &recordCount);

    NoteImageColour c{192, 192, 192};
    if (colour != nullptr) {
        c = *colour;
    } else {
        const RGBColor layerColour = DLLayerColourById(layer);
        c = NoteImageColour{layerColour.red, layerColour.green, layerColour.blue};
    }
    const bool percussion = NoteDataIsPercussion(r);
    for (int32_t i = 0; i < n; ++i) {
        // Tail frames repeat the last body frame: with n 250 and a tail of 50, frame 230 reads
        // position 199. For a body without frames this yields 0, which FrameSums treats as
        // silence.
        const int32_t j = std::max(0, std::min(i, n - 1 - entry->tailFrames));
        double a = 0.0;
        double p = 0.0;
        FrameSums(r, j, &a, &p);
        // The mean pan is the weighted sum over the amplitude, so silence needs its own case to
        // avoid dividing by zero.
        const double panValue = straight || a == 0.0 ? 0.0 : p / a;
        entry->pans[i] = PanByte(panValue);
        float f = 0.0f;
        if (percussion) {
            f = PercussionDisplayFreq(NotePitchAtFrame(r, r->firstFrame + j));
        } else if (flat) {
            // Tested before the straight view, so a folded group stays flat there too. The
            // amplitude is lowered after the pan was worked out, which leaves the pan untouched.
            f = flatFrequency;
            a *= kFlatGroupLoudnessShare;
            entry->flags |= kNoteImageFlat;
        } else if (straight) {
            f = note->part.frequency;
        } else {
            f = NotePitchAtFrame(r, r->firstFrame + j);
        }
        entry->logFrequencies[i] = f > 0.0f ? std::log(f) : -1.0f;
        entry->frequencies[i] = f;
        entry->loudness[i] = ImageLoudness(a);
        entry->timeSteps[i] = NoteDataFrameTimeStep(r, j);
        entry->colours[i] = c;
    }
    // Added with OR, since the loop may already have set kNoteImageFlat.
    entry->flags |= flags;

    // Runs only once the new image is complete, so a failed build leaves the previous image in the
    // cache.
    if (isNew && NoteImageCacheEntryCount() >= 2) {
        const uint32_t count = NoteImageCacheEntryCount();
        for (uint32_t i = 0; i < count; ++i) {
            NoteImageCacheEntry* old = NoteImageCacheEntryAt(i);
            // The ghost bit must agree as well; a note's ghost and its normal image may exist side
            // by side.
            if (old == entry || old->key != entry->key || old->body != body ||
                ((old->flags ^ entry->flags) & kNoteImageGhost) != 0) {
                continue;
            }
            // The items are copied because removing the old entry frees its own. The new entry
            // starts with none, so the old count fits the same limit.
            for (uint32_t h = 0; h < old->highlightCount; ++h) {
                auto* copy = static_cast<NoteHighlight*>(std::malloc(sizeof(NoteHighlight)));
                if (copy == nullptr) break;
                *copy = *old->highlights[h];
                entry->highlights[entry->highlightCount++] = copy;
            }
            // Removal shifts the later slots, but entry stays valid because the table holds
            // pointers. The loop must stop here, as i and count no longer match the table.
            NoteImageCacheRemoveAt(i);
            break;
        }
    }
    return entry;
}
