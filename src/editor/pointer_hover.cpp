// The editing view's hover state and its part of the pointer-move handler (see pointer_hover.h). Main
// thread.
//
// Sections: the hover globals; the note hit test (candidates by layer, loudness, edges, join
// neighbours); the status readout; the two parts of a pointer move and the pointer leaving the view.
#include "editor/pointer_hover.h"

#include <algorithm>
#include <cmath>

#include "audio_io/playback/transport.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/frequency_pitch.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_group_tree.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_body_readers.h"
#include "document/notes/note_data.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_visibility.h"
#include "document/selection/selection_queries.h"
#include "document/timing/time_text.h"
#include "document/tracks/track_table.h"
#include "editor/view/chord_track.h"
#include "editor/drag/drag_action.h"
#include "editor/effects/effect_lanes.h"
#include "editor/edit_modes.h"
#include "editor/editor_state_routines.h"
#include "editor/hover_status_texts.h"
#include "document/analysis/midi_learn_state.h"
#include "editor/notes/note_group_hover.h"
#include "document/notes/note_names.h"
#include "editor/notes/note_vertical_band.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/effects/temporal_effect_hover.h"
#include "editor/editor_mouse_down.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_furniture_hover.h"
#include "editor/view/view_pointer_state.h"
#include "document/view_ranges.h"
#include "platform/gui_activity.h"
#include "platform/clocks.h"
#include "platform/main_window_slots.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"
#include "platform/mutex.h"
#include "platform/pointer_cursors.h"
#include "platform/wide_format.h"
#include "platform/window_changes.h"
#include "platform/task.h"
#include "document/tracks/layer_levels.h"
#include "render/effects/effected_note_previews.h"
#include "document/effects/effect_entry.h"
#include "editor/effects/palette_preview.h"
#include "storage/fep_list_locks.h"

// Works out what lies under the pointer in the editing view and keeps the answer in globals.
// EditorPointerMoveBegins decides whether a move goes on; EditorPointerMoveEnds then sets
// PointerTime and PointerPitch, which the tests read instead of taking them as arguments.
// NoteHitTest fills the note hover, GroupHoverTest may put a group in its place, and
// WriteStatusReadout turns the outcome into text. The tests build on what the globals already
// hold, so ClearNoteHover has to run before them. Hovered notes are kept as indexes into the
// track's note list 0, so check them against the list's count before use.
float PointerTime = 0.0f;
float PointerPitch = 0.0f;
int32_t HoverBand = -1;
uint32_t HoverPart = 0;
// Doubles as the running best inside NoteHitTest: a later candidate softer than this is passed
// over.
float HoverLoudness = -1.0f;
uint8_t HoverStartEdge = 0;
uint8_t HoverEndEdge = 0;
uint8_t HoverNeighbour = 0;
int32_t HoverNeighbourNote = -1;
uint32_t HoverGroup2 = 0;
int32_t HoverBarLine = -1;
uint8_t HoverStartLine = 0;
uint8_t OverInsertionPoint = 0;
uint8_t HandDragActive = 0;
uint32_t HoverNoteSince = 0;
uint32_t HoverNoteBodyId = 0;
uint32_t HoverNoteLeftAt = 0;

namespace {

constexpr float kReference = 440.0f;
// Slack of 0.1 ms in time comparisons, so float rounding does not lose a pointer that sits exactly
// on a boundary.
constexpr float kTinyTime = 0.0001f;
constexpr float kJoinSemitones = 2.5f;
// Limits the backward walk, which has no early exit: notes further back may be long and still end
// at the hovered note's start.
constexpr uint32_t kJoinLookBack = 1024;
// Percussion notes hit beyond this number can still become the hover but add nothing to the summed
// loudness of the unpitched mode.
constexpr uint32_t kMaxUnpitchedHits = 64;
// Compared with the low 16 bits of an effect's key; a note carrying such an effect gets no edge
// zones.
constexpr uint32_t kEffectNoEdges = 32;

// The tolerances of one pointer event, seconds.
struct Tolerances {
    float t7;  // 7 pixels (24 in join mode)
    float t1;  // 1 pixel (24 in join mode)
};

Tolerances TolerancesNow() {
    // Zoom 1 is 32 pixels per second, so 7 pixels are 7 / 32 = 0.21875 s there and a quarter of
    // that at zoom 4. ViewZoomX must not be 0.
    const float pps = ViewZoomX * 32.0f;
    const bool join = EditMode == kEditModeJoin;
    return Tolerances{(join ? 24.0f : 7.0f) / pps, (join ? 24.0f : 1.0f) / pps};
}

// The sign bit of the body's flags marks percussion. A note without a body counts as pitched.
bool IsPercussion(const DLNote& note) { return note.part.body != nullptr && note.part.body->flags < 0; }

// The layer a note's body is on (65535 counts as 0); 0 without a body.
uint16_t NoteLayerId(const DLNote& note) {
    if (note.part.body == nullptr) return 0;
    const uint16_t id = note.part.body->layerBlock[0].layerId;
    return id == 0xFFFF ? 0 : id;
}

// The body frame of a time, clamped into the body; -1 without a body.
int32_t FrameAt(const DLNote& note, float time) {
    const DLNoteData* body = note.part.body;
    if (body == nullptr || body->endFrame <= body->firstFrame) return -1;
    // A body without a usable time step is read as if it had 10 ms frames, which also keeps the
    // division below away from zero.
    const float step = body->timeStep > 0.0f ? body->timeStep : 0.01f;
    // The cast drops the fraction: with firstFrame 100 and a step of 0.01, a time 0.057 s after
    // the note's start gives frame 105. If endFrame were 104, the clamp would make it 103.
    const int32_t frame = body->firstFrame + static_cast<int32_t>((time - note.placementStart) / step);
    return std::clamp(frame, body->firstFrame, body->endFrame - 1);
}

// The sum of the 16-bit amplitudes at a frame over every layer of harmonic k.
float HarmonicAmplitude(const DLNoteData* body, uint32_t k, int32_t frame) {
    if (k >= body->harmonicCount || body->harmonics[k] == nullptr || body->harmonics[k]->amplitude == nullptr) {
        return 0.0f;
    }
    const int32_t frames = body->endFrame - body->firstFrame;
    // Amplitudes lie layer after layer, each a run of frames counted from firstFrame: with 50
    // frames, layer 2 at offset 7 is element 107. The frame must lie inside the body, which
    // FrameAt ensures.
    const int32_t at = frame - body->firstFrame;
    float sum = 0.0f;
    for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += body->harmonics[k]->amplitude[l * frames + at];
    return sum;
}

// The loudness of a note at the pointer: all harmonics (a percussion note: its band only) times the gain
// and the level change of the note's effects.
float NoteLoudness(const DLNote& note, int32_t band, float layerGain) {
    const DLNoteData* body = note.part.body;
    const int32_t frame = FrameAt(note, PointerTime);
    if (body == nullptr || frame < 0) return 0.0f;
    float sum = 0.0f;
    // A percussion note with band -1 has loudness 0; for a pitched note the band is ignored.
    if (body->flags < 0) {
        if (band >= 0) sum = HarmonicAmplitude(body, static_cast<uint32_t>(band), frame);
    } else {
        for (uint32_t k = 0; k < body->harmonicCount; ++k) sum += HarmonicAmplitude(body, k, frame);
    }
    // The note's effects give their level change in decibels, so it is turned into a factor before
    // it joins the linear sum. A layerGain of 0 makes every note equally silent, and the order of
    // the list then decides the hover.
    return sum * layerGain * DecibelsToGain(static_cast<float>(DLNoteEffectLevelOffset(body, &note, DLCurrentTrack)));
}

// The harmonic of a percussion body whose first frequency is nearest f.
int32_t NearestBand(const DLNoteData* body, float f) {
    // Band 0 is also the answer when no harmonic has a frequency. Gaps are measured in hertz, not
    // semitones: for bands at 200, 400 and 800 Hz and a pointer at 590 Hz they are 390, 190 and
    // 210, so band 1 wins. On a tie the lower band stays.
    int32_t best = 0;
    float bestGap = 1e30f;
    for (uint32_t k = 0; k < body->harmonicCount; ++k) {
        if (body->harmonics[k] == nullptr || body->harmonics[k]->frequency == nullptr) continue;
        const float gap = std::fabs(body->harmonics[k]->frequency[0] - f);
        if (gap < bestGap) {
            bestGap = gap;
            best = static_cast<int32_t>(k);
        }
    }
    return best;
}

// The pitch number of a note at its first or last frame; its stored pitch without a body.
float NotePitchAtEnd(const DLNote& note, bool last) {
    const DLNoteData* body = note.part.body;
    if (body == nullptr || body->endFrame <= body->firstFrame) return FreqToPitch(note.part.frequency, kReference);
    const float f = NotePitchAtFrame(body, last ? body->endFrame - 1 : body->firstFrame);
    // An end frame without a pitch yields no positive frequency, so the stored one stands in and
    // the join comparison still has a value.
    return f > 0.0f ? FreqToPitch(f, kReference) : FreqToPitch(note.part.frequency, kReference);
}

// Hidden notes and notes on a locked layer can be neither hovered nor offered as a join neighbour.
bool Usable(const DLNote& note, int32_t track) {
    return DLNoteIsVisible(&note, track, false, false) && !NoteIsOnLockedLayer(&note, track, 0);
}

// The join neighbour of the hovered note, when the pointer is near one of its ends.
void FindJoinNeighbour(const DLNoteList& list, uint32_t index, int32_t track, const Tolerances& tol) {
    const DLNote& note = list.notes[index];
    const bool percussion = IsPercussion(note);
    float bestGap = kJoinSemitones;
    int32_t best = -1;
    // Half of 24 pixels in join mode, so each end has a 12 pixel zone inside the note. In a note
    // narrower than 24 pixels the zones overlap and the start wins, because this branch returns
    // even when it finds nothing.
    if (PointerTime < note.placementStart + tol.t7 / 2.0f) {
        const float own = NotePitchAtEnd(note, false);
        const uint32_t first = index > kJoinLookBack ? index - kJoinLookBack : 0;
        // Runs from index - 1 down to first; testing before the decrement keeps the unsigned
        // counter from wrapping when index is 0.
        for (uint32_t j = index; j-- > first;) {
            const DLNote& other = list.notes[j];
            if (IsPercussion(other) != percussion || !Usable(other, track)) continue;
            // Together with the next test this keeps notes that begin no later than this one and
            // end within t1 of its start, on either side. At zoom 1 in join mode t1 is 24 / 32 =
            // 0.75 s.
            if (other.placementStart > note.placementStart || other.placementEnd <= note.placementStart - tol.t1) continue;
            if (other.placementEnd > note.placementStart + tol.t1) continue;
            // Compares the pitches that would meet at the join: the last frame of the earlier note
            // with the first frame of this one.
            const float gap = std::fabs(NotePitchAtEnd(other, true) - own);
            if (gap < bestGap) {
                bestGap = gap;
                best = static_cast<int32_t>(j);
            }
        }
        if (best >= 0) {
            HoverNeighbour = 1;
            // Tells the two ends apart: 1 with a neighbour at the start, while the end branch
            // leaves the 0 that NoteHitTest set before the call.
            HoverStartEdge = 1;
            HoverNeighbourNote = best;
        }
        return;
    }
    if (PointerTime > note.placementEnd - tol.t7 / 2.0f) {
        const float own = NotePitchAtEnd(note, true);
        for (uint32_t j = index + 1; j < list.count; ++j) {
            const DLNote& other = list.notes[j];
            // Relies on the list being in order of start time: once one note begins too late, the
            // ones after it do as well.
            if (other.placementStart >= note.placementEnd + tol.t1) break;
            if (IsPercussion(other) != percussion || !Usable(other, track)) continue;
            const float gap = std::fabs(NotePitchAtEnd(other, false) - own);
            if (gap < bestGap) {
                bestGap = gap;
                best = static_cast<int32_t>(j);
            }
        }
        if (best >= 0) {
            HoverNeighbour = 1;
            HoverNeighbourNote = best;
        }
    }
}

// The outer edges of the selected notes, clipped to the selection's time range: [0] pitched, [1]
// percussion; start above end when there is none of that kind.
struct OuterEdges {
    float start[2];
    float end[2];
};

OuterEdges SelectionOuterEdges(const DLTrack& track) {
    OuterEdges edges{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    const NoteSet* selection = NoteSelectionSet;
    if (selection == nullptr) return edges;
    // Six pixels inside the right border, so the end edge of a selection that runs past the view
    // can still be reached with the pointer.
    const float visibleEnd = ViewTimeRange[1] - 6.0f / (ViewZoomX * 32.0f);
    for (uint32_t i = 0; i < selection->count; ++i) {
        const uint32_t index = selection->indexes[i];
        // A selection index past the end of the list is passed over instead of being read.
        if (index >= track.noteLists[0].count) continue;
        const DLNote& note = track.noteLists[0].notes[index];
        const int kind = IsPercussion(note) ? 1 : 0;
        if (kind == 0 && EditMode == kEditModeUnpitched) continue;
        float s = note.placementStart;
        float e = note.placementEnd;
        // A negative end means the selection has no time range, and its notes then count at full
        // length.
        if (selection->end >= 0.0f) {
            s = std::max(s, selection->start);
            e = std::min(e, selection->end);
        }
        edges.start[kind] = std::min(edges.start[kind], s);
        edges.end[kind] = std::max(edges.end[kind], e);
    }
    for (float& e : edges.end) {
        // For a kind without notes the end stays at -1e30, so its start remains above its end and
        // callers can still tell that it is empty.
        if (ViewTimeRange[1] > 0.0f) e = std::min(e, visibleEnd);
    }
    return edges;
}

// The note hit test over the current track; fills the note hover.
void NoteHitTest(const DLTrack& track, int32_t trackIndex, const PitchAxis& axis, int32_t y, float pointerFreq) {
    const Tolerances tol = TolerancesNow();
    const DLNoteList& list = track.noteLists[0];
    const NoteSet* selection = NoteSelectionSet;
    // The range has to be longer than 0.1 ms, so a bare insertion point does not switch the edge
    // zones to the selection's outer edges.
    const bool inSelectedRange = selection != nullptr && selection->end >= 0.0f &&
                                 selection->end > selection->start + kTinyTime &&
                                 PointerTime > selection->start - kTinyTime && PointerTime < selection->end + kTinyTime;
    const OuterEdges outer = SelectionOuterEdges(track);
    const bool join = EditMode == kEditModeJoin;
    const bool unpitched = EditMode == kEditModeUnpitched;
    // Join mode accepts a pointer up to 24 pixels outside a note, so the gap between two notes can
    // be pointed at.
    const float candidateTol = join ? tol.t7 : kTinyTime;
    int32_t unpitchedHits[kMaxUnpitchedHits][2];
    uint32_t unpitchedCount = 0;
    const DLTrackTables* tables = track.tables;
    const uint32_t layerCount = tables != nullptr ? track.layerCount : 0;
    // Without layers the loop still runs once with id 0 and gain 0, so notes whose layer id reads
    // as 0 can be hovered on a track without tables.
    for (uint32_t l = 0; l < std::max(1u, layerCount); ++l) {
        const DLLayer* layer = tables != nullptr && l < layerCount ? &tables->layers[l] : nullptr;
        const uint16_t layerId = layer != nullptr ? layer->id : 0;
        const float layerGain = layer != nullptr ? LayerLevelToGain(layer->level) : 0.0f;
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& note = list.notes[i];
            if (PointerTime < note.placementStart - candidateTol || PointerTime > note.placementEnd + candidateTol) continue;
            if (NoteLayerId(note) != layerId || !Usable(note, trackIndex)) continue;
            const bool percussion = IsPercussion(note);
            if (!percussion && unpitched) continue;
            // Starts far above the view, so a band that is not filled in fails the row test. Rows
            // grow downwards: upper is the smaller number.
            int32_t lower = -100000;
            int32_t upper = -100000;
            NoteVerticalBand(&note, 0, &lower, &upper, axis, PointerTime, PointerTime);
            if (y < upper || y > lower) continue;
            int32_t band = -1;
            const DLNoteData* body = note.part.body;
            if (percussion) {
                // On a layer with flag 16 percussion notes are not hit, except ungrouped ones when
                // flag 0x20000 is set too. The unpitched mode ignores both flags.
                const bool skipGrouped = layer != nullptr && (layer->flags & 16u) != 0 &&
                                         ((layer->flags & 0x20000u) == 0 || note.groupId != 0) && !unpitched;
                if (skipGrouped) continue;
                band = NearestBand(body, pointerFreq);
                // Collected before the loudness contest, because the unpitched mode adds up all
                // the notes under the pointer and not just the winner.
                if (unpitchedCount < kMaxUnpitchedHits) {
                    unpitchedHits[unpitchedCount][0] = static_cast<int32_t>(i);
                    unpitchedHits[unpitchedCount][1] = band;
                    ++unpitchedCount;
                }
            }
            const float loudness = unpitched ? 0.0f : NoteLoudness(note, band, layerGain);
            const bool candidateSelected = NoteIsSelected(static_cast<int32_t>(i), nullptr);
            if (HoverNote >= 0 &&
                (loudness < HoverLoudness || (!candidateSelected && NoteIsSelected(HoverNote, nullptr)))) {
                continue;
            }
            HoverLoudness = loudness;
            HoverPart = percussion && body != nullptr && body->harmonicCount > 0 ? 2 : 1;
            HoverStartEdge = HoverEndEdge = HoverNeighbour = 0;
            HoverNeighbourNote = -1;
            HoverNote = static_cast<int32_t>(i);
            HoverBand = band;
            if (join) {
                FindJoinNeighbour(list, i, trackIndex, tol);
                // Ends the note loop; the matching test after it ends the layer loop, so a join
                // pair once found is not overwritten by a louder note.
                if (HoverNeighbour != 0) break;
            } else if (EditMode != kEditModeDrawPitch) {
                bool noEdges = false;
                for (uint32_t e = 0; body != nullptr && e < body->effectCount; ++e) {
                    if ((body->effects[e].key & 0xFFFFu) == kEffectNoEdges) noEdges = true;
                }
                if (!noEdges) {
                    // A third of the note, held between 1 and 7 pixels, so that a middle part is
                    // left for grabbing the body. At zoom 1 a 0.3 s note gets zones of 0.1 s, and
                    // a 3 s note gets the full 0.21875 s.
                    const float w = std::min(tol.t7, std::max(tol.t1, (note.placementEnd - note.placementStart) / 3.0f));
                    const int kind = percussion ? 1 : 0;
                    // Inside the selected range the selected notes of one kind act as a block:
                    // only its outermost start and end have edge zones, not the ends of the notes
                    // between. The zone width still comes from the hovered note.
                    const bool useOuter = inSelectedRange && outer.start[kind] <= outer.end[kind];
                    const float startRef = useOuter ? outer.start[kind] : note.placementStart;
                    const float endRef = useOuter ? outer.end[kind] : note.placementEnd;
                    HoverStartEdge = PointerTime >= startRef - kTinyTime && PointerTime < startRef + w ? 1 : 0;
                    HoverEndEdge = PointerTime > endRef - kTinyTime - w && PointerTime <= endRef ? 1 : 0;
                }
            }
            // A selected pitched note settles the search at once. Percussion goes on, so a louder
            // note of the same layer can still take over.
            if (candidateSelected && HoverPart != 2) break;
        }
        if (HoverNote >= 0 && (HoverPart == 2 || NoteIsSelected(HoverNote, nullptr))) break;
        if (HoverNote >= 0 && join && HoverNeighbour != 0) break;
    }
    if (unpitched) {
        // Replaces the zeros used during the scan with the sum over the collected hits, at gain 1
        // and so without the layer levels. No single note stays hovered in this mode, while
        // HoverBand keeps the last hit's band.
        HoverLoudness = 0.0f;
        for (uint32_t h = 0; h < unpitchedCount; ++h) {
            const DLNote& note = list.notes[unpitchedHits[h][0]];
            HoverLoudness += NoteLoudness(note, unpitchedHits[h][1], 1.0f);
        }
        HoverNote = -1;
    }
}

void TimeText(float seconds, char16_t* out) { FormatTimeText(out, 2, false, seconds); }

void FrequencyText(float hz, char16_t* out) {
    fb_swprintf(out, kStatusFieldCapacity, hz < 1000.0f ? u"%.1f Hz" : u"%.0f Hz", static_cast<double>(hz));
}

void NoteNameText(int32_t note, char16_t* out) {
    char16_t name[kNoteNameCapacity] = {};
    PitchToNoteName(note, DisplayTransposition, name, true, NoteNameTable);
    fb_swprintf(out, kStatusFieldCapacity, u"%s", name);
}

// The frequency of a note at the analysis frame nearest the pointer, passing over frames without one.
float NoteFrequencyNearPointer(const DLNote& note) {
    const DLNoteData* body = note.part.body;
    const int32_t frame = FrameAt(note, PointerTime);
    if (body == nullptr || frame < 0) return note.part.frequency;
    // Searches outwards one frame at a time, the earlier frame first: from frame 10 it reads 10,
    // 9, 11, 8, 12. The bound is the body's length, so every frame is reached before the stored
    // frequency is used.
    for (int32_t d = 0; d < body->endFrame - body->firstFrame; ++d) {
        for (int32_t f : {frame - d, frame + d}) {
            if (f < body->firstFrame || f >= body->endFrame) continue;
            const float hz = NotePitchAtFrame(body, f);
            if (hz > 0.0f) return hz;
        }
    }
    return note.part.frequency;
}

void WriteNoteReadout(const DLNote& note, int32_t index) {
    StatusReadout& r = HoverReadout;
    LoadAppString("MGS_DLnotefrom", r.label, kHoverStatusCapacity);
    TimeText(note.placementStart, r.firstValue);
    TimeText(note.placementEnd, r.secondValue);
    const bool moveMode = EditMode == kEditModeMoveResize;
    const float f = moveMode ? note.part.frequency : NoteFrequencyNearPointer(note);
    // A note with a stored pitch reads out the pitch its effects make it play.
    const float stored = note.part.pitch > 0.0f ? note.part.pitch : FreqToPitch(f, kReference);
    // Move mode shows one pitch for the whole note, the other modes the pitch near the pointer.
    // The rounded value is clamped before it is narrowed to a byte, where it would otherwise wrap.
    const uint8_t midi = moveMode ? static_cast<uint8_t>(note.part.pitch > 0.0f
                                                             ? DLNoteMidiPitchWithEffects(&note, DLCurrentTrack)
                                                             : std::clamp(std::lround(stored), 0L, 255L))
                                  : FreqToMidiNote(f, kReference);
    const DLNoteData* body = note.part.body;
    if (HoverPart == 2 && body != nullptr && body->harmonicCount > 0) {
        float h = 0.0f;
        // Widens the range by half the spacing of the two lowest bands: with bands at 200, 300 and
        // 400 Hz and f at 200, h is 50 and the text reads 150.0-450.0 Hz. A single band gets no
        // widening.
        if (body->harmonicCount >= 2) h = (body->harmonics[1]->frequency[0] - body->harmonics[0]->frequency[0]) / 2.0f;
        const float top = body->harmonics[body->harmonicCount - 1]->frequency[0];
        fb_swprintf(r.frequencyText, kStatusFieldCapacity, f - h < 1000.0f ? u"%.1f-%.1f Hz" : u"%.0f-%.0f Hz",
                    static_cast<double>(f - h), static_cast<double>(top + h));
    } else {
        FrequencyText(f, r.frequencyText);
    }
    NoteNameText(midi, r.noteName);
    r.frequency = f;
    r.midiNote = midi;
    r.noteIndex = index;
}

void WritePointerPitch(StatusReadout& r, float pointerFreq, const PitchAxis& axis) {
    // Below the axis there is no pitch to show. A pointerFreq of 0, the mark for no frequency,
    // ends up here as well when fLow is positive.
    if (pointerFreq < axis.fLow) {
        r.frequencyText[0] = 0;
        r.noteName[0] = 0;
        r.frequency = 0.0f;
        r.midiNote = 0;
        return;
    }
    // Rounds to the nearest semitone, halves upwards: 60.5 gives 61 and 60.4 gives 60. Only the
    // stored byte is clamped; the name is made from the unclamped number.
    const int32_t midi = static_cast<int32_t>(std::floor(PointerPitch + 0.5f));
    NoteNameText(midi, r.noteName);
    FrequencyText(pointerFreq, r.frequencyText);
    r.frequency = pointerFreq;
    r.midiNote = static_cast<uint8_t>(std::clamp(midi, 0, 255));
}

void WriteStatusReadout(const DLTrack& track, float pointerFreq, const PitchAxis& axis) {
    StatusReadout& r = HoverReadout;
    const DLNoteList& list = track.noteLists[0];
    // The order of the branches is the priority: note, bar line, group, then pointer or selection.
    // The index is checked again because during some drags HoverNote comes from an earlier move.
    if (HoverNote >= 0 && static_cast<uint32_t>(HoverNote) < list.count) {
        r = StatusReadout{{}, {}, {}, {}, {}, 0.0f, 0, -1};
        WriteNoteReadout(list.notes[HoverNote], HoverNote);
    } else if (HoverBarLine >= 0 && track.tables != nullptr && static_cast<uint32_t>(HoverBarLine) < track.barCount) {
        r = StatusReadout{{}, {}, {}, {}, {}, 0.0f, 0, -1};
        LoadAppString("MGS_DLbarlineat", r.label, kHoverStatusCapacity);
        TimeText(track.tables->barLineTimes[HoverBarLine], r.firstValue);
    } else if (const NoteGroupNode* group =
                   HoverGroup != 0 ? NoteGroupFind(DLTrackRecord(-1), HoverGroup) : nullptr) {
        // The label and the pitch texts stay as they were; the values show the group's times.
        TimeText(group->placementStart, r.firstValue);
        TimeText(group->placementEnd, r.secondValue);
        r.noteIndex = -1;
    } else if (RubberBandActive == 0) {
        r = StatusReadout{{}, {}, {}, {}, {}, 0.0f, 0, -1};
        LoadAppString("MGS_DLpointerat", r.label, kHoverStatusCapacity);
        TimeText(PointerTime, r.firstValue);
        WritePointerPitch(r, pointerFreq, axis);
    } else {
        r = StatusReadout{{}, {}, {}, {}, {}, 0.0f, 0, -1};
        LoadAppString(HasTimeSelectionOnly() ? "MGS_DLtimeselection" : "MGS_DLnoteselection", r.label,
                      kHoverStatusCapacity);
        if (NoteSelectionSet != nullptr) {
            TimeText(NoteSelectionSet->start, r.firstValue);
            TimeText(NoteSelectionSet->end, r.secondValue);
        }
        WritePointerPitch(r, pointerFreq, axis);
    }
    PublishStatusReadout();
}

// With no pitched note hovered: in the join mode the boundary between two groups, then the group whose
// band lies under the pointer; a hovered group takes the place of a hovered percussion note.
void GroupHoverTest(const DLTrack& track, const Tolerances& tol) {
    const DLNoteList& list = track.noteLists[0];
    // A pitched note under the pointer keeps the hover, so groups are tested only over empty space
    // or percussion.
    if (HoverNote >= 0 && static_cast<uint32_t>(HoverNote) < list.count && !IsPercussion(list.notes[HoverNote])) return;
    if (EditMode == kEditModeJoin) {
        uint32_t first = 0;
        uint32_t second = 0;
        if (NoteGroupJoinHoverTest(&first, &second, PointerTime, PointerPitch, tol.t7) != 0) {
            HoverGroup = first;
            HoverGroup2 = second;
        }
    }
    // The outcome is read from HoverGroup and not from a return value, so HoverGroup has to be 0
    // before the tests start. A join boundary found above skips this search.
    if (HoverGroup == 0) NoteGroupHoverTest(PointerTime, PointerPitch);
    if (HoverGroup != 0) HoverNote = -1;
}

void UpdateHoverHelpTiming(int32_t before) {
    // Compared with the value from before the hover was cleared, so finding the same note again
    // does not restart its time. Going straight from one note to another restarts it without
    // setting HoverNoteLeftAt.
    if (HoverNote == before) return;
    if (HoverNote >= 0) {
        HoverNoteSince = GetTime100ths();
        const DLTrack* track = DLTrackRecord(-1);
        const DLNoteData* body = track != nullptr && static_cast<uint32_t>(HoverNote) < track->noteLists[0].count
                                     ? track->noteLists[0].notes[HoverNote].part.body
                                     : nullptr;
        HoverNoteBodyId = body != nullptr ? body->id : 0;
    } else {
        HoverNoteLeftAt = GetTime100ths();
    }
}

// The frequency at row y of the main view; 0 in a menu window or without a current track.
float FrequencyAtRow(int32_t y, bool mainView, const PitchAxis& axis) {
    return mainView && DLTrackRecord(-1) != nullptr ? YToFreq(y, axis) : 0.0f;
}

}  // namespace

// Leaves HoverLoudness and HoverTested alone; a caller that starts a new hit test resets the
// loudness itself.
void ClearNoteHover() {
    HoverNote = -1;
    HoverBand = -1;
    HoverPart = 0;
    HoverStartEdge = HoverEndEdge = HoverNeighbour = 0;
    HoverNeighbourNote = -1;
    HoverGroup = 0;
    HoverGroup2 = 0;
    HoverGroupStartEdge = HoverGroupEndEdge = HoverGroupBody = HoverGroupLabel = 0;
    HoverBarLine = -1;
}

bool HoverTestsDrag() {
    const uint32_t drag = DragAction;
    // Of these only 0, 30, 32 and 33 run the hit tests again in EditorPointerMoveEnds. Drags 1, 2,
    // 3 and 10 keep the hover they started with and refresh the time, the pitch and the readout.
    return drag == 0 || drag == 1 || drag == 2 || drag == 3 || drag == 10 || drag == 30 || drag == 32 || drag == 33;
}

bool HasTimeSelectionOnly() {
    const NoteSet* s = NoteSelectionSet;
    return EditMode != kEditModeUnpitched && s != nullptr && s->end > s->start && s->count == 0;
}

bool EditorPointerMoveBegins(int32_t y, int32_t windowType) {
    const bool mainView = windowType == kMainViewKind;
    const float pointerFreq = FrequencyAtRow(y, mainView, PitchAxisLayout());
    RecordGuiActivity(0);
    if (mainView) ChordHoverClear();
    if (mainView && !HoverTestsDrag()) {
        // A row without a frequency leaves the last pitch in place, so a drag does not jump to
        // pitch 0.
        if (pointerFreq > 0.0f) PointerPitch = FreqToPitch(pointerFreq, kReference);
        return false;
    }
    return true;
}

void EditorPointerMoveEnds(int32_t x, int32_t y, int32_t windowType) {
    const PitchAxis axis = PitchAxisLayout();
    const bool mainView = windowType == kMainViewKind;
    const DLTrack* track = DLTrackRecord(-1);
    const float pointerFreq = FrequencyAtRow(y, mainView, axis);
    if (mainView) DLStopSoundPreview(true);
    WaitForMutex(&DocumentsMutex, kWaitForever);
    bool furnitureTook = false;
    if (mainView) {
        // Zeroed first, so the early returns below do not leave the time and pitch of an earlier
        // move behind.
        PointerTime = 0.0f;
        PointerPitch = 0.0f;
        int32_t menu = -2;
        ResetViewHoverState(&menu, false);
        furnitureTook = ViewFurnitureHover(static_cast<int32_t>(static_cast<float>(x) - ViewScrollX), y, 3, 0);
    }
    // The loop-drop area is collapsed and the toolbar is the menu bar's: neither takes the pointer here.
    ReleaseMutex(&DocumentsMutex);
    if (!mainView) return;
    if (furnitureTook) {
        // ClearNoteHover would also drop the bar line, so it is saved and put back for the case
        // that it is what took the pointer.
        const int32_t barLine = HoverBarLine;
        ClearNoteHover();
        HoverBarLine = barLine;
        return;
    }
    if (IsMidiLearnActive()) return;
    Rect32 bounds{};
    GetClientRect(kEditingViewHandle, &bounds);
    const float inViewX = static_cast<float>(x) - ViewScrollX;
    const bool dragging = DragAction != 0;
    // A drag or rubber band goes on when the pointer leaves the view sideways; a plain move out
    // there clears the readout and the hover state.
    if (!(dragging || RubberBandActive != 0 || (inViewX >= 0.0f && inViewX < static_cast<float>(bounds.right)))) {
        ClearStatusReadout();
        ResetEditorTransientState(false);
        PointerTime = 0.0f;
        PointerPitch = 0.0f;
        return;
    }
    PointerPitch = pointerFreq > 0.0f ? FreqToPitch(pointerFreq, kReference) : 0.0f;
    // With the area's left edge at 60, x at 220 and zoom 1 this is (220 - 60 + 1) / 32 = 5.03 s.
    // Positions left of the area clamp to 0.
    PointerTime = std::max(0.0f, (static_cast<float>(x) - static_cast<float>(MainAreaLeft(false)) + 1.0f) / (ViewZoomX * 32.0f));
    // Stays 0 on the early returns below and during drags that keep their hover; it becomes 1 only
    // after the tests have run.
    HoverTested = 0;
    if (!dragging && RubberBandActive == 0) {
        HoverStartEdge = HoverEndEdge = HoverNeighbour = 0;
        if (y < ViewTopMargin) {
            ClearNoteHover();
            // While playing or recording the readout is kept, even though the pointer is above the
            // note rows.
            if (!DLIsPlayingOrRecording(1, nullptr, nullptr, nullptr)) ClearStatusReadout();
            return;
        }
    }
    const Tolerances tol = TolerancesNow();
    HoverBarLine = -1;
    OverInsertionPoint = 0;
    const NoteSet* selection = NoteSelectionSet;
    if (selection != nullptr && selection->start >= 0.0f && selection->start == selection->end &&
        PointerTime >= selection->start - tol.t7 && PointerTime < selection->start + tol.t7) {
        OverInsertionPoint = 1;
    }
    if (track == nullptr) return;
    // DocumentsMutex was released above, so this function holds the two one after the other and
    // not nested. The return for a missing track comes before the wait, so it owes no release.
    WaitForMutex(&EditMutex, kWaitForever);
    const bool pressed = MouseTracking.isPressed;
    const uint32_t drag = DragAction;
    // With the button down and no drag begun yet the tests are skipped, so the hover stays as the
    // press found it.
    if ((drag == 0 && RubberBandActive == 0 && !pressed) || drag == 30 || drag == 32 || drag == 33) {
        const int32_t before = HoverNote;
        ClearNoteHover();
        HoverLoudness = -1.0f;
        // The effect lanes, then the effect boxes (x as the lanes lay out: without the scroll).
        const bool overEffect = TemporalEffectHover(x - MainAreaLeft(false) + MainAreaLeft(true), y, PointerTime,
                                                    FreqToPitch(pointerFreq, kReference));
        // An effect under the pointer hides the chord track, and either of them keeps notes and
        // groups from being hovered.
        const bool overChord = !overEffect && ChordTrackHitTest(x - MainAreaLeft(false), y);
        if (!overEffect && !overChord && track->noteLists[0].count > 0) {
            NoteHitTest(*track, DLCurrentTrack, axis, y, pointerFreq);
        }
        HoverTested = 1;
        if (!overEffect && !overChord) GroupHoverTest(*track, tol);
        // Has to follow GroupHoverTest, which can still set HoverNote back to -1 when a group
        // takes over from a percussion note.
        UpdateHoverHelpTiming(before);
    }
    // Written inside the lock because it reads the note list, and also when no test ran, so the
    // shown time follows the pointer during a drag.
    WriteStatusReadout(*track, pointerFreq, axis);
    ReleaseMutex(&EditMutex);
}

void EditorPointerLeaves() {
    SetArrowCursor();
    RecordGuiActivity(0);
    // Only a place for ResetViewHoverState to write to; the value is not read afterwards.
    int32_t menu = -2;
    ResetViewHoverState(&menu, false);
    DLStopSoundPreview(true);
}
