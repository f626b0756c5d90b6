// The mix-list collector (see mix_list.h). Phase A searches each note list backwards from the window's
// end for the notes that sound in it and marks them; phase B renders their voices for the window and
// lists every layer loud enough for the current density of the mix. Allocates only the list itself, on
// first use; everything else lives on the stack or in the note bodies' render-body arrays.
#include "render/mix_list.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <new>

#include "audio_io/input_recording_state.h"
#include "render/playback_position.h"
#include "document/timing/bar_lines.h"
#include "document/effect_type_constants.h"
#include "document/feps/fep_selected_range.h"
#include "document/analysis/input_activity.h"
#include "document/analysis/input_layer_recording.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/render_cache_lock.h"
#include "document/tracks/track_bin_width.h"
#include "document/tracks/track_table.h"
#include "document/selection/edit_mode.h"
#include "platform/clocks.h"
#include "render/effects/evolving_effects.h"
#include "render/effects/voice_collection.h"
#include "render/harmonic_synthesis.h"
#include "render/meter_bands.h"
#include "render/mix_gains.h"
#include "render/note_rendering.h"
#include "render/output_format.h"
#include "render/render_bodies.h"

namespace {

// Body flag values the collector tests: shifted pitch moves, and a live note's pending state.
constexpr int16_t kBodyShiftsPitch = 0x80;
constexpr int16_t kBodyLiveHeld = 0x800;
constexpr int16_t kBodyLiveDone = 0x8;
// Notes are never searched more than this before the window (seconds).
constexpr float kSearchReach = 30.0f;
// Tolerance of the window edges (seconds).
constexpr float kWindowSlack = 0.02f;
constexpr float kEndSlack = 0.01f;
// Windows this wide drop percussion, and then long-ended notes, first.
constexpr int32_t kDenseWindow = 193;
constexpr int32_t kCrowdedWindow = 769;
// The backward jump of list 0 in long tracks.
constexpr uint32_t kJumpStep = 1024;

// The mixer's list (MixListRecords); used by the playback thread alone.
MixRecord* MixList = nullptr;

// Nearest sample, halves up, on both sides of zero: a note that starts within the track's first half
// frame has its first frame window before sample 0, and rounding that toward zero would place the
// whole note one sample later than the same note anywhere else on the timeline.
int32_t RoundSamples(double value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

// One note list scanned by a collection, and its window [low, high] of positions (both -1 when none).
struct ScanList {
    DLNote* notes;            // the records the positions refer to
    const uint32_t* order;    // position -> note index; null for the identity from `first`
    uint32_t first;           // the first position
    uint32_t end;             // one past the last position
    bool isTrackList;         // list 0 or 1 (a track's notes) rather than the live notes
    bool isAppended;          // list 1: the notes a running recording appended
    int32_t low = -1;
    int32_t high = -1;

    // Whether the position names a note of the list's records (a set may name notes that are gone).
    bool Has(int32_t position, uint32_t recordCount) const {
        const uint32_t index = order != nullptr ? order[position] : static_cast<uint32_t>(position);
        return index < recordCount;
    }
    DLNote* At(int32_t position) const {
        const uint32_t index = order != nullptr ? order[position] : static_cast<uint32_t>(position);
        return &notes[index];
    }
};

// Half a frame of a note in seconds: half its time step, for percussion at most half its analysed spf.
float HalfFrame(const DLNote* note, const DLNoteData* body, int32_t track) {
    float half = DLNoteTimeStep(note, track) * 0.5f;
    const int32_t frames = NoteDataFrameCount(body);
    if (NoteDataIsPercussion(body) && frames > 0) {
        half = std::min(half, (note->sourceEnd - note->sourceStart) / static_cast<float>(frames) * 0.5f);
    }
    return half;
}

// State shared by the passes of one collection.
struct Collection {
    int32_t track;
    int32_t s0, s1;
    double rate;
    float t0Seconds, t1Seconds;
    float margin;
    const NoteSet* source;
    bool unpitchedRange;  // edit mode 64 with a frequency range on the source
    float threshold;      // F, the loudness factor
    MixRecord* records;
    uint32_t* count;
    float energies[kMeterBandCount] = {};
    uint32_t started;     // tick at which phase B began
    int32_t budgetB;
    bool full = false;

    bool OutOfTime() const { return static_cast<int32_t>(GetTickCount() - started) >= budgetB; }
};

// The frequency width of a note's partials in the unpitched edit mode: the spacing of its first two
// harmonics, else the track's analysis bin width.
float PartialWidth(const DLNoteData* body, int32_t track) {
    if (body->harmonicCount >= 2 && body->harmonics[0] != nullptr && body->harmonics[1] != nullptr) {
        const float f0 = body->harmonics[0]->frequency[0];
        const float f1 = body->harmonics[1]->frequency[0];
        if (f0 > 0.0f && f1 > 0.0f && f1 - f0 > 0.0f) return f1 - f0;
    }
    return DLTrackBinWidth(track);
}

// Lists the loud layers of one render body. False when the list filled up.
bool ListLayers(Collection& c, DLNoteData* renderBody, const DLNote* note, float threshold, float width,
                int32_t spfS, int32_t startSample, bool meter) {
    const int32_t m = NoteDataFrameCount(renderBody);
    if (m < 1) return true;
    const int32_t pitchFrames = NoteDataPitchFrameCount(renderBody);
    const int32_t stride = std::max(2, m >> 4);
    const int32_t lead = std::min(4, m / 4);
    const int32_t probeEnd = std::min(8 * stride, m);
    const float timeStep = DLNoteTimeStep(note, c.track);
    for (uint32_t h = 0; h < renderBody->harmonicCount; ++h) {
        const DLHarmonicData* harmonic = renderBody->harmonics[h];
        if (harmonic == nullptr || harmonic->amplitude == nullptr) continue;
        for (uint32_t k = 0; k < renderBody->layerCounts[h]; ++k) {
            const float f = harmonic->frequency[k * pitchFrames];
            if (c.unpitchedRange &&
                (f - width / 2 >= c.source->upperFrequency || f + width / 2 < c.source->lowerFrequency)) {
                return true;  // this render body lies outside the edited band: none of it is listed
            }
            const uint16_t* amplitudes = harmonic->amplitude + static_cast<size_t>(k) * m;
            uint16_t peak = 0;
            for (int32_t t = 0; t < lead; ++t) peak = std::max(peak, amplitudes[t]);
            for (int32_t t = lead; t < probeEnd; t += stride) peak = std::max(peak, amplitudes[t]);
            if (static_cast<float>(peak) < threshold) continue;
            if (meter) c.energies[FreqToMeterBand(f)] += DLNoteMixGain(renderBody, c.track, f) * peak;
            c.records[(*c.count)++] = MixRecord{renderBody, static_cast<uint8_t>(h), static_cast<uint8_t>(k), timeStep,
                                                spfS, startSample, static_cast<float>(peak)};
            if (*c.count >= kMixListCapacity) {
                c.full = true;
                return false;
            }
        }
    }
    return true;
}

// Renders the voices of one note for the window (pass 0 the main voice, pass 1 the added-sound voices)
// and lists their layers. False when the collection must end (list full or time spent).
bool CollectNote(Collection& c, DLNote* note, const ScanList& list, uint32_t pass) {
    DLNoteData* body = note->part.body;
    if (body == nullptr) return true;
    if (list.isAppended && (body->flags & kBodyLiveHeld) != 0 && (body->flags & kBodyLiveDone) == 0) return true;
    const int32_t frames = NoteDataFrameCount(body);
    if (frames < 1) return true;
    const int32_t spfS = RoundSamples((note->sourceEnd - note->sourceStart) / frames * c.rate);
    if (spfS < 1) return true;
    const float half = HalfFrame(note, body, c.track);
    float threshold = c.threshold;
    if ((body->flags & kBodyShiftsPitch) != 0 && body->pitch != nullptr && body->pitch[0] > 1000.0f) threshold *= 0.5f;
    const float width = c.unpitchedRange ? PartialWidth(body, c.track) : 0.0f;
    if (pass == 0) DLEvolveNoteEffects(note, c.t1Seconds - c.t0Seconds);

    EffectVoiceRecord voices[kEffectVoiceRecordLimit];
    uint16_t voiceRecords = 0;
    uint32_t voiceCount = 0;
    if (pass == 1) {
        if (body->renderCacheCount == 0 || body->renderCache[0] == nullptr) return true;
        voiceCount = DLCollectVoices(body->renderCache[0], note, 0, 19, 8, 12, voices, &voiceRecords, c.track);
        if (voiceCount == 0) {
            EffectVoiceListFree(voices, &voiceRecords);
            return true;
        }
    }
    if (!DLNoteDataReserveRenderBodies(body, static_cast<uint16_t>(std::min<uint32_t>(voiceCount + 1, 65535)))) {
        EffectVoiceListFree(voices, &voiceRecords);
        return true;
    }

    const int32_t startSample = DLNoteFirstFrameSample(note, c.rate);
    const bool listLayers = pass != 0 || RoundSamples((note->placementEnd + half) * c.rate) > c.s0;
    const bool meter = pass == 0 && list.isTrackList;
    const float neededUntil = note->placementEnd + DLNoteDataLatestVoiceOffset(body);
    bool goOn = true;
    // Slot 0 is the main voice; slots 1, 2 ... the listed voices in order.
    uint32_t slot = pass == 0 ? 0 : 1;
    const uint16_t recordsToWalk = pass == 0 ? 1 : voiceRecords;
    for (uint16_t r = 0; r < recordsToWalk && goOn; ++r) {
        const uint16_t voicesOfRecord = pass == 0 ? 1 : voices[r].voiceCount;
        for (uint16_t v = 0; v < voicesOfRecord && goOn; ++v, ++slot) {
            const EffectEntry* entry = pass == 0 ? nullptr : voices[r].entry;
            const float parameter = pass == 0 ? 0.0f : voices[r].voiceParameters[v];
            if (pass == 1 && entry == nullptr) continue;
            const bool isNew = slot >= body->renderCacheCount;
            DLNoteData* fresh = nullptr;
            DLNoteData** target = isNew ? &fresh : &body->renderCache[slot];
            const int32_t rendered = FepRenderNote(body, target, note, c.track, kRenderModeWindow, parameter, entry,
                                                   static_cast<uint8_t>(pass == 0 ? 0 : v), c.t0Seconds, c.t1Seconds);
            if (rendered == 1 && *target != nullptr) {
                DLNoteData* renderBody = *target;
                if (isNew) DLNoteDataAddRenderBody(note, renderBody, c.track, neededUntil);
                if (listLayers) goOn = ListLayers(c, renderBody, note, threshold, width, spfS, startSample, meter);
            }
            if (goOn && c.OutOfTime()) goOn = false;
        }
    }
    EffectVoiceListFree(voices, &voiceRecords);
    return goOn;
}

// Whether phase A admits note i of a list (see DLCollectMixList). *stop is set when list 0 reaches
// notes that ended too long before the window to search further.
bool SoundsInWindow(const Collection& c, const ScanList& list, DLNote* note, bool selection, float left, float now,
                    bool looping, float rangeLength, bool* stop) {
    if (note->placementStart > c.t1Seconds + kWindowSlack) return false;
    if (note->placementEnd < left - kWindowSlack) {
        if (!list.isAppended && note->placementStart + kSearchReach < left - kWindowSlack) *stop = true;
        return false;
    }
    if (list.isAppended && InputRecordingInProgress) {
        if (looping && rangeLength - 0.2f <= now - note->sourceStart) return false;
        if (now > note->sourceEnd) return false;
    }
    if (!list.isAppended && !selection && !DLNoteIsVisible(note, c.track, true, false)) return false;
    const DLNoteData* body = note->part.body;
    if (body == nullptr) return false;
    const float half = HalfFrame(note, body, c.track);
    if (RoundSamples((note->placementEnd + DLNoteDataLatestVoiceOffset(body) + half) * c.rate) <= c.s0) return false;
    if (RoundSamples((note->placementStart - half) * c.rate) >= c.s1) return false;
    return DLNoteMixGain(body, c.track, 0.0f) != 0.0f;
}

void ClearWindowMarks(ScanList& list, uint32_t recordCount) {
    if (list.high < 0) return;
    for (int32_t i = std::max(0, list.low); i <= list.high; ++i) {
        if (list.isTrackList && !list.Has(i, recordCount)) continue;
        DLNote* note = list.At(i);
        note->flags &= ~kNoteInPlaybackWindow;
        DLNoteData* body = note->part.body;
        if (body == nullptr) continue;
        body->flags &= static_cast<int16_t>(~kNoteDataRefreshRender);
        for (uint16_t r = 0; r < body->renderCacheCount; ++r) {
            if (body->renderCache[r] != nullptr) body->renderCache[r]->flags &= static_cast<int16_t>(~kNoteDataRefreshRender);
        }
    }
}

}  // namespace

MixRecord* MixListRecords() {
    // Made once and kept for the life of the process: playback must not allocate block by block.
    if (MixList == nullptr) MixList = new (std::nothrow) MixRecord[kMixListCapacity];
    return MixList;
}

bool MixListQuickSort(MixRecord* records, uint32_t n) {
    if (n < 2) return true;
    std::unique_ptr<int32_t[]> lows(new (std::nothrow) int32_t[n]);
    std::unique_ptr<int32_t[]> highs(new (std::nothrow) int32_t[n]);
    if (!lows || !highs) return false;
    uint32_t depth = 0;
    lows[depth] = 0;
    highs[depth] = static_cast<int32_t>(n) - 1;
    ++depth;
    while (depth > 0) {
        --depth;
        const int32_t low = lows[depth];
        const int32_t high = highs[depth];
        if (low >= high) continue;
        // Partition around the first record: louder ones before it, the rest after.
        const MixRecord pivot = records[low];
        int32_t boundary = low;
        for (int32_t i = low + 1; i <= high; ++i) {
            if (records[i].peak > pivot.peak) std::swap(records[++boundary], records[i]);
        }
        std::swap(records[low], records[boundary]);
        // Each range pushed is a strict part of the popped one, so at most n ranges wait at once.
        if (depth + 2 > n) return false;
        lows[depth] = low;
        highs[depth] = boundary - 1;
        ++depth;
        lows[depth] = boundary + 1;
        highs[depth] = high;
        ++depth;
    }
    return true;
}

void MixListSort(MixRecord* records, uint32_t n) {
    if (n > kMixListSwapSortLimit) {
        if (MixListQuickSort(records, n)) return;
    }
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t i = 0; i + 1 < n; ++i) {
            if (records[i].peak < records[i + 1].peak) {
                std::swap(records[i], records[i + 1]);
                swapped = true;
            }
        }
    }
}

float DLFixedReverbTail() { return DLEffectParamMaximum(8, 0) * DLEffectParamMaximum(8, 1); }

float DLFixedDelayTail(int32_t track) {
    const DLTrack* record = TrackWithBars(track);
    if (record == nullptr) return 0.0f;
    float previous = record->startTime;
    float longest = 0.0f;
    for (uint32_t k = 0; k < record->barCount && k < kMaxBarLines; ++k) {
        const float line = record->tables->barLineTimes[k];
        longest = std::max(longest, line - previous);
        previous = line;
    }
    return 2.0f * longest;
}

float DLMixWindowMargin(int32_t track) { return std::max(DLFixedReverbTail(), DLFixedDelayTail(track)); }

void DLCollectMixList(int32_t track, const uint32_t* noteIndexes, uint32_t noteCount, int32_t s0, int32_t s1,
                      const NoteSet* source, MixRecord* records, uint32_t* count, int32_t budgetMs) {
    assert(MutexHeldByThisThread(&RenderCacheMutex));
    *count = 0;
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr || records == nullptr || OutputFormat.sampleRate == 0) return;
    const uint32_t tick0 = GetTickCount();
    const bool selection = NoteSelectionLockedTest(source);
    const bool looping = DLIsLoopPlayback();
    float rs = -1.0f;
    float re = -1.0f;
    CurrentFepTimeRange(&rs, &re);
    const float now = DLPlaybackTime(0);

    Collection c{};
    c.track = track;
    c.s0 = s0;
    c.s1 = s1;
    c.rate = OutputFormat.sampleRate;
    c.t0Seconds = static_cast<float>(s0 / c.rate);
    c.t1Seconds = static_cast<float>(s1 / c.rate);
    c.margin = DLMixWindowMargin(track);
    c.source = source;
    c.unpitchedRange = source != nullptr && EditMode == kEditModeUnpitched && source->upperFrequency > 0.0f;
    c.records = records;
    c.count = count;
    const float left = c.t0Seconds - c.margin;

    // The lists: live notes, the notes a running recording appended, and the track's notes in order.
    uint32_t liveCount = 0;
    DLNote* liveNotes = nullptr;
    if (InputLayerRecordingActive(0, 0)) {
        DLRefreshLiveNotes(c.t0Seconds, c.t1Seconds);
        liveNotes = InputLiveNotes(&liveCount);
    }
    DLNoteList& notes = record->noteLists[0];
    const uint32_t n = noteIndexes != nullptr ? noteCount : 0;
    const int32_t appendedFrom = source == nullptr ? InputRecordingFirstNote : -1;
    const uint32_t sortedEnd = appendedFrom >= 0 ? std::min(n, static_cast<uint32_t>(appendedFrom)) : n;
    ScanList live{liveNotes, nullptr, 0, liveCount, false, false};
    ScanList appended{notes.notes, nullptr, sortedEnd, appendedFrom >= 0 ? notes.count : sortedEnd, true, true};
    ScanList sorted{notes.notes, noteIndexes, 0, sortedEnd, true, false};
    if (liveCount > 0) {
        live.low = 0;
        live.high = static_cast<int32_t>(liveCount) - 1;
    }

    // Phase A: find and mark the notes sounding in the window, the appended list first.
    int64_t work = 0;
    const int32_t budgetA = static_cast<int32_t>(budgetMs * 0.3);
    bool outOfTime = false;
    for (ScanList* list : {&appended, &sorted}) {
        if (outOfTime || list->notes == nullptr || list->end <= list->first) continue;
        if (list == &sorted && noteIndexes == nullptr) continue;
        uint32_t upper = list->end;
        if (!list->isAppended) {
            while (upper >= kJumpStep + 1 && list->Has(upper - kJumpStep - 1, notes.count) &&
                   list->At(upper - kJumpStep - 1)->placementStart >= c.t1Seconds + kWindowSlack) {
                upper -= kJumpStep;
            }
        }
        for (int32_t i = static_cast<int32_t>(upper) - 1; i >= static_cast<int32_t>(list->first); --i) {
            if (i % 256 == 0 && static_cast<int32_t>(GetTickCount() - tick0) >= budgetA) outOfTime = true;
            if (!list->Has(i, notes.count)) {
                if (outOfTime) break;
                continue;
            }
            DLNote* note = list->At(i);
            bool stop = false;
            if (SoundsInWindow(c, *list, note, selection, left, now, looping, re - rs, &stop)) {
                const DLNoteData* body = note->part.body;
                work += static_cast<int64_t>(note->part.volume) * std::max<int32_t>(1, body->renderCacheCount);
                note->flags |= kNoteInPlaybackWindow;
                if (list->high < 0) list->high = i;
                list->low = i;
            }
            if (stop || outOfTime) break;
        }
    }
    if (appended.high < 0 && sorted.high < 0 && live.high < 0) return;

    // Phase B: render and list, in two passes (main voices, then added-sound voices).
    c.threshold = std::clamp(static_cast<float>(work) / 32768.0f, 1.0f, 32.0f);
    c.budgetB = static_cast<int32_t>(budgetMs * 0.6 + 0.5);
    c.started = GetTickCount();
    bool ended = false;
    for (uint32_t pass = 0; pass < 2 && !ended && !c.full; ++pass) {
        for (ScanList* list : {&live, &appended, &sorted}) {
            if (ended || list->high < 0) continue;
            if (list == &live && pass != 0) continue;
            const int32_t low = std::max(0, list->low);
            const int32_t span = list->high - low + 1;
            for (int32_t step = 0; step < span && !ended; ++step) {
                const int32_t i = pass == 0 ? low + step : list->high - step;
                if (list->isTrackList && !list->Has(i, notes.count)) continue;
                DLNote* note = list->At(i);
                if (list->isTrackList) {
                    if ((note->flags & kNoteInPlaybackWindow) == 0) continue;
                } else if (note->placementEnd < c.t0Seconds || note->placementStart > c.t1Seconds) {
                    continue;
                }
                const DLNoteData* body = note->part.body;
                if (body == nullptr) continue;
                if (span >= kDenseWindow && NoteDataIsPercussion(body) &&
                    !(pass == 0 && note->placementEnd >= c.t0Seconds - kEndSlack)) {
                    continue;
                }
                if (span >= kCrowdedWindow && note->placementEnd < c.t0Seconds - kEndSlack) {
                    const float reach = std::max(1.0f, std::min(DLNoteDataLatestVoiceOffset(body),
                                                                c.margin * 768.0f / static_cast<float>(span - 768)));
                    if (note->placementEnd < c.t0Seconds - kEndSlack - reach) {
                        note->flags &= ~kNoteInPlaybackWindow;
                        continue;
                    }
                }
                if (!CollectNote(c, note, *list, pass)) ended = true;
            }
        }
    }

    for (ScanList* list : {&live, &appended, &sorted}) ClearWindowMarks(*list, notes.count);
    DLSetSpectrumMeter(c.energies);
    MixListSort(records, *count);
}
