// Joining notes (see note_join.h). One sweep per layer of the track (one sweep on an explicit set), each
// with up to 129 passes: pass 0 joins the pitched members, each later pass the percussion members of one
// first-frame pitch. Main thread; on the selection the edit lock is held from the undo step to the end.
#include "editor/notes/note_join.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio_io/playback/preview_playback.h"
#include "document/notes/body_from_summary.h"
#include "document/selection/bulk_edit_state.h"
#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_join_check.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_track.h"
#include "document/notes/note_sorting.h"
#include "document/harmonics/phase_continuity.h"
#include "document/selection/selection.h"
#include "document/selection/selection_extent.h"
#include "document/tracks/track_change_mark.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "render/effects/effect_range_edits.h"
#include "render/effects/note_time_effects.h"
#include "render/note_rendering.h"
#include "storage/undo_change_set.h"
#include "storage/undo_change_set_builders.h"

// Replaces notes of one track by new notes that cover their time range. JoinSelectedNotes checks
// the set, picks the sweeps and passes a Join record through them; each RunPass appends a note,
// writes its pitch, merges the members' harmonics into it, fills the frames left without pitch and
// deletes the members last. Notes are held by index and looked up again through NoteAt, because
// appending and deleting move them. CloseJoin has to follow the sweeps whatever their result,
// since on the selection it releases the edit lock.
const char16_t kJoinCreateMessage[] = u"Joined note could not be created.";
const char16_t kJoinSetUpMessage[] = u"Joined note could not be set up.";

namespace {

constexpr int32_t kEscapeKey = 53;
constexpr int32_t kLastPass = 128;
constexpr uint32_t kMaxJoinedHarmonics = 48;
// A joined harmonic that already holds this many layers takes no more; the member's remaining
// layers of that harmonic are then left out.
constexpr uint32_t kMostLayers = 254;
// Pitch in Hz, middle C, given to a joined body whose first frame no member supplied with a pitch;
// later gaps hold the pitch before them instead.
constexpr float kGapPitch = 261.6256f;
constexpr uint32_t kDeleteFepOwn = 0x7FFFFFFF;

// The state of one call, shared by its sweeps and passes. The set is borrowed: the live selection
// when the caller gave none, otherwise the caller's own set.
struct Join {
    int32_t track = -1;
    NoteSet* set = nullptr;
    // Decides more than where the set comes from: the undo step, the edit lock, the redraw, the
    // limit to one layer and the error message all depend on it.
    bool onSelection = false;
    // When set, grouped notes may be joined and groups are not merged first; when clear, grouped
    // notes are kept out of the passes and have their groups merged instead.
    bool pairMode = false;
    // The index the call returns. It starts as the first entry of the set, so a call in which no
    // pass joins anything still returns a note.
    int32_t lastJoined = -1;
    bool joined = false;
    // Bodies this call made, which later passes leave alone.
    std::vector<uint32_t> madeBodies;
};

DLTrack* TrackOf(const Join& j) { return DLTrackRecord(j.track); }
// Looks in note list 0 and gives null for an index past its end, so a caller can skip an outdated
// index. The pointer points into the list's array: fetch it again after a call that may add or
// remove notes.
DLNote* NoteAt(const Join& j, uint32_t index) {
    DLTrack* t = TrackOf(j);
    return t != nullptr && index < t->noteLists[0].count ? &t->noteLists[0].notes[index] : nullptr;
}

// Gives 0 both for a note without a body and for a layer id at or above kLayerZeroId, so such
// notes compare as having no layer.
uint16_t LayerOf(const DLNote& note) {
    if (note.part.body == nullptr) return 0;
    const uint16_t id = note.part.body->layerBlock[0].layerId;
    return id >= kLayerZeroId ? 0 : id;
}

bool Percussion(const DLNote& note) { return note.part.body != nullptr && NoteDataIsPercussion(note.part.body); }

// Compares body ids, not note indexes, because indexes shift with each deletion. Without this test
// a joined percussion note, which is added to the selection, would be picked up again by the next
// percussion pass of the same sweep.
bool MadeHere(const Join& j, const DLNote& note) {
    return note.part.body != nullptr &&
           std::find(j.madeBodies.begin(), j.madeBodies.end(), note.part.body->id) != j.madeBodies.end();
}

// A set entry that may take part in a sweep with join layer L.
bool Candidate(const Join& j, const DLNote& note, uint16_t layer) {
    // Layer 0 accepts notes of any layer. Outside pair mode a note with a group is refused, so
    // grouped notes are touched by MergeGroups but not by the passes.
    return note.part.body != nullptr && (j.pairMode || note.groupId == 0) && (layer == 0 || LayerOf(note) == layer) &&
           !MadeHere(j, note);
}

// Returns a copy, taken afresh for each walk, because passes delete notes and select the joined
// one, which can change the set's own array.
std::vector<uint32_t> Entries(const Join& j) { return {j.set->indexes, j.set->indexes + j.set->count}; }

std::u16string WithSupportSentence(const char16_t* text) {
    std::u16string message = text;
    message += u"\n\nPlease write to ";
    message += kSupportEmailAddress;
    message += u" if this keeps happening.";
    return message;
}

// Step 1 of a sweep: outside pair mode the later grouped entries join the first grouped one's group.
void MergeGroups(const Join& j, uint16_t sweepLayer) {
    const std::vector<uint32_t> entries = Entries(j);
    uint32_t groupId = 0;
    for (uint32_t index : entries) {
        const DLNote* note = NoteAt(j, index);
        if (note == nullptr || note->part.body == nullptr || note->groupId == 0) continue;
        // On the selection, a group is started by an entry of the sweep's layer; on an explicit
        // set no entry counts as off the layer. Entries with groups 4, 7, 7 and 9 on one layer
        // thus all end in group 4.
        const bool offLayer = j.onSelection && LayerOf(*note) != sweepLayer;
        if (groupId == 0) {
            if (!offLayer) groupId = note->groupId;
            continue;
        }
        if (note->groupId == groupId || (offLayer && sweepLayer != 0)) continue;
        // The note leaves its old group before it enters the other one; ungrouped entries never
        // get here, so they stay ungrouped.
        NoteGroupRemoveNote(index, j.track, 1);
        NoteGroupAddNote(groupId, index, j.track);
    }
}

// The frame of the joined body that member frame f maps to, or -1 outside [0, n).
int32_t MapFrame(const DLNote& member, int32_t f, float memberStep, float joinedStart, float joinStep, int32_t n) {
    // Goes through track time, as member and joined body may have different time steps. A member
    // at 2.0 s with a step of 0.01 has frame 30 at 2.3 s; in a body from 1.5 s with a step of 0.02
    // that is 0.8 / 0.02 = frame 40. Callers must skip the result -1.
    const double t = static_cast<double>(member.start) + static_cast<double>(f) * memberStep - joinedStart;
    const int32_t g = static_cast<int32_t>(std::lround(t / joinStep));
    return g >= 0 && g < n ? g : -1;
}

// The claim on one joined frame: member is a position in the members list, not a note index, and a
// score of 0 means that no claim is open.
struct Slot {
    int32_t member = -1;
    float score = 0.0f;
};

// Step 9: the pitch of a pitched joined body from the strongest member at each frame.
bool WritePitch(const Join& j, const std::vector<uint32_t>& members, DLNoteData* body, float joinedStart,
                float joinStep, int32_t n) {
    std::vector<Slot> slots(static_cast<size_t>(n));
    bool overlap = false;
    for (size_t m = 0; m < members.size(); ++m) {
        const DLNote& note = *NoteAt(j, members[m]);
        const DLNoteData* mb = note.part.body;
        const float step = DLNoteTimeStep(&note, j.track);
        const int32_t frames = NoteDataPitchFrameCount(mb);
        for (int32_t f = 0; f < frames; ++f) {
            const float pitch = mb->pitch[f];
            if (pitch == 0.0f) continue;
            const int32_t g = MapFrame(note, f, step, joinedStart, joinStep, n);
            if (g < 0) continue;
            // Dividing by the squared pitch favours the lower note: energy 90,000 scores 1 at 300
            // Hz but 9 at 100 Hz. The pitch array counts from 0, while the energy call takes
            // frames from the body's firstFrame on, hence the offset.
            const float score =
                NoteDataHarmonicEnergy(mb, mb->firstFrame + f, kEveryLayer, 0, 0, nullptr) / (pitch * pitch);
            Slot& slot = slots[static_cast<size_t>(g)];
            if (score > slot.score) {
                if (slot.member >= 0 && slot.member != static_cast<int32_t>(m)) overlap = true;
                slot = Slot{static_cast<int32_t>(m), score};
            }
        }
    }
    // Each round takes the member with the highest open score and copies its pitch over the whole
    // stretch it maps to, not just over the frames it claimed. The scores cleared on the way, and
    // the member's own claims cleared afterwards, make the loop end after at most one round per
    // member.
    for (;;) {
        int32_t best = -1;
        float bestScore = 0.0f;
        for (const Slot& slot : slots) {
            if (slot.score > bestScore) {
                bestScore = slot.score;
                best = slot.member;
            }
        }
        if (best < 0) break;
        const DLNote& note = *NoteAt(j, members[static_cast<size_t>(best)]);
        const DLNoteData* mb = note.part.body;
        const float step = DLNoteTimeStep(&note, j.track);
        const int32_t frames = NoteDataPitchFrameCount(mb);
        for (int32_t f = 0; f < frames; ++f) {
            const int32_t g = MapFrame(note, f, step, joinedStart, joinStep, n);
            if (g < 0) continue;
            body->pitch[g] = mb->pitch[f];
            if (body->formant != nullptr) {
                // With overlap, or when the member has no formant track, the formant simply
                // follows the pitch; FillGaps makes the same choice for the gaps.
                body->formant[g] = overlap || mb->formant == nullptr ? mb->pitch[f] : mb->formant[f];
            }
            slots[static_cast<size_t>(g)].score = 0.0f;
        }
        // A chosen member whose frames map onto no remaining slot clears its own claims.
        for (Slot& slot : slots) {
            if (slot.member == best) slot.score = 0.0f;
        }
    }
    return overlap;
}

// The mean joined pitch over the member's frames, weighted by the member's energy (0 when none).
float MeanJoinedPitch(const Join& j, const DLNote& note, const DLNoteData* body, float joinedStart, float joinStep,
                      int32_t n) {
    // Loud frames count more: energy 3 at 200 Hz and energy 1 at 240 Hz give (600 + 240) / 4 = 210
    // Hz. It reads the joined pitch, so WritePitch must have run before.
    const DLNoteData* mb = note.part.body;
    const float step = DLNoteTimeStep(&note, j.track);
    double sum = 0.0;
    double weight = 0.0;
    for (int32_t f = 0; f < NoteDataFrameCount(mb); ++f) {
        const int32_t g = MapFrame(note, f, step, joinedStart, joinStep, n);
        if (g < 0) continue;
        const double e = NoteDataHarmonicEnergy(mb, mb->firstFrame + f, kEveryLayer, 0, 0, nullptr);
        sum += e * body->pitch[g];
        weight += e;
    }
    return weight > 0.0 ? static_cast<float>(sum / weight) : 0.0f;
}

// Whether member layer l of harmonic h agrees in phase with joined layer jl at every shared frame.
bool PhasesAgree(const Join& j, const DLNote& note, uint32_t h, uint32_t l, const DLNoteData* body, uint32_t jl,
                 float joinedStart, float joinStep, int32_t n) {
    const DLNoteData* mb = note.part.body;
    const DLHarmonicData* mh = mb->harmonics[h];
    const DLHarmonicData* jh = body->harmonics[h];
    const int32_t frames = NoteDataFrameCount(mb);
    const int32_t pitchFrames = NoteDataPitchFrameCount(mb);
    const float step = DLNoteTimeStep(&note, j.track);
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t g = MapFrame(note, f, step, joinedStart, joinStep, n);
        if (g < 0) continue;
        const size_t jp = static_cast<size_t>(jl) * static_cast<size_t>(n) + static_cast<size_t>(g);
        const float b = jh->amplitude[jp];
        // Frames where the joined layer is silent put no condition on the phase. A joined layer
        // that is still empty therefore agrees at once, which is how the first member's layers
        // find a place without a new layer being added.
        if (b == 0.0f) continue;
        const size_t mp = static_cast<size_t>(l) * static_cast<size_t>(frames) + static_cast<size_t>(f);
        const float a = mh->amplitude[mp];
        // Amplitude and phase have one value per frame, but frequency has one per pitch frame,
        // which can be fewer. The index is held at the last pitch frame so that the read stays
        // inside the layer.
        const float mf = mh->frequency[static_cast<size_t>(l) * pitchFrames + std::min(f, pitchFrames - 1)];
        const float jf = jh->frequency[jp];
        double j0 = 0.0;
        double j1 = 0.0;
        double m0 = 0.0;
        double m1 = 0.0;
        DLUnpackPhasePair(jh->phase[jp], &j0, &j1);
        DLUnpackPhasePair(mh->phase[mp], &m0, &m1);
        // Each phase word holds two phases, and both must continue; one mismatch at one frame
        // rejects the whole layer, and MergeHarmonics tries the next.
        if (!DLPhaseContinues(jf, mf, static_cast<float>(j0), static_cast<float>(m0), b, a, joinStep) ||
            !DLPhaseContinues(jf, mf, static_cast<float>(j1), static_cast<float>(m1), b, a, joinStep)) {
            return false;
        }
    }
    return true;
}

// Merges member layer l of harmonic h into joined layer jl.
void MergeLayer(const Join& j, const DLNote& note, uint32_t h, uint32_t l, DLNoteData* body, uint32_t jl,
                float joinedStart, float joinStep, int32_t n) {
    const DLNoteData* mb = note.part.body;
    const DLHarmonicData* mh = mb->harmonics[h];
    DLHarmonicData* jh = body->harmonics[h];
    const int32_t frames = NoteDataFrameCount(mb);
    const int32_t pitchFrames = NoteDataPitchFrameCount(mb);
    const int32_t joinedPitchFrames = NoteDataPitchFrameCount(body);
    const float step = DLNoteTimeStep(&note, j.track);
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t g = MapFrame(note, f, step, joinedStart, joinStep, n);
        if (g < 0) continue;
        const size_t jp = static_cast<size_t>(jl) * static_cast<size_t>(n) + static_cast<size_t>(g);
        // The joined frequency index is clamped like the member's, because a percussion body keeps
        // fewer frequency values than frames and its frames then share the last one.
        const size_t jfp = static_cast<size_t>(jl) * joinedPitchFrames + std::min(g, joinedPitchFrames - 1);
        const size_t mp = static_cast<size_t>(l) * static_cast<size_t>(frames) + static_cast<size_t>(f);
        const size_t mfp = static_cast<size_t>(l) * pitchFrames + std::min(f, pitchFrames - 1);
        const float jf = jh->frequency[jfp];
        const float b = jh->amplitude[jp];
        const float a = mh->amplitude[mp];
        // An empty or nearly silent joined frame takes the member's values unchanged. RunPass
        // zeroes the amplitudes beforehand so that the first member to reach a frame comes through
        // here; it also keeps b at 2 or more below, so a + b is never 0.
        if (jf == 0.0f || b < 2.0f) {
            jh->frequency[jfp] = mh->frequency[mfp];
            jh->amplitude[jp] = mh->amplitude[mp];
            jh->phase[jp] = mh->phase[mp];
            jh->pan[jp] = mh->pan[mp];
            continue;
        }
        // The sum is capped at the 16-bit limit: 40,000 + 40,000 is stored as 65,535. The weight
        // below still uses the uncapped amplitudes.
        jh->amplitude[jp] = static_cast<uint16_t>(std::min(65535.0f, a + b));
        // The joined side's share of the blend. With b = 3,000 and a = 1,000, w is 0.75, so a
        // joined 440 Hz and a member's 444 Hz become 441 Hz; phase and pan are weighted the same
        // way.
        const float w = b / (a + b);
        double j0 = 0.0;
        double j1 = 0.0;
        double m0 = 0.0;
        double m1 = 0.0;
        DLUnpackPhasePair(jh->phase[jp], &j0, &j1);
        DLUnpackPhasePair(mh->phase[mp], &m0, &m1);
        DLPackPhasePair(&jh->phase[jp], DLBlendPhase(static_cast<float>(j0), static_cast<float>(m0), w),
                        DLBlendPhase(static_cast<float>(j1), static_cast<float>(m1), w));
        jh->frequency[jfp] = (1.0f - w) * mh->frequency[mfp] + w * jf;
        const double pan = std::round((1.0 - w) * mh->pan[mp] + w * jh->pan[jp]);
        jh->pan[jp] = static_cast<int16_t>(std::clamp(pan, -32767.0, 32767.0));
    }
}

// Step 11 for one member.
// A member's render body, destroyed when the merge of that member is done.
struct RenderedMember {
    DLNoteData* body = nullptr;
    RenderedMember() = default;
    // Copying is ruled out because two owners would destroy and delete the same body twice.
    RenderedMember(const RenderedMember&) = delete;
    RenderedMember& operator=(const RenderedMember&) = delete;
    // Runs at the end of each member's turn, also when the render reported failure but left a body
    // behind, so no path has to free it by hand.
    ~RenderedMember() {
        if (body == nullptr) return;
        DLNoteDataDestroy(body);
        delete body;
    }
};

void MergeHarmonics(const Join& j, const DLNote& note, DLNoteData* body, float joinedStart, float joinStep,
                    int32_t n) {
    const DLNoteData* mb = note.part.body;
    const bool percussion = NoteDataIsPercussion(mb);
    // For pitched members this is the joined pitch under the member, the reference its own
    // frequency is compared with; percussion keeps its harmonic numbers and needs none.
    const float p = percussion ? 0.0f : MeanJoinedPitch(j, note, body, joinedStart, joinStep, n);
    for (uint32_t h = 0; h < mb->harmonicCount; ++h) {
        if (!percussion) {
            const int32_t k =
                p > 0.0f ? static_cast<int32_t>(std::lround(note.part.frequency / p * static_cast<float>(h + 1))) - 1
                         : 0;
            // Makes room up to harmonic k. With k = 3 and two harmonics present, the body is
            // rebuilt with four: the first two keep their layer counts and the new ones get at
            // least one layer. The counts array has kMaxJoinedHarmonics entries, so a larger k
            // must not reach the copy.
            if (k >= 0 && k < static_cast<int32_t>(kMaxJoinedHarmonics) && body->harmonicCount <= k) {
                uint8_t counts[kMaxJoinedHarmonics];
                std::copy(body->layerCounts, body->layerCounts + kMaxJoinedHarmonics, counts);
                for (int32_t i = body->harmonicCount; i <= k; ++i) counts[i] = std::max<uint8_t>(counts[i], 1);
                NoteDataRebuildHarmonics(body, kFramesOfBody, static_cast<uint32_t>(k) + 1, counts, kKeepPercussion, 0.0);
            }
            if (k < 0 || body->harmonicCount <= k) continue;
        }
        if (h >= body->harmonicCount) continue;
        for (uint32_t l = 0; l < mb->layerCounts[h]; ++l) {
            uint32_t jl = l;
            if (percussion) {
                // Percussion layers are matched by number, without a phase test, and those beyond
                // the joined body's layers are dropped.
                if (l >= body->layerCounts[h]) break;
            } else {
                // A layer that is silent throughout is passed over; otherwise it could claim a new
                // joined layer for nothing.
                const uint16_t* amp = mb->harmonics[h]->amplitude + static_cast<size_t>(l) * NoteDataFrameCount(mb);
                if (std::all_of(amp, amp + NoteDataFrameCount(mb), [](uint16_t a) { return a == 0; })) continue;
                // The layer count serves as the mark for no match. The first joined layer whose
                // phases agree is taken, and a new one is added when the search leaves the mark in
                // place, so that sounds out of phase do not cancel each other in one layer.
                jl = body->layerCounts[h];
                for (uint32_t c = 0; c < body->layerCounts[h]; ++c) {
                    if (PhasesAgree(j, note, h, l, body, c, joinedStart, joinStep, n)) {
                        jl = c;
                        break;
                    }
                }
                if (jl == body->layerCounts[h]) {
                    if (body->layerCounts[h] >= kMostLayers) break;
                    jl = NoteDataAddLayer(body, h, 0.0);
                    if (jl == kLayerFailure) break;
                }
            }
            MergeLayer(j, note, h, l, body, jl, joinedStart, joinStep, n);
        }
    }
}

// Step 12: joined frames without pitch hold the previous pitch, with phase-continued silent harmonics.
void FillGaps(DLNoteData* body, bool overlap, float joinStep, int32_t n) {
    if (NoteDataIsPercussion(body)) return;
    // Must go forward: each gap frame copies from the frame before it, which has been filled by
    // then, so a long gap holds one pitch throughout. Amplitudes are not touched here.
    for (int32_t g = 0; g < n; ++g) {
        if (body->pitch[g] != 0.0f) continue;
        if (g == 0) {
            body->pitch[0] = kGapPitch;
            if (body->formant != nullptr) body->formant[0] = kGapPitch;
        } else {
            body->pitch[g] = body->pitch[g - 1];
            if (body->formant != nullptr) body->formant[g] = overlap ? body->pitch[g - 1] : body->formant[g - 1];
        }
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            DLHarmonicData* harmonic = body->harmonics[h];
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) {
                const size_t at = static_cast<size_t>(l) * static_cast<size_t>(n) + static_cast<size_t>(g);
                if (g == 0) {
                    harmonic->pan[at] = 0;
                } else {
                    harmonic->pan[at] = harmonic->pan[at - 1];
                    const float previous = harmonic->frequency[at - 1];
                    double a = 0.0;
                    double b = 0.0;
                    DLUnpackPhasePair(harmonic->phase[at - 1], &a, &b);
                    // The phase moves on by the angle the held frequency covers in one step, so
                    // the sound resumes without a jump. At 440 Hz and a step of 0.01 s that is 4.4
                    // turns, which wraps to 0.4 of a turn.
                    const double advance = kTwoPi * previous * joinStep;
                    DLPackPhasePair(&harmonic->phase[at], WrapPhase(a + advance), WrapPhase(b + advance));
                    harmonic->frequency[at] = previous;
                }
                // Still 0 when the frame before had no frequency either, or at frame 0. The
                // harmonic then gets its regular frequency for the gap's pitch, harmonic h + 1
                // counted from 1.
                if (harmonic->frequency[at] == 0.0f) {
                    harmonic->frequency[at] = DLHarmonicFrequency(kPartialHarmonic, static_cast<float>(h + 1),
                                                                  body->inharmonicity, body->pitch[g]);
                }
            }
        }
    }
}

// Step 7: the layer that carries the most of the members' volume x frames.
uint16_t HeaviestLayer(const Join& j, const std::vector<uint32_t>& members) {
    const DLTrack* t = TrackOf(j);
    if (t == nullptr || t->tables == nullptr || t->layerCount == 0) return 0;
    std::vector<double> weights(t->layerCount, 0.0);
    for (uint32_t index : members) {
        const DLNote& note = *NoteAt(j, index);
        for (uint16_t i = 0; i < t->layerCount; ++i) {
            if (t->tables->layers[i].id == LayerOf(note)) {
                weights[i] += static_cast<double>(note.part.volume) * NoteDataFrameCount(note.part.body);
                break;
            }
        }
    }
    uint16_t best = 0;
    double bestWeight = 0.0;
    for (uint16_t i = 0; i < t->layerCount; ++i) {
        if (weights[i] > bestWeight) {
            bestWeight = weights[i];
            best = t->tables->layers[i].id;
        }
    }
    return best;
}

// Takes the appended note back out after a failed set-up.
void DropAppended(const Join& j, uint32_t index) {
    // The body is destroyed and its pointer cleared first, so that the removal call does not meet
    // a pointer to freed memory.
    DLTrack* t = TrackOf(j);
    DLNote* note = NoteAt(j, index);
    if (t == nullptr || note == nullptr) return;
    if (note->part.body != nullptr) {
        DLNoteDataDestroy(note->part.body);
        delete note->part.body;
        note->part.body = nullptr;
    }
    DLRemoveNote(static_cast<uint32_t>(j.track), 0);
}

// One pass; 0 when it joined or had nothing to do, else the failure code.
int32_t RunPass(Join& j, int32_t pass, uint16_t layer, float spanStart, float spanEnd) {
    std::vector<uint32_t> members;
    int32_t firstNoJoin = -1;
    float firstPitch = 0.0f;
    for (uint32_t index : Entries(j)) {
        const DLNote* note = NoteAt(j, index);
        if (note == nullptr || !Candidate(j, *note, layer)) continue;
        const bool percussion = Percussion(*note);
        // Pass 0 skips percussion and the later passes skip pitched notes.
        if ((pass == 0) == percussion) continue;
        const int32_t noJoin = (note->part.body->flags & kNoteDataNoJoin) != 0 ? 1 : 0;
        const float pitch = note->part.body->pitch != nullptr ? note->part.body->pitch[0] : 0.0f;
        if (members.empty()) {
            firstNoJoin = noJoin;
            firstPitch = pitch;
        } else if (noJoin != firstNoJoin || (pass > 0 && pitch != firstPitch)) {
            // The first member sets the no-join flag and, for percussion, the pitch that the
            // others must share. Percussion notes that differ are left for a later pass of the
            // sweep, which starts from the first one remaining.
            continue;
        }
        members.push_back(index);
    }
    if (members.empty()) return 0;
    double weighted = 0.0;
    double lengths = 0.0;
    for (uint32_t index : members) {
        const DLNote& note = *NoteAt(j, index);
        const double length = static_cast<double>(note.sourceEnd) - note.sourceStart;
        // The joined step is the mean of the members' steps, weighted by analysed length: 2 s at
        // 0.01 and 1 s at 0.04 give (0.02 + 0.04) / 3 = 0.02.
        weighted += DLNoteTimeStep(&note, j.track) * length;
        lengths += length;
    }
    // Members whose analysed lengths add up to 0 give no time step: they join nothing in this pass.
    if (lengths <= 0.0) return 0;
    const float joinStep = static_cast<float>(weighted / lengths);
    // Written as a negation so that a step that is not a number is refused along with 0 and
    // negative ones.
    if (!(joinStep > 0.0f)) return 0;
    const int32_t n = static_cast<int32_t>(std::lround((spanEnd - spanStart) / joinStep));
    if (n <= 0) return 0;
    // The end is moved to a whole number of steps: a span of 3.005 s with a step of 0.02 gives 150
    // frames, and the note ends 3.0 s after the span start.
    const float joinedEnd = spanStart + static_cast<float>(n) * joinStep;

    // A template that carries counts and flags but no sound data: for each harmonic the largest
    // layer count found among the members, so percussion layers can later be matched by number.
    DLNoteData pattern{};
    for (uint32_t index : members) {
        const DLNoteData* mb = NoteAt(j, index)->part.body;
        pattern.harmonicCount = std::max(pattern.harmonicCount, mb->harmonicCount);
        for (uint32_t h = 0; h < mb->harmonicCount; ++h) {
            pattern.layerCounts[h] = std::max(pattern.layerCounts[h], mb->layerCounts[h]);
        }
    }
    if (pass > 0) pattern.flags = static_cast<int16_t>(pattern.flags | kNoteDataPercussion);
    if (firstNoJoin != 0) pattern.flags = static_cast<int16_t>(pattern.flags | kNoteDataNoJoin);

    if (DLAddNotes(static_cast<uint32_t>(j.track), 0, 1) == 0) return -3;
    // The list's count is raised here by hand, after DLAddNotes succeeded. References into the
    // list are taken from this point on, not before.
    const uint32_t made = TrackOf(j)->noteLists[0].count++;
    DLNote& joined = *NoteAt(j, made);
    const DLNote& first = *NoteAt(j, members[0]);
    DLNoteInit(&joined, 1);
    joined.start = first.start;
    joined.end = joinedEnd;
    joined.placementStart = joined.sortedStart = first.start;
    joined.placementEnd = joined.sortedEnd = joinedEnd;
    joined.sourceStart = first.sourceStart;
    const float firstLength = first.end - first.start;
    const float analysed = first.sourceEnd - first.sourceStart;
    // The first member's stretch ratio counts only if its played and analysed lengths differ by
    // about half a step or more; a smaller difference is rounding. With a ratio of 2, a joined
    // note of 6 s gets a source range of 3 s. A ratio of 0 or less is replaced by 1 to keep the
    // division valid.
    const float ratio =
        std::fabs(firstLength - analysed) >= 0.5001f * joinStep ? DLNoteStretchRatio(&first, j.track) : 1.0f;
    joined.sourceEnd = joined.sourceStart + (joinedEnd - joined.start) / (ratio > 0.0f ? ratio : 1.0f);
    joined.part.frequency = 0.0f;
    joined.part.volume = 0;
    if (DLAddNoteFromData(&joined, 0, &pattern, j.track, 0, joinStep) == 0 || joined.part.body == nullptr) {
        DropAppended(j, made);
        return -4;
    }
    DLNoteData* body = joined.part.body;
    j.madeBodies.push_back(body->id);
    const DLNote& firstAgain = *NoteAt(j, members[0]);
    // The joined note takes its effects from the first member alone, and they have to be on the
    // body before the time effects are applied.
    DLNoteDataCopyEffects(firstAgain.part.body, body, 1, 0, -1.0f, -1.0f);
    DLNoteApplyTimeEffects(NoteAt(j, made), j.track, nullptr, 0);
    // Members can have a group in pair mode only, as Candidate refuses grouped notes otherwise.
    if (firstAgain.groupId != 0) NoteGroupAddNote(firstAgain.groupId, made, j.track);
    body->layerBlock[0].layerId = HeaviestLayer(j, members);

    // Read from the body rather than taken from n: n counts from the start of the span, while this
    // note starts at its first member, which may begin later.
    const int32_t frames = NoteDataFrameCount(body);
    const float joinedStart = NoteAt(j, made)->start;
    bool overlap = false;
    if (pass == 0) {
        // A pitch of 0 marks a frame that no member has filled, and FillGaps looks for that mark;
        // old values left here would hide the gaps.
        std::fill(body->pitch, body->pitch + frames, 0.0f);
        if (body->formant != nullptr) std::fill(body->formant, body->formant + frames, 0.0f);
        overlap = WritePitch(j, members, body, joinedStart, joinStep, frames);
    } else {
        const DLNoteData* fb = firstAgain.part.body;
        // Percussion needs just the first pitch value and one frequency per layer, copied from the
        // first member; WritePitch and the frame mapping are not used for them.
        body->pitch[0] = fb->pitch[0];
        if (body->formant != nullptr) body->formant[0] = fb->formant != nullptr ? fb->formant[0] : fb->pitch[0];
        for (uint32_t h = 0; h < std::min(body->harmonicCount, fb->harmonicCount); ++h) {
            for (uint32_t l = 0; l < std::min(body->layerCounts[h], fb->layerCounts[h]); ++l) {
                body->harmonics[h]->frequency[l] = fb->harmonics[h]->frequency[l];
            }
        }
    }
    for (uint32_t h = 0; h < body->harmonicCount; ++h) {
        const size_t samples = static_cast<size_t>(body->layerCounts[h]) * static_cast<size_t>(frames);
        std::fill(body->harmonics[h]->amplitude, body->harmonics[h]->amplitude + samples, 0);
        if (pass == 0) std::fill(body->harmonics[h]->frequency, body->harmonics[h]->frequency + samples, 0.0f);
    }
    for (uint32_t index : members) {
        const DLNote& note = *NoteAt(j, index);
        if (note.part.body->harmonicCount == 0) continue;
        // Overlapping pitched members are merged as they sound, rendered with their instrument and effects;
        // a member whose render fails is merged from its own body.
        RenderedMember rendered;
        if (overlap && !NoteDataIsPercussion(note.part.body) &&
            FepRenderNote(note.part.body, &rendered.body, &note, j.track, kRenderModeJoin, 0.0f, nullptr, 0, 0.0f,
                          -1.0f) == 1 &&
            rendered.body != nullptr && rendered.body->harmonicCount > 0) {
            // A copy of the note that borrows the rendered body, so that timing comes from the
            // note and sound from the render. The member in the list keeps its own body.
            DLNote sounding = note;
            sounding.part.body = rendered.body;
            MergeHarmonics(j, sounding, NoteAt(j, made)->part.body, joinedStart, joinStep, frames);
        } else {
            MergeHarmonics(j, note, NoteAt(j, made)->part.body, joinedStart, joinStep, frames);
        }
    }
    body = NoteAt(j, made)->part.body;
    FillGaps(body, overlap, joinStep, frames);

    // A hover on the set's first note is handed to the joined note before the deletions, and the
    // loop below then shifts it together with madeIndex.
    if (j.set->count > 0 && HoverNote == static_cast<int32_t>(j.set->indexes[0])) {
        HoverNote = static_cast<int32_t>(made);
        HoverNeighbourNote = -1;
        HoverNeighbour = 0;
    }
    // Step 14: the members go, the highest index first; the joined note moves down past each.
    std::vector<uint32_t> doomed = members;
    // Going from the highest index down keeps the indexes still to be deleted valid. With members
    // 2, 5 and 7 and the joined note at 10, madeIndex goes to 9, 8 and then 7. Nothing is deleted
    // before the merge is complete, so a failed pass leaves its members in place.
    std::sort(doomed.begin(), doomed.end(), std::greater<uint32_t>());
    uint32_t madeIndex = made;
    for (uint32_t index : doomed) {
        DLDeleteNote(index, j.track, kDeleteFepOwn, 0, true);
        if (index < madeIndex) --madeIndex;
        if (HoverNote == static_cast<int32_t>(index)) HoverNote = -1;
        if (HoverNote > static_cast<int32_t>(index)) --HoverNote;
    }
    if (j.onSelection) {
        // Added through the selection's own operation, so the note carries the selection mark the drawing
        // reads; the selection's time range stays.
        const float rangeStart = j.set->start;
        const float rangeEnd = j.set->end;
        float from = -1.0f;
        float to = -1.0f;
        NoteSelect(madeIndex, &from, &to, false, false, true, kSelectOptionsPlain | kSelectSkipVisibility);
        j.set->start = rangeStart;
        j.set->end = rangeEnd;
    }
    NoteRefreshPartSummary(NoteAt(j, madeIndex), 0, j.track);
    j.lastJoined = static_cast<int32_t>(madeIndex);
    j.joined = true;
    return 0;
}

// One sweep; the failure code of a pass, 1 when Escape stopped it, else 0.
int32_t RunSweep(Join& j, uint16_t sweepLayer) {
    if (!j.pairMode) MergeGroups(j, sweepLayer);
    const DLNote* anchor = nullptr;
    for (uint32_t index : Entries(j)) {
        const DLNote* note = NoteAt(j, index);
        // The anchor may be of any layer. On the selection its layer, not sweepLayer, decides what
        // the passes join; sweepLayer only steers the merging of groups.
        if (note != nullptr && Candidate(j, *note, 0)) {
            anchor = note;
            break;
        }
    }
    if (anchor == nullptr) return 0;
    const uint16_t layer = j.onSelection ? LayerOf(*anchor) : 0;
    // The span starts at the first candidate in set order but ends at the latest end of all
    // candidates on the layer, pitched and percussion alike, so the passes of a sweep share one
    // end.
    const float spanStart = anchor->start;
    float spanEnd = anchor->end;
    for (uint32_t index : Entries(j)) {
        const DLNote* note = NoteAt(j, index);
        if (note != nullptr && Candidate(j, *note, layer)) spanEnd = std::max(spanEnd, note->end);
    }
    for (int32_t pass = 0; pass <= kLastPass; ++pass) {
        // Checked between passes, so a joined note is never left half made; what earlier passes
        // joined stays.
        if (IsKeyDown(kEscapeKey, false) != 0) return 1;
        const int32_t result = RunPass(j, pass, layer, spanStart, spanEnd);
        if (result != 0) return result;
    }
    return 0;
}

// An explicit set gets the group clean-up and nothing more. On the selection this must be entered
// with the edit lock held: sorting and image refresh run under it, and it is released before the
// track is marked as changed.
void CloseJoin(const Join& j) {
    NoteGroupsCompact(j.track);
    if (!j.onSelection) return;
    if (j.joined && j.set->count > 1) std::sort(j.set->indexes, j.set->indexes + j.set->count);
    NoteGroupsRefresh(j.track, false);
    if (HasTimeSelectionOnly()) NoteSelectionUpdateExtent();
    DLSortNotes(0, j.track, 0, 0, 0, true);
    RefreshNoteSetImages(true, nullptr);
    EditUnlock();
    DLTrackMarkChanged(0, -1);
}

}  // namespace

// Returns a note index on success, -1 when there is nothing to work on, -103 when the check
// refuses the set, -3 when no note could be added and -4 when its body could not be made. Escape
// counts as success. A set of one note is returned as it is, without an undo step.
int32_t JoinSelectedNotes(NoteSet* set, int32_t unused, bool pairMode) {
    (void)unused;
    Join j;
    j.onSelection = set == nullptr;
    j.set = j.onSelection ? NoteSelectionSet : set;
    j.pairMode = pairMode;
    if (j.set == nullptr) return -1;
    j.track = DLTargetTrack(j.set);
    DLTrack* t = TrackOf(j);
    if (t == nullptr || DLTrackDuration(j.track) <= 0.0 || j.set->count == 0) return -1;
    if (j.set->count == 1) return static_cast<int32_t>(j.set->indexes[0]);
    if (NoteJoinCheck(j.set, j.onSelection) == -103) return -103;
    j.lastJoined = static_cast<int32_t>(j.set->indexes[0]);
    BulkEditScope bulk;
    if (j.onSelection) {
        DLStopPreviewPlayback(false, false);
        UndoChangeSet changes{};
        UndoChangeSetFromSelection(&changes, false, j.set, pairMode ? 0 : 1);
        // Stored before the lock is taken and before anything changes, so one undo step covers all
        // sweeps. The early returns lie above this point, which keeps EditLock paired with the
        // release in CloseJoin.
        DLStoreUndoStep(&changes, 0, j.track, 0, 0);
        UndoChangeSetFree(&changes);
        EditLock();
    }
    int32_t failure = 0;
    if (j.onSelection) {
        const uint16_t layers = t->tables != nullptr ? t->layerCount : 0;
        // The layer table sets how many sweeps run; a selection on a track without layers gets
        // none. The loop stops at the first result other than 0, be it a failure or Escape.
        for (uint16_t i = 0; i < layers && failure == 0; ++i) {
            failure = RunSweep(j, TrackOf(j)->tables->layers[i].id);
        }
    } else {
        failure = RunSweep(j, 0);
    }
    // Comes before the message, so the edit lock is not held while the message box waits for the
    // user.
    CloseJoin(j);
    if (failure < 0) {
        if (j.onSelection) {
            const std::u16string message = WithSupportSentence(failure == -3 ? kJoinCreateMessage : kJoinSetUpMessage);
            ShowMessage(0, message.c_str(), 0);
        }
        return failure;
    }
    return j.lastJoined;
}
