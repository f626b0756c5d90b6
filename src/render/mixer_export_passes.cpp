// Export passes of the mixer (see mixer_export_passes.h).
#include "render/mixer_export_passes.h"

#include <algorithm>
#include <cmath>

#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "document/progress_overlay.h"
#include "platform/debug_log_status.h"
#include "platform/key_state.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"
#include "render/effects/voice_collection.h"
#include "render/harmonic_synthesis.h"
#include "render/mix_gains.h"
#include "render/note_effect_tail.h"
#include "render/note_rendering.h"
#include "render/output_format.h"
#include "render/render_chunks.h"

namespace {

// Nearest sample, halves up, on both sides of zero: a note that starts within the track's first half
// frame has its first frame window before sample 0, and rounding that toward zero would place the
// whole note one sample later than the same note anywhere else on the timeline.
int32_t RoundSamples(double value) { return static_cast<int32_t>(std::floor(value + 0.5)); }

// A render body made here for one voice; destroyed when the note has been mixed.
void DestroyRenderBody(DLNoteData* renderBody) {
    if (renderBody == nullptr) return;
    DLNoteDataDestroy(renderBody);
    delete renderBody;
}

// True when the render body has a harmonic with more than `pass` layers and at least one frame.
bool HasLayer(const DLNoteData* renderBody, uint32_t pass) {
    if (renderBody == nullptr || NoteDataFrameCount(renderBody) < 1) return false;
    for (uint32_t h = 0; h < renderBody->harmonicCount; ++h) {
        if (renderBody->layerCounts[h] > pass) return true;
    }
    return false;
}

// True when the export is to stop: the chunk's cancel flag, or the user's cancel keys.
bool CancelRequested(RenderChunk* chunk) {
    if (chunk != nullptr) {
        MutexGuard lock(&RenderTaskMutex);
        if (chunk->cancel != 0) return true;
    }
    return IsUserCancelKeyDown() != 0;
}

// The overlay's percentage for a note starting at noteStart.
int32_t ProgressAt(const ExportTrackMix& mix, int32_t noteStart) {
    const uint32_t length = static_cast<uint32_t>(std::max(1, mix.end - mix.start));
    const uint32_t into = static_cast<uint32_t>(std::max(0, noteStart - mix.start));
    if (mix.singleTrack) return static_cast<int32_t>(static_cast<uint64_t>(into) * 100 / length);
    const uint32_t tracks = std::max(1u, mix.trackCount);
    const uint32_t done = static_cast<uint32_t>(mix.track) * 100 / tracks;
    return static_cast<int32_t>(done + static_cast<uint32_t>(static_cast<uint64_t>(into) * 100 / tracks / length));
}

// Mixes layer `pass` of one render body. True when it had such a layer.
bool MixLayer(const ExportTrackMix& mix, const DLNoteData* renderBody, uint32_t pass, int32_t noteStart,
              int32_t halfFrame, int32_t spfS) {
    if (!HasLayer(renderBody, pass)) return false;
    DLMixBodyLayer(mix.out, renderBody, mix.track, mix.start, mix.end, noteStart, pass, mix.channels, halfFrame, spfS);
    return true;
}

// Renders one note whole with its voices and mixes layer `pass`. True when something was mixed.
bool MixNote(const ExportTrackMix& mix, DLNote* note, uint32_t pass, int32_t noteStart, int32_t halfFrame,
             int32_t spfS) {
    DLNoteData* body = note->part.body;
    DLNoteData* mainVoice = nullptr;
    if (FepRenderNote(body, &mainVoice, note, mix.track, kRenderModeFull, 0.0f, nullptr, 0, 0.0f, -1.0f) != 1 ||
        mainVoice == nullptr) {
        DestroyRenderBody(mainVoice);
        return false;
    }
    bool mixed = MixLayer(mix, mainVoice, pass, noteStart, halfFrame, spfS);
    EffectVoiceRecord voices[kEffectVoiceRecordLimit];
    uint16_t voiceRecords = 0;
    DLCollectVoices(mainVoice, note, 0, 19, 8, 12, voices, &voiceRecords, mix.track);
    for (uint16_t r = 0; r < voiceRecords; ++r) {
        if (voices[r].entry == nullptr) continue;
        for (uint16_t v = 0; v < voices[r].voiceCount; ++v) {
            DLNoteData* voice = nullptr;
            if (FepRenderNote(body, &voice, note, mix.track, kRenderModeFull, voices[r].voiceParameters[v],
                              voices[r].entry, static_cast<uint8_t>(v), 0.0f, -1.0f) == 1) {
                mixed = MixLayer(mix, voice, pass, noteStart, halfFrame, spfS) || mixed;
            }
            DestroyRenderBody(voice);
        }
    }
    DestroyRenderBody(mainVoice);
    EffectVoiceListFree(voices, &voiceRecords);
    return mixed;
}

}  // namespace

int32_t DLMixExportTrack(const ExportTrackMix& mix) {
    DLTrack* record = DLTrackRecord(mix.track);
    if (record == nullptr) return 1;
    DLNoteList& list = record->noteLists[0];
    const double rate = OutputFormat.sampleRate;
    const bool drivesOverlay = mix.chunk == nullptr || mix.chunk->index == 0;
    for (uint32_t pass = 0; pass < kMaxExportPasses; ++pass) {
        bool mixedSomething = false;
        uint32_t counted = 0;
        for (uint32_t i = 0; i < mix.noteCount; ++i) {
            if (mix.indexes[i] >= list.count) continue;
            DLNote* note = &list.notes[mix.indexes[i]];
            DLNoteData* body = note->part.body;
            if (!DLNoteIsVisible(note, mix.track, true, false) || body == nullptr) continue;
            if (DLNoteMixGain(body, mix.track, 0.0f) == 0.0f) continue;
            const int32_t frames = NoteDataFrameCount(body);
            if (frames < 1) continue;
            const float spf = (note->sourceEnd - note->sourceStart) / static_cast<float>(frames);
            const int32_t spfS = RoundSamples(spf * rate);
            const float timeStep = DLNoteTimeStep(note, mix.track);
            float half = timeStep * 0.5f;
            if (NoteDataIsPercussion(body)) half = std::min(half, spf * 0.5f);
            const int32_t soundEnd = RoundSamples((note->placementEnd + DLNoteEffectTail(note, mix.track) + half) * rate);
            const int32_t soundStart = RoundSamples((note->placementStart - half) * rate);
            if (soundEnd <= mix.start) continue;
            if (soundStart >= mix.end) break;

            if (counted++ % 2 == 0) {
                if (CancelRequested(mix.chunk)) {
                    if (mix.chunk == nullptr) {
                        EndBusyCursor();
                        DebugLogStatus(0, 0, u"");
                        EndProgress();
                    }
                    return 0;
                }
                if (drivesOverlay) {
                    SetProgress(ProgressAt(mix, RoundSamples(note->placementStart * rate)), nullptr, false);
                } else {
                    SetProgress(-1, nullptr, false);
                }
            }
            const int32_t halfFrame = std::min(spfS, SecondsToSamples(timeStep)) / 2;
            if (MixNote(mix, note, pass, DLNoteFirstFrameSample(note, rate), halfFrame, spfS)) mixedSomething = true;
        }
        if (!mixedSomething) break;
    }
    return 1;
}
