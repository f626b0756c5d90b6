// The mixer (see mixer.h). Playback holds RenderCacheMutex for the whole block, taken by a timed try
// within the block's budget, and allocates nothing but the tail buffers on a playback's first block and
// the sorted note order of each track; exports take no render-cache lock.
#include "render/mixer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "render/playback_position.h"
#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_selected_range.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/notes_in_start_order.h"
#include "document/render_cache_lock.h"
#include "document/tracks/track_solo.h"
#include "document/tracks/track_table.h"
#include "document/progress_overlay.h"
#include "render/scale_randomizing.h"
#include "platform/clocks.h"
#include "platform/debug_log_status.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"
#include "platform/wide_format.h"
#include "render/deferred_note_frees.h"
#include "render/effects/evolving_effects.h"
#include "render/fepple_cuts.h"
#include "render/harmonic_synthesis.h"
#include "render/mix_list.h"
#include "render/mixer_export_passes.h"
#include "render/output_format.h"
#include "render/playback_render_state.h"
#include "render/playback_state.h"
#include "render/render_chunks.h"

// Read only for exports with neither a source of nonzero id nor a single-track request: 0 mixes
// the named track, 1 follows the solo choice as playback does, and other values mix every slot in
// use.
uint8_t ExportScope = 2;
// One buffer per channel, holding the samples the last mixed block rendered past its end.
// PlaybackTailLength is their length and stays 0 while either allocation has failed, so the next
// block with a tail tries again.
float* PlaybackTailBuffers[2] = {nullptr, nullptr};
int32_t PlaybackTailLength = 0;

namespace {

constexpr uint32_t kProgressTextUnits = 256;
// A wait flag that waits for the lock without limit, and the budget it then allows (ms).
constexpr uint8_t kWaitForLock = 1;
constexpr int32_t kWaitingBudgetMs = 500;

// Adding 0.5 and truncating rounds to the nearest sample only for values of zero or more.
int32_t RoundSamples(double value) { return static_cast<int32_t>(value + 0.5); }

// The time budget of a playback block.
struct BlockBudget {
    double factor;  // share of the block's duration the mixer may use
    int32_t minMs;  // below this nothing useful can be done
    int32_t ms;     // the budget from t0
};

BlockBudget BudgetFactor() {
    BlockBudget budget{};
    budget.factor = PlaybackBufferDuration <= 0.08f ? 0.4 : (PlaybackBufferDuration <= 0.12f ? 0.6 : 0.7);
    budget.minMs = static_cast<int32_t>(budget.factor * 10 + 0.5);
    return budget;
}

// The unsigned subtraction keeps the result right when the tick counter wraps: from 0xFFFFFFF0 to
// 0x10 gives 32 ms.
int32_t Elapsed(uint32_t since) { return static_cast<int32_t>(GetTickCount() - since); }

// Whether the track slot is mixed (see DLRenderMix).
bool TrackIsMixed(int32_t slot, int32_t named, const NoteSet* source, bool singleTrack, bool fromPlayback,
                  bool anySolo) {
    if ((DLTracks[slot].flags & kTrackSlotInUse) == 0) return false;
    // A source whose id is 0 does not confine the mix to its track; it falls through to the rules
    // below.
    if (source != nullptr && source->id != 0) return slot == named;
    if (singleTrack) return slot == named;
    // A single soloed track is enough to silence all those that are not.
    const bool playbackTakes = !anySolo || DLTrackSolo[slot] != 0;
    if (fromPlayback) return playbackTakes;
    if (ExportScope == 0) return slot == named;
    if (ExportScope == 1) return playbackTakes;
    return true;
}

// The progress text of an export of the track.
void ExportText(char16_t* text, int32_t track) {
    // Up to kProgressTextUnits units are written, so the caller's array must be at least that
    // long.
    const char16_t* name = FepNameById(FepIdOfTrack(track));
    char16_t format[kProgressTextUnits];
    LoadString(0, "MGS_DLexportingf", format, kProgressTextUnits);
    fb_swprintf(text, kProgressTextUnits, format, name != nullptr ? name : u"Fep");
}

// The playback side of one track: the block in one or two segments around the loop end.
struct PlaybackBlock {
    float* const* out;
    uint32_t channels;
    int32_t start;       // block start after the loop adjustment
    int32_t end;
    int32_t tail;
    int32_t total;       // len + tail
    int32_t loopStart;   // ls, samples
    // Without a loop this is the block end plus the tail, and loopStart is the block start.
    int32_t loopEnd;     // le, samples
    bool looping;        // a loop is in force (le is the loop's end, not the block's)
    uint32_t t0;
    int32_t budgetMs;
    const NoteSet* source;
};

// Mixes one track into the shared buffer, segment by segment, each carrying an extra tail. With
// block 1000 to 2000, tail 100 and loop 0 to 1600, the first segment is [1000, 1700) at offset 0.
// It reaches the loop end, so the second is [0, 500) at offset 600, which fills the 1100 samples.
void MixPlaybackTrack(const PlaybackBlock& block, int32_t track, const uint32_t* indexes, uint32_t noteCount) {
    MixRecord* records = MixListRecords();
    if (records == nullptr) return;
    const double rate = OutputFormat.sampleRate;
    int32_t segStart = block.start;
    int32_t segLength = std::min(block.end, block.loopEnd) + block.tail - block.start;
    int32_t outOffset = 0;
    int32_t loopOffset = 0;
    while (segLength > 0 && outOffset < block.total) {
        segLength = std::min(segLength, block.total - outOffset);
        const uint32_t segmentBegan = GetTickCount();
        // Each segment gets budget in proportion to its length: 700 of 1100 samples with 40 ms
        // gives about 25 ms, of which collecting may use 23.
        const double share = std::min(1.0, static_cast<double>(segLength) / block.total) * block.budgetMs;
        uint32_t count = 0;
        DLCollectMixList(track, indexes, noteCount, segStart, segStart + segLength, block.source, records, &count,
                         static_cast<int32_t>(share * 0.9 + 0.5));
        for (uint32_t r = 0; r < count; ++r) {
            const MixRecord& record = records[r];
            // Half of the shorter of the two frame lengths, in whole samples: 441 and 450 give
            // 220.
            const int32_t halfFrame = std::min(record.samplesPerFrame, SecondsToSamples(record.timeStep)) / 2;
            // The buffer covers [block start, block end + tail); this segment fills its part of it.
            DLMixHarmonicLayer(block.out, record.renderBody, record.harmonic, record.startSample + loopOffset, track,
                               block.start, block.end + block.tail, outOffset, segLength, record.layer,
                               block.channels, true, halfFrame, record.samplesPerFrame);
            // The check follows the mixing, so a non-empty list yields at least one layer even
            // when time is up. As the list runs loudest first, what gets dropped is the quietest
            // part.
            if (Elapsed(segmentBegan) >= static_cast<int32_t>(share) || Elapsed(block.t0) >= block.budgetMs) break;
        }
        const int32_t segEnd = segStart + segLength;
        int32_t next;
        // The segment's end is compared without its tail, since the tail is rendered beyond the
        // loop end on purpose. The second condition keeps an empty loop from wrapping.
        if (segEnd - block.tail >= block.loopEnd && block.loopEnd > block.loopStart) {
            // These calls come before the next segment is collected, so the new pass is collected
            // with their results in place.
            DLFeppleFinishLoopPass(track, static_cast<float>(block.loopStart / rate),
                                   static_cast<float>(block.loopEnd / rate));
            DLLoopPassEffects(block.source);
            RandomizeScales(-1);
            next = block.loopStart;
            // Moves the loop start onto the block start; the segment's place further into the
            // buffer is passed separately as outOffset.
            loopOffset = block.start - block.loopStart;
        } else {
            next = segEnd - block.tail;
        }
        // Advancing by the length without the tail makes the next segment overlap this one's tail.
        outOffset += segLength - block.tail;
        const int32_t remaining = block.total - outOffset;
        segStart = next;
        segLength = std::min(remaining, block.loopEnd - std::max(block.loopStart, next) + block.tail);
        // A segment no longer than the tail brings no new samples and would leave outOffset where
        // it is, so the loop has to end here.
        if (segLength <= block.tail) break;
    }
    DLReleasePlayedRenderBodies(static_cast<float>(block.end / rate),
                                block.looping ? static_cast<float>(block.loopEnd / rate) : 0.0f);
}

// The cross-fade of the previous block's tail into this block, and the new tail kept.
void CrossFadeTail(float* const* out, uint32_t channels, int32_t len, int32_t tail) {
    if (tail <= 0) return;
    // A first block or a changed tail length has no matching earlier tail, so the buffers are
    // remade and nothing is faded.
    if (PlaybackChunkAtStart || PlaybackTailLength != tail) {
        for (float*& buffer : PlaybackTailBuffers) {
            delete[] buffer;
            buffer = nullptr;
        }
        PlaybackTailLength = 0;
        PlaybackTailBuffers[0] = new (std::nothrow) float[tail]();
        PlaybackTailBuffers[1] = new (std::nothrow) float[tail]();
        if (PlaybackTailBuffers[0] == nullptr || PlaybackTailBuffers[1] == nullptr) return;
        PlaybackTailLength = tail;
    } else {
        for (uint32_t c = 0; c < channels; ++c) {
            for (int32_t i = 0; i < tail; ++i) {
                // The new block's weight rises from 0: with a tail of 4 it is 0, 0.25, 0.5, 0.75,
                // and the old tail takes the rest.
                const float fade = static_cast<float>(i) / static_cast<float>(tail);
                out[c][i] = out[c][i] * fade + (1.0f - fade) * PlaybackTailBuffers[c][i];
            }
        }
    }
    for (uint32_t c = 0; c < channels; ++c) std::copy(out[c] + len, out[c] + len + tail, PlaybackTailBuffers[c]);
}

}  // namespace

// Returns 0 for bad arguments, a bad track or a failed export track, otherwise 1. A playback block
// given up for lack of time also returns 1, with nothing mixed into out.
int32_t DLRenderMix(float* const* out, int32_t start, int32_t end, uint32_t channels, const NoteSet* source,
                    bool fromPlayback, bool singleTrack, int32_t track, RenderChunk* chunk, uint8_t waitFlag,
                    int32_t tail, uint32_t t0) {
    if (out == nullptr || channels < 1 || channels > kMaxOutputChannels || OutputFormat.sampleRate == 0) return 0;
    const double rate = OutputFormat.sampleRate;
    const int32_t len = std::max(0, end - start);
    // Limiting the tail to the block length is what CrossFadeTail relies on; exports have no tail.
    tail = fromPlayback ? std::clamp(tail, 0, len) : 0;
    const int32_t total = len + tail;
    const double seconds = total / rate;

    // 1. Budget and lock (playback only).
    BlockBudget budget = BudgetFactor();
    bool locked = false;
    if (fromPlayback) {
        if (!PlaybackPreviewing && (waitFlag & kWaitForLock) != 0) {
            WaitForMutex(&RenderCacheMutex, kWaitForever);
            budget.ms = kWaitingBudgetMs;
        } else {
            // The wait may use a tenth of the block less than the full budget, which leaves time
            // to mix. For 100 ms at factor 0.6 it ends about 50 ms after t0, leaving some 10 ms,
            // above the minimum of 6.
            const int32_t timeout = static_cast<int32_t>(seconds * 1000 * (budget.factor - 0.1) - Elapsed(t0));
            if (timeout <= budget.minMs) return 1;
            if (WaitForMutex(&RenderCacheMutex, timeout) != 0) return 1;
            budget.ms = static_cast<int32_t>(seconds * 1000 * budget.factor) - Elapsed(t0);
            if (budget.ms <= budget.minMs) {
                ReleaseMutex(&RenderCacheMutex);
                return 1;
            }
        }
        locked = true;
    }
    const auto unlock = [&locked]() {
        if (locked) ReleaseMutex(&RenderCacheMutex);
        locked = false;
    };

    // 2. Track.
    int32_t named = track;
    // A source decides the track before the track argument does; a negative argument without a
    // source means the playback track.
    if (source != nullptr) {
        named = DLTargetTrack(source);
    } else if (track >= 0) {
        singleTrack = true;
    } else {
        named = PlaybackTrack;
    }
    if (named < 0 || named >= static_cast<int32_t>(DLNumTracks)) {
        unlock();
        return 0;
    }

    // 3. Progress.
    const bool chunkLess = chunk == nullptr;
    if (!fromPlayback && (chunkLess || chunk->index == 0)) {
        BeginBusyCursor();
        char16_t text[kProgressTextUnits];
        ExportText(text, named);
        DebugLogStatus(0, 0, text);
        // A chunked export always shows progress; a chunkless one does above 5 s, or above 1 s
        // when not limited to a single track.
        if (!chunkLess || seconds > 5.0 || (seconds > 1.0 && !singleTrack)) BeginProgress(text, 0, 0, 0, true, -1);
    }

    // 4. Loop window (playback only).
    int32_t loopStart = start;
    int32_t loopEnd = end + tail;
    const bool looping = fromPlayback && DLIsLoopPlayback();
    if (looping) {
        float rs = -1.0f;
        float re = -1.0f;
        CurrentFepTimeRange(&rs, &re);
        loopStart = RoundSamples(std::max(0.0f, rs) * rate);
        loopEnd = RoundSamples(re * rate);
        // Folds a start at or past the loop end back into the loop: with loop 500 to 1500, 1700
        // becomes 700. A start before the loop is left alone and plays into it. The length test
        // also prevents a modulo by zero.
        if (loopEnd > loopStart && loopEnd <= start) {
            start = loopStart + (start - loopEnd) % (loopEnd - loopStart);
            end = start + len;
        }
        // A block that reaches the end of a loop marked for re-rendering gets a tenth of its
        // duration less, 50 ms instead of 60 for 100 ms at factor 0.6, and is given up if too
        // little remains.
        if (PlaybackLoop.active != 0 && end >= loopEnd && PlaybackLoop.rerender != 0 &&
            (waitFlag & kWaitForLock) == 0) {
            budget.ms = static_cast<int32_t>(seconds * 1000 * (budget.factor - 0.1)) - Elapsed(t0);
            if (budget.ms <= budget.minMs) {
                unlock();
                return 1;
            }
        }
    }

    // 5 to 7. Tracks.
    const bool anySolo = DLAnyTrackSolo();
    const int32_t trackCount = static_cast<int32_t>(std::min<uint32_t>(DLNumTracks, kMaxTracks));
    for (int32_t slot = 0; slot < trackCount; ++slot) {
        if (!TrackIsMixed(slot, named, source, singleTrack, fromPlayback, anySolo)) continue;
        DLNoteList& list = DLTracks[slot].noteLists[0];
        if (fromPlayback && PlaybackChunkAtStart) {
            for (uint32_t i = 0; i < list.count; ++i) list.notes[i].flags &= ~kNoteInPlaybackWindow;
        }
        // The source's notes stand in for its own track's; other tracks play all their notes.
        const NoteSet* notes = source != nullptr && DLTargetTrack(source) == slot ? source : nullptr;
        uint32_t noteCount = 0;
        // The returned array belongs to this loop, which frees it once the track is mixed.
        uint32_t* indexes = NotesInStartOrder(slot, fromPlayback && PlaybackChunkAtStart, true, notes, &noteCount);
        int32_t result = 1;
        if (fromPlayback) {
            const PlaybackBlock block{out, channels, start, end, tail, total, loopStart, loopEnd, looping, t0,
                                    budget.ms, notes};
            MixPlaybackTrack(block, slot, indexes, noteCount);
        } else {
            const ExportTrackMix mix{out, start, end, channels, slot, indexes, noteCount, chunk, singleTrack,
                                     static_cast<uint32_t>(trackCount)};
            result = DLMixExportTrack(mix);
        }
        std::free(indexes);
        // Only an export can bring 0 here, as playback leaves result at 1, so this return never
        // happens with the lock held.
        if (result == 0) return 0;
    }

    // 8. Block tail.
    if (fromPlayback) {
        // Runs once, after all tracks are summed into out, because the saved tail is that of the
        // whole mix.
        CrossFadeTail(out, channels, end - start, tail);
        unlock();
        return 1;
    }

    // 9. End.
    if (!chunkLess) {
        if (chunk->index == 0) SetProgress(100, nullptr, false);
        return 1;
    }
    EndBusyCursor();
    DebugLogStatus(0, 0, u"");
    EndProgress();
    return 1;
}
