// Note rendering into render bodies (see note_rendering.h). No lock of its own; the caller's lock (or
// sole ownership of an export's render body) covers the source body and the slot.
#include "render/note_rendering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "document/notes/amplitude_reshaping.h"
#include "document/effect_type_constants.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/notes/note_step_array.h"
#include "document/tracks/track_table.h"
#include "render/effects/effect_application.h"
#include "render/effects/effect_class_tests.h"
#include "render/effects/effect_gathering.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_range_edits.h"
#include "render/output_format.h"
#include "render/render_layer_plan.h"
#include "render/render_voice_entries.h"

namespace {

// A frame's data pitch that lies further than this from its target pitch (Hz) asks for a re-pitch.
constexpr float kPitchMoveHz = 0.5f;
// The inharmonicity correction looks at the note's first half second, where the string's stretch is
// heard most clearly.
constexpr double kCorrectionSeconds = 0.5;
// Frames of margin a window render adds on each side, so the synthesis windows at its edges have data.
constexpr int32_t kWindowMarginFrames = 2;
// Layer ids of the piano, guitar and bass types, whose inharmonicity follows every pitch change; the
// piano's stretch follows it with its own exponent.
constexpr uint16_t kFirstStringLayer = 3;
constexpr uint16_t kLastStringLayer = 8;
constexpr uint16_t kPianoLayer = 3;
constexpr double kPianoStretchExponent = 1.5147992;
constexpr double kStringStretchExponent = 2.0;

bool IsPitchMode(int32_t mode) { return mode == kRenderModeWindow || mode == kRenderModeJoin || mode == kRenderModeFull; }

// Whether some frame's harmonics were analysed at a pitch that differs from the one it is to sound at.
bool PitchMovedInFrames(const DLNoteData* source) {
    if (source->pitch == nullptr || source->formant == nullptr) return false;
    const int32_t frames = NoteDataPitchFrameCount(source);
    for (int32_t t = 0; t < frames; ++t) {
        if (source->formant[t] != 0.0f && std::fabs(source->formant[t] - source->pitch[t]) > kPitchMoveHz) return true;
    }
    return false;
}

// Whether the render re-pitches the harmonics (and then corrects the inharmonicity).
bool PitchFlag(const DLNoteData* source, const DLNote* note, int32_t track, int32_t mode,
               const EffectEntry* voiceEffect) {
    if (!IsPitchMode(mode) || NoteDataIsPercussion(source)) return false;
    if (voiceEffect != nullptr || PitchMovedInFrames(source)) return true;
    const bool effectsCount = mode == kRenderModeWindow || mode == kRenderModeFull;
    return note != nullptr && effectsCount && DLNoteHasPitchEffects(source, note, track);
}

// Frames of the note's first half second, at least one and at most the note.
int32_t CorrectionSpan(int32_t frames, int32_t track) {
    const DLTrack* record = DLTrackRecord(track);
    const double step = record != nullptr ? record->timeStep : 0.0;
    double n = 1.0;
    if (step > 0.0) n = std::clamp(std::trunc(kCorrectionSeconds / step + 0.5), 1.0, 1.0e9);
    return std::min(frames, static_cast<int32_t>(n));
}

// Removes the entries appended to the render body's own list since it held `remembered`, and drops a
// frame-duration array that holds only the time step.
void RemoveAppendedEntries(DLNoteData* renderBody, uint16_t remembered) {
    while (renderBody->effectCount > remembered) {
        DLNoteDataRemoveEffectAt(renderBody, renderBody->effectCount - 1);
    }
    NoteDataDropUniformStepArray(renderBody);
}

// Silences every harmonic whose first stored frequency lies at or above half the output rate: it
// would fold back into the audible band as a wrong tone.
void SilenceAboveNyquist(DLNoteData* renderBody) {
    if (OutputFormat.sampleRate == 0) OutputFormat.sampleRate = kDefaultOutputRate;
    const float nyquist = static_cast<float>(OutputFormat.sampleRate) / 2.0f;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(renderBody));
    for (uint32_t h = 0; h < renderBody->harmonicCount; ++h) {
        DLHarmonicData* harmonic = renderBody->harmonics[h];
        if (harmonic == nullptr || renderBody->layerCounts[h] == 0 || harmonic->frequency == nullptr) continue;
        if (NoteDataPitchFrameCount(renderBody) == 0 || harmonic->frequency[0] < nyquist) continue;
        if (harmonic->amplitude != nullptr) {
            std::memset(harmonic->amplitude, 0, sizeof(uint16_t) * frames * renderBody->layerCounts[h]);
        }
    }
}

// The window's frame range [from, end) in frame positions: the frames whose span (by the render body's
// durations from the note's placement start, the voice's delay taken off the window) meets [t0, t1],
// widened by the margin on both sides.
void WindowFrameRange(const DLNoteData* renderBody, const DLNote* note, float t0, float t1, int32_t* from,
                      int32_t* end) {
    const int32_t frames = NoteDataFrameCount(renderBody);
    const double a = t0 - renderBody->renderTimeOffset;
    const double b = t1 - renderBody->renderTimeOffset;
    double frameEnd = note->placementStart;
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t i = 0; i < frames; ++i) {
        frameEnd += NoteDataFrameTimeStep(renderBody, i);
        if (first < 0 && frameEnd > a) first = i;
        if (frameEnd > b) {
            last = i == first ? i + 1 : i;
            break;
        }
    }
    if (last < 0) last = std::max(frames, 1);
    *from = std::max(0, first - kWindowMarginFrames);
    *end = std::min(frames, last + kWindowMarginFrames);
}

// Runs the gathered track entries and then the render body's own entries over [start, end). The
// voice's sounds go with the first list applied (their synthesis keeps per-frame weights in the plan).
void ApplyEffects(DLNoteData* renderBody, const DLNote* note, int32_t track, int32_t mode, float voiceParameter,
                  const EffectEntry* voiceEffect, uint8_t voiceIndex, RenderLayerPlan& plan, int32_t start,
                  int32_t end, bool timeChanged) {
    NoteEffectParameters parameters{};
    parameters.levelOnly = false;
    parameters.firstFrame = start;
    parameters.endFrame = end;
    parameters.frameStep = 1;
    parameters.keepDataPitchCopy = true;
    parameters.refreshed = nullptr;
    parameters.sounds = plan.soundCount != 0 ? plan.sounds : nullptr;
    parameters.soundCount = plan.soundCount;
    parameters.ownLayerCounts = plan.ownLayers;
    parameters.voiceEffect = voiceEffect;
    parameters.voiceIndex = voiceIndex;
    parameters.changed = timeChanged;
    const bool referenceCopy = mode == kRenderModeWindow;

    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(renderBody, note, track, &gathered, true, true);
    if (gatheredCount != 0) {
        DLApplyNoteEffects(renderBody, note, track, gathered, gatheredCount, referenceCopy, mode, voiceParameter,
                           &parameters);
        parameters.sounds = nullptr;
        parameters.soundCount = 0;
    }
    std::free(gathered);
    DLApplyNoteEffects(renderBody, note, track, renderBody->effects, renderBody->effectCount, referenceCopy, mode,
                       voiceParameter, &parameters);
}

// Applies the time-altering track entries and then the body's own to its frame durations; true when
// either changed them.
bool ApplyTimeEffects(DLNoteData* renderBody, const DLNote* note, int32_t track, bool referenceCopy) {
    NoteDataResetStepArray(renderBody);
    EffectEntry* gathered = nullptr;
    const uint16_t gatheredCount = DLGatherTrackEffects(renderBody, note, track, &gathered, true, false);
    bool changed = false;
    if (gatheredCount != 0) changed = DLApplyTimeEffects(renderBody, note, gathered, gatheredCount, referenceCopy);
    std::free(gathered);
    if (DLApplyTimeEffects(renderBody, note, renderBody->effects, renderBody->effectCount, referenceCopy)) {
        changed = true;
    }
    return changed;
}

// The clipboard's copy keeps no evolving entry, and every entry's base values become its current ones,
// so what is pasted sounds as it was copied.
void FreezeEffectsForClipboard(DLNoteData* renderBody) {
    const int32_t index = DLNoteEffectIndexOfType(renderBody, kEffectEvolving);
    if (index >= 0) {
        DLEffectEntryFree(&renderBody->effects[index]);
        const size_t later = static_cast<size_t>(renderBody->effectCount - index - 1);
        std::memmove(&renderBody->effects[index], &renderBody->effects[index + 1], later * sizeof(EffectEntry));
        --renderBody->effectCount;
        std::memset(&renderBody->effects[renderBody->effectCount], 0, sizeof(EffectEntry));
    }
    for (uint16_t i = 0; i < renderBody->effectCount; ++i) {
        EffectEntry& entry = renderBody->effects[i];
        if (entry.currentSlots == nullptr || entry.baseSlots == nullptr) continue;
        EffectSlotsCopy(entry.currentSlots, entry.baseSlots, DLEffectValueCount(EffectKeyType(entry.key)), false);
    }
}

// When re-pitching moved the note's frames on average (amplitude-weighted over the first half second)
// down, or the note is a piano, guitar or bass, the stiff-string coefficient follows the pitch ratio.
void CorrectInharmonicity(DLNoteData* renderBody, int32_t span) {
    double s = 0.0;
    double sd = 0.0;
    double st = 0.0;
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(renderBody));
    const int32_t pitchFrames = NoteDataPitchFrameCount(renderBody);
    for (int32_t t = 0; t < std::min(span, pitchFrames); ++t) {
        const float dataPitch = renderBody->formant[t];
        if (dataPitch == 0.0f) continue;
        for (uint32_t h = 0; h < renderBody->harmonicCount; ++h) {
            const DLHarmonicData* harmonic = renderBody->harmonics[h];
            if (harmonic == nullptr || harmonic->harmonicNumber == 0 || harmonic->amplitude == nullptr) continue;
            double a = 0.0;
            for (uint32_t l = 0; l < renderBody->layerCounts[h]; ++l) a += harmonic->amplitude[l * frames + t];
            s += a;
            sd += a * dataPitch;
            st += a * renderBody->pitch[t];
        }
    }
    if (sd == st || s == 0.0 || sd / s == 0.0) return;
    const double ratio = (st / s) / (sd / s);
    uint16_t layerId = renderBody->layerBlock[0].layerId;
    if (layerId == 65535) layerId = 0;
    const bool stringLayer = layerId >= kFirstStringLayer && layerId <= kLastStringLayer;
    if (!(ratio < 1.0) && !stringLayer) return;
    const double exponent = layerId == kPianoLayer ? kPianoStretchExponent : kStringStretchExponent;
    renderBody->inharmonicity = static_cast<float>(renderBody->inharmonicity * std::pow(ratio, exponent));
}

// Re-pitches frames [start, end) from their data pitch to their target pitch (only the note's own
// layers when it has sounds, and not at all when a sound keeps its own pitch), corrects the
// inharmonicity, and marks the frames as being at their target pitch.
void Repitch(DLNoteData* renderBody, const RenderLayerPlan& plan, int32_t mode, int32_t span, int32_t start,
             int32_t end) {
    const bool hasSounds = plan.soundCount != 0;
    if (!hasSounds || DLNoteKeepsOwnHarmonics(plan.sounds, &plan.soundCount, renderBody)) {
        NoteDataResampleFrames(renderBody, false, nullptr, hasSounds ? plan.ownLayers : nullptr, start, end);
    }
    if (!hasSounds && mode != kRenderModeJoin && renderBody->inharmonicity > 0.0f && renderBody->harmonicCount > 0 &&
        span >= 1 && renderBody->pitch != nullptr && renderBody->formant != nullptr) {
        CorrectInharmonicity(renderBody, span);
    }
    if (renderBody->pitch == nullptr || renderBody->formant == nullptr) return;
    const int32_t pitchFrames = NoteDataPitchFrameCount(renderBody);
    for (int32_t t = std::max(start, 0); t < std::min(end, pitchFrames); ++t) renderBody->formant[t] = renderBody->pitch[t];
}

}  // namespace

int32_t DLNoteEffectIndexOfType(const DLNoteData* body, uint32_t type) {
    if (body == nullptr || body->effects == nullptr) return -1;
    for (uint16_t i = 0; i < body->effectCount; ++i) {
        if (EffectKeyType(body->effects[i].key) == type) return i;
    }
    return -1;
}

int32_t FepRenderNote(DLNoteData* source, DLNoteData** slot, const DLNote* note, int32_t track, int32_t mode,
                      float voiceParameter, const EffectEntry* voiceEffect, uint8_t voiceIndex, float t0, float t1) {
    if (source == nullptr || slot == nullptr) return 0;
    if (track < 0) track = DLCurrentTrack;
    const int32_t frames = NoteDataFrameCount(source);

    const bool pitchFlag = PitchFlag(source, note, track, mode, voiceEffect);
    RenderLayerPlan plan;
    RenderLayerPlanMake(&plan, source, note, track, voiceEffect, mode);

    int32_t span = CorrectionSpan(frames, track);
    if (mode == kRenderModeFull) {
        span = frames;
        mode = kRenderModeWindow;
    }

    if (*slot == nullptr) {
        const bool planned = plan.neededHarmonics != kNoPlannedHarmonics;
        const bool keepExtraSilent = mode == kRenderModeWindow || mode == kRenderModePreview;
        if (NoteDataCopy(source, slot, pitchFlag, false, true, planned ? plan.neededHarmonics : 0,
                         planned ? plan.neededLayers : nullptr, keepExtraSilent, -1.0f, -1.0f, false) == 0 ||
            *slot == nullptr) {
            return 0;
        }
        (*slot)->renderedFrames = 0;
        (*slot)->flags |= kNoteDataRefreshRender;
        if (voiceEffect == nullptr && mode == kRenderModeWindow) source->flags |= kNoteDataRefreshRender;
    } else {
        if (RenderBodyGrowToPlan(*slot, plan) == 0) return 0;
        DLNoteDataCopyEffects(source, *slot, 1, 0, -1.0f, -1.0f);
        if (*slot == nullptr) return 0;
    }
    DLNoteData* renderBody = *slot;
    renderBody->renderTimeOffset = 0.0f;

    if (mode == kRenderModeWindow) SilenceAboveNyquist(renderBody);

    int32_t start = 0;
    int32_t end = frames;
    const bool withEffects = note != nullptr && mode != kRenderModePlainCopy && mode != kRenderModeClipboard &&
                             mode != kRenderModeJoin;
    if (withEffects) {
        const uint16_t remembered = renderBody->effectCount;
        const bool timeChanged = ApplyTimeEffects(renderBody, note, track, mode == kRenderModeWindow);
        if (voiceEffect != nullptr) {
            RenderAddVoiceEntries(renderBody, source, note, track, voiceEffect, voiceIndex, voiceParameter);
        }

        int32_t from = 0;
        if (mode == kRenderModeWindow && t1 >= 0.0f) WindowFrameRange(renderBody, note, t0, t1, &from, &end);
        if ((renderBody->flags & kNoteDataRefreshRender) != 0) from = 0;
        start = std::max(from, renderBody->renderedFrames);
        if (end <= start || start >= frames) {
            RemoveAppendedEntries(renderBody, remembered);
            return 1;
        }
        ApplyEffects(renderBody, note, track, mode, voiceParameter, voiceEffect, voiceIndex, plan, start, end,
                     timeChanged);
        if (mode == kRenderModeWindow) renderBody->renderedFrames = end;
        RemoveAppendedEntries(renderBody, remembered);
    }

    if (mode == kRenderModeClipboard) FreezeEffectsForClipboard(renderBody);
    if (pitchFlag) Repitch(renderBody, plan, mode, span, start, end);
    return 1;
}
