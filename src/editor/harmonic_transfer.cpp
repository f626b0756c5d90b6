// Harmonic transfer's mode switch, amount steps, partner search, transposed copies and preview
// attenuation (see harmonic_transfer.h). Main thread.
#include "editor/harmonic_transfer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/harmonics/harmonic_layout.h"
#include "document/harmonics/harmonic_transfer_hooks.h"
#include "document/harmonics/harmonic_transfer_state.h"
#include "document/tracks/level_pan_conversions.h"
#include "document/notes/note_access.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_deletion.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/notes/slice_editing.h"
#include "document/tracks/track_table.h"
#include "editor/edit_modes.h"
#include "document/analysis/analysis_parameters.h"
#include "document/harmonics/phase_continuity.h"

namespace {

// Slack for comparing note times, so that two notes that merely touch, give or take rounding,
// don't count as overlapping.
constexpr double kTimeTolerance = 0.001;
// The backward scan for overlapping notes gives up on notes that start this much earlier than the
// note, in the time unit of placementStart.
constexpr double kWindowBack = 30.0;
constexpr uint32_t kEndTransferStep = 64;

DLNoteList* CurrentNotes() {
    DLTrack* track = DLTrackRecord(-1);
    return track == nullptr ? nullptr : &track->noteLists[0];
}

bool VisiblePitched(const DLNote& note) {
    return DLNoteIsVisible(&note, -1, false, false) && !DLNoteIsPercussion(&note);
}

// A note's frames on the track: its start frame and one past its last.
struct NoteFrames {
    int32_t start;
    int32_t end;
    // Track frames per body frame; BodyPosition divides by it to get from the track back into the
    // body.
    float ratio;
};

NoteFrames FramesOf(const DLNote& note) {
    NoteFrames f{};
    f.start = DLTimeToFrame(-1, note.placementStart);
    f.ratio = DLNoteStretchRatio(&note, -1);
    const DLNoteData* body = note.part.body;
    const int32_t frames = body == nullptr ? 0 : body->endFrame - body->firstFrame;
    // Rounds to the nearest frame: 10 body frames at ratio 1.25 give 12.5 + 0.5, so 13 track
    // frames. Without a body the range is empty (end equals start).
    f.end = f.start + static_cast<int32_t>(f.ratio * static_cast<float>(frames) + 0.5f);
    return f;
}

// The body position (0-based from the body's first frame) of track frame k, or -1 outside the body.
int32_t BodyPosition(const DLNote& note, const NoteFrames& f, int32_t k) {
    const DLNoteData* body = note.part.body;
    if (body == nullptr) return -1;
    // Rounds to the nearest body frame, so a stretched note repeats frames: at ratio 2, offsets 3
    // and 4 both give 2. Near the end the rounding can step outside: with body frames 0 to 9,
    // offset 19 gives 9.5 + 0.5 = 10 and thus -1 although the frame lies before f.end. Callers
    // therefore have to test for -1 even inside the note's own range.
    const int32_t r = static_cast<int32_t>((k - f.start) / f.ratio + 0.5f);
    if (r < body->firstFrame || r >= body->endFrame) return -1;
    return r - body->firstFrame;
}

// A body with a single pitch frame has a constant fundamental, so t is ignored there; otherwise t
// must be a valid position from BodyPosition.
float FundamentalAt(const DLNoteData* body, int32_t t) {
    return body->pitch[NoteDataPitchFrameCount(body) <= 1 ? 0 : t];
}

}  // namespace

// The frequency ratio from a note to its partner. The two signs mirror each other: amount 1 gives
// 2, amount -1 gives 1/2, amount 0.5 gives 1.5 and -0.5 gives 1/1.5. It is positive for any finite
// amount.
float HarmonicTransferFactor() {
    const float amount = HarmonicTransfer.amount;
    if (amount > 0.0f) return amount + 1.0f;
    if (amount < 0.0f) return 1.0f / (1.0f - amount);
    return 1.0f;
}

// Positive n enters the pitched mode, negative n the unpitched one, 0 does nothing. The amount
// restarts at 0 in either case, but the undo and first-pass marks are reset only on a real change
// of mode, so entering the same mode again keeps its undo step.
void HarmonicTransferSetMode(int32_t n) {
    if (n == 0) return;
    const uint32_t mode = n > 0 ? kTransferPitched : kTransferUnpitched;
    if (HarmonicTransfer.mode != mode) {
        HarmonicTransfer.mode = mode;
        HarmonicTransfer.undoStored = 0;
        HarmonicTransfer.firstPassDone = 0;
    }
    HarmonicTransfer.amount = 0.0f;
    HarmonicTransfer.lastStep = 0.0f;
    // A step of 0 leaves the amount alone but takes the drag snapshot; if that fails, the mode is
    // back at none when this returns.
    if (n > 0) HarmonicTransferStepAmount(0);
}

void HarmonicTransferStepAmount(int32_t n) {
    HarmonicTransfer.lastStep = 0.0f;
    // In the unpitched edit mode this one step value is a command to leave the transfer, not an
    // amount to add.
    if (EditMode == kEditModeUnpitched && n == static_cast<int32_t>(kEndTransferStep)) {
        HarmonicTransfer.amount = 0.0f;
        HarmonicTransfer.mode = kTransferNone;
        return;
    }
    const float amount = HarmonicTransfer.amount;
    // Between -1 and 1 a step counts half, outside it counts whole: upwards the amounts run -2,
    // -1, -0.5, 0, 0.5, 1, 2, and downwards the same way back. At the ends the direction matters:
    // from 1 a step up gives 2, a step down 0.5. The 0.01 margins absorb float error around those
    // ends.
    const bool halfUp = n >= 1 && amount >= -1.01f && amount <= 0.99f;
    const bool halfDown = n < 0 && amount <= 1.01f && amount >= -0.99f;
    HarmonicTransfer.amount = amount + static_cast<float>(n) * (halfUp || halfDown ? 0.5f : 1.0f);
    HarmonicTransfer.mode = kTransferPitched;
    // The refresh comes after the amount and mode are set; when it fails, the transfer is ended
    // rather than left running without a snapshot.
    if (!HarmonicTransferRefreshDragSnapshot()) {
        HarmonicTransfer.amount = 0.0f;
        HarmonicTransfer.mode = kTransferNone;
    }
    if (HarmonicTransfer.amount > 0.0f) HarmonicTransfer.preview = 1;
}

// Gives an index range that encloses the visible pitched notes overlapping note n; it is n to n
// when there are none or n is out of range. Notes inside the range need not overlap themselves, so
// callers test each one again.
void NoteTransferWindow(uint32_t n, uint32_t* lo, uint32_t* hi) {
    *lo = n;
    *hi = n;
    const DLNoteList* notes = CurrentNotes();
    if (notes == nullptr || n >= notes->count) return;
    const DLNote& note = notes->notes[n];
    // Walking back can't stop at the first note that doesn't overlap, since a longer one may start
    // earlier still. The walk ends by start time instead: for a note at 40 it stops at a visible
    // pitched note starting at 10.001 or before. This relies on the list being ordered by start.
    for (uint32_t i = n; i-- > 0;) {
        const DLNote& other = notes->notes[i];
        if (!VisiblePitched(other)) continue;
        if (other.placementStart + kWindowBack <= note.placementStart + kTimeTolerance) break;
        if (other.placementEnd > note.placementStart + kTimeTolerance) *lo = i;
    }
    // Going forward, the first visible pitched note that starts at or after the end stops the
    // scan, since later ones start no earlier.
    for (uint32_t i = n + 1; i < notes->count; ++i) {
        const DLNote& other = notes->notes[i];
        if (!VisiblePitched(other)) continue;
        if (other.placementStart >= note.placementEnd - kTimeTolerance) break;
        *hi = i;
    }
}

// The allowed distance grows with the frequency f but is at least 6: at 440 it is about 25.4, and
// below about 103.9 the 6 applies. A negative d, which the partner search uses for "nothing
// found", is refused.
bool TransferPitchMatches(float d, float f) { return d >= 0.0f && d < std::max(6.0f, f / 17.317154f); }

// Finds the note in lo to hi whose fundamental at this track frame is nearest to note n's
// fundamental times the transfer factor, and returns its body if it is near enough. With 220 and
// amount 1 the target is 440, so a note at 450 qualifies. On equal distance the lower index wins.
// The outputs may already be written when null is returned, so they count only with a non-null
// result.
DLNoteData* FindTransferPartner(uint32_t n, int32_t frame, uint32_t lo, uint32_t hi, uint32_t* partner,
                                int32_t* partnerFrame) {
    const DLNoteList* notes = CurrentNotes();
    if (notes == nullptr || n >= notes->count || notes->notes[n].part.body == nullptr) return nullptr;
    const DLNote& note = notes->notes[n];
    const NoteFrames own = FramesOf(note);
    const int32_t t = BodyPosition(note, own, frame);
    if (t < 0) return nullptr;
    const float target = FundamentalAt(note.part.body, t) * HarmonicTransferFactor();
    float best = -1.0f;
    for (uint32_t i = lo; i <= hi && i < notes->count; ++i) {
        const DLNote& other = notes->notes[i];
        if (i == n || other.part.body == nullptr || !VisiblePitched(other)) continue;
        const NoteFrames f = FramesOf(other);
        if (f.end <= own.start) continue;
        // The break needs the list's start order; a note that ended too early is merely skipped
        // above, because a later one may still overlap.
        if (f.start >= own.end) break;
        const int32_t u = BodyPosition(other, f, frame);
        if (u < 0) continue;
        const float d = std::fabs(FundamentalAt(other.part.body, u) - target);
        if (best < 0.0f || d < best) {
            best = d;
            *partner = i;
            *partnerFrame = u + other.part.body->firstFrame;
        }
    }
    if (!TransferPitchMatches(best, target)) return nullptr;
    return notes->notes[*partner].part.body;
}

// Fills out with the notes that stay at the transposed pitch for the whole overlap with note n, in
// index order. The out array must hold kMaxTransferDuplicates entries, as no size is passed.
uint32_t CollectTransferDuplicates(uint32_t n, uint32_t* out) {
    const DLNoteList* notes = CurrentNotes();
    if (notes == nullptr || n >= notes->count || notes->notes[n].part.body == nullptr) return 0;
    const DLNote& note = notes->notes[n];
    const NoteFrames own = FramesOf(note);
    const float factor = HarmonicTransferFactor();
    uint32_t lo = n;
    uint32_t hi = n;
    NoteTransferWindow(n, &lo, &hi);
    uint32_t count = 0;
    for (uint32_t i = lo; i <= hi && count < kMaxTransferDuplicates; ++i) {
        const DLNote& other = notes->notes[i];
        if (i == n || other.part.body == nullptr || !VisiblePitched(other)) continue;
        const NoteFrames f = FramesOf(other);
        if (f.end <= own.start) continue;
        if (f.start >= own.end) break;
        bool matches = true;
        // One overlapping frame off pitch rules the note out. Frames where either note has no body
        // position are passed over and don't count against it.
        for (int32_t k = std::max(own.start, f.start); k < std::min(own.end, f.end) && matches; ++k) {
            const int32_t t = BodyPosition(note, own, k);
            const int32_t u = BodyPosition(other, f, k);
            if (t < 0 || u < 0) continue;
            const float target = FundamentalAt(note.part.body, t) * factor;
            matches = TransferPitchMatches(std::fabs(FundamentalAt(other.part.body, u) - target), target);
        }
        if (matches) out[count++] = i;
    }
    return count;
}

// Different frames may be served by different partners. A note whose range has no usable frame
// gives true.
bool NoteHasPartnerEveryFrame(uint32_t n) {
    const DLNoteList* notes = CurrentNotes();
    if (notes == nullptr || n >= notes->count || notes->notes[n].part.body == nullptr) return false;
    const DLNote& note = notes->notes[n];
    const NoteFrames own = FramesOf(note);
    uint32_t lo = n;
    uint32_t hi = n;
    NoteTransferWindow(n, &lo, &hi);
    for (int32_t k = own.start; k < own.end; ++k) {
        // These rounding leftovers must be skipped, as the partner search returns null for them
        // and would make the answer false.
        if (BodyPosition(note, own, k) < 0) continue;
        uint32_t partner = 0;
        int32_t partnerFrame = 0;
        if (FindTransferPartner(n, k, lo, hi, &partner, &partnerFrame) == nullptr) return false;
    }
    return true;
}

namespace {

// Gives body positions [from, to) of `dup` (starting at track frame dupStart) the fundamental and
// formant of note `base` at the same track frames x factor, and harmonic-model layer frequencies.
void FollowBase(const DLNote& base, DLNote* dup, int32_t from, int32_t to, float factor) {
    DLNoteData* body = dup->part.body;
    const NoteFrames baseFrames = FramesOf(base);
    // Read from the note as it is now, so the frames have to be inserted before this function is
    // called.
    const int32_t dupStart = DLTimeToFrame(-1, dup->placementStart);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    // The range is cut to the pitch frames the body has, so a body with a single pitch frame gets
    // at most position 0 written.
    for (int32_t t = std::max(from, 0); t < std::min(to, pitchFrames); ++t) {
        const int32_t u = BodyPosition(base, baseFrames, dupStart + t);
        if (u < 0) continue;
        body->pitch[t] = FundamentalAt(base.part.body, u) * factor;
        if (body->formant != nullptr) {
            const DLNoteData* b = base.part.body;
            // A base without formant data uses its fundamental as the formant.
            const float formant = b->formant != nullptr ? b->formant[NoteDataPitchFrameCount(b) <= 1 ? 0 : u]
                                                        : FundamentalAt(b, u);
            body->formant[t] = formant * factor;
        }
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                // Layers lie one after another, each with pitchFrames values: with 100 pitch
                // frames, layer 1 at t = 5 is element 105. The frequencies must be rewritten with
                // the pitch, or the harmonics would keep the values they had before.
                body->harmonics[k]->frequency[l * static_cast<uint32_t>(pitchFrames) + static_cast<uint32_t>(t)] =
                    DLHarmonicFrequency(1, static_cast<float>(k + 1), body->inharmonicity, body->pitch[t]);
            }
        }
    }
}

}  // namespace

// Lengthens the existing transposed copies of note n until they fill its time span: the first one
// forwards to the note's start, each one backwards to the next copy's start or the note's end. For
// a note from 10 to 12 with copies at 10 to 10.8 and 11 to 11.5, the first grows by 0.2 and the
// second by 0.5. Returns 0 when there is no copy, and 1 otherwise, even if no gap needed filling.
int32_t CoverNoteWithPartners(uint32_t n) {
    EditLockGuard lock;
    DLNoteList* notes = CurrentNotes();
    const DLTrack* track = DLTrackRecord(-1);
    if (notes == nullptr || track == nullptr || n >= notes->count) return 0;
    std::vector<uint32_t> dups(kMaxTransferDuplicates);
    const uint32_t count = CollectTransferDuplicates(n, dups.data());
    if (count == 0) return 0;
    dups.resize(count);
    // Each gap is measured to the next entry, so the copies have to be in time order.
    std::sort(dups.begin(), dups.end(), [notes](uint32_t x, uint32_t y) {
        return notes->notes[x].placementStart < notes->notes[y].placementStart;
    });
    const DLNote& base = notes->notes[n];
    const float factor = HarmonicTransferFactor();
    // Gaps of up to one time step, less the tolerance, are left as they are.
    const double gapLimit = track->timeStep - kTimeTolerance;
    DLNote* first = &notes->notes[dups[0]];
    const double before = first->placementStart - base.placementStart;
    if (before > gapLimit && first->part.body != nullptr) {
        const int32_t added = NoteInsertFrames(first, true, -1, 0.0f, static_cast<float>(before),
                                               FundamentalAt(base.part.body, 0) * factor);
        if (added > 0) FollowBase(base, first, 0, added, factor);
    }
    for (uint32_t i = 0; i < count; ++i) {
        DLNote* dup = &notes->notes[dups[i]];
        DLNoteData* body = dup->part.body;
        if (body == nullptr) continue;
        const double next = i + 1 < count ? notes->notes[dups[i + 1]].placementStart : base.placementEnd;
        const double after = next - dup->placementEnd;
        if (after <= gapLimit) continue;
        // Taken before the insertion, since the old frame count is the position of the first added
        // frame.
        const int32_t frames = NoteDataFrameCount(body);
        const int32_t added = NoteInsertFrames(dup, false, -1, static_cast<float>(frames * body->timeStep),
                                               static_cast<float>(after), body->pitch[0]);
        if (added > 0) FollowBase(base, dup, frames, frames + added, factor);
    }
    return 1;
}

namespace {

// One harmonic's samples, kept while the body is rebuilt.
struct HarmonicCopy {
    uint32_t layers = 0;
    std::vector<uint16_t> amplitude;
    std::vector<uint32_t> phase;
    std::vector<int16_t> pan;
    std::vector<float> frequency;
};

HarmonicCopy CopyHarmonic(const DLNoteData* body, uint32_t k) {
    HarmonicCopy copy;
    const DLHarmonicData* h = body->harmonics[k];
    copy.layers = body->layerCounts[k];
    const size_t samples = static_cast<size_t>(copy.layers) * static_cast<size_t>(NoteDataFrameCount(body));
    // Frequencies are stored per pitch frame, which may be a single one, while amplitude, phase
    // and pan are stored per body frame; the two sizes must not be mixed.
    const size_t pitchSamples = static_cast<size_t>(copy.layers) * static_cast<size_t>(NoteDataPitchFrameCount(body));
    copy.amplitude.assign(h->amplitude, h->amplitude + samples);
    copy.phase.assign(h->phase, h->phase + samples);
    copy.pan.assign(h->pan, h->pan + samples);
    copy.frequency.assign(h->frequency, h->frequency + pitchSamples);
    return copy;
}

// Writes without a bounds check: the body must have the layer count and frame counts it had when
// the copy was made.
void RestoreHarmonic(DLNoteData* body, uint32_t k, const HarmonicCopy& copy) {
    DLHarmonicData* h = body->harmonics[k];
    std::copy(copy.amplitude.begin(), copy.amplitude.end(), h->amplitude);
    std::copy(copy.phase.begin(), copy.phase.end(), h->phase);
    std::copy(copy.pan.begin(), copy.pan.end(), h->pan);
    std::copy(copy.frequency.begin(), copy.frequency.end(), h->frequency);
}

// The old harmonic (0-based) whose number is `number`, when that lies within 0.01 of a whole number
// inside the old count; -1 otherwise.
int32_t WholeHarmonic(double number, uint32_t oldCount) {
    const double whole = std::round(number);
    // With 8 old harmonics, 3.0 gives index 2, while 4.5 (not whole) and 9.0 (past the count) give
    // -1.
    if (std::fabs(number - whole) > 0.01 || whole < 1.0 || whole > oldCount) return -1;
    return static_cast<int32_t>(whole) - 1;
}

}  // namespace

// Transposes the note by the transfer factor. With keepHarmonics the harmonics keep their numbers
// and so move with the pitch; without it they are renumbered so that the sound stays at its old
// frequencies and harmonics without a counterpart fall silent. A null body changes the note's own
// frequency and pitch alone and gives 1.
int32_t TransposeNoteForTransfer(DLNote* note, DLNoteData* body, bool keepHarmonics) {
    const float factor = HarmonicTransferFactor();
    note->part.frequency *= factor;
    note->part.pitch = static_cast<float>(DLFrequencyToPitch(note->part.frequency, 440.0));
    if (body == nullptr) return 1;
    const float lowest = DLLowestFrequency;
    const float highest = DLHighestFrequency;
    for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) {
        const float old = body->pitch[t];
        const float raised = std::clamp(old * factor, lowest, highest);
        body->pitch[t] = raised;
        if (body->formant == nullptr) continue;
        // A formant that equals the fundamental keeps following it; another one is scaled by the
        // ratio really applied, which the clamp may have reduced. Testing old for 0 also prevents
        // the division by zero.
        body->formant[t] = std::fabs(body->formant[t] - old) <= 0.01f || old == 0.0f
                               ? raised
                               : body->formant[t] * (raised / old);
    }
    if (keepHarmonics) return 1;

    const bool upwards = HarmonicTransfer.amount >= 0.0f;
    const double r = 1.0 + std::fabs(HarmonicTransfer.amount);
    const uint32_t oldCount = body->harmonicCount;
    // Keeps the top of the spectrum in place: 10 harmonics at amount 1 become 5 at double the
    // spacing, at amount -1 they become 20 at half of it.
    const double scaled = upwards ? oldCount / r : oldCount * r;
    const uint32_t newCount =
        std::clamp<uint32_t>(static_cast<uint32_t>(std::lround(scaled)), 1u, kMaxHarmonics);
    std::vector<HarmonicCopy> old(oldCount);
    // All old harmonics are copied before the rebuild, because a new harmonic may draw on an old
    // one at another position.
    for (uint32_t k = 0; k < oldCount; ++k) old[k] = CopyHarmonic(body, k);
    uint8_t layerCounts[kMaxHarmonics] = {};
    int32_t source[kMaxHarmonics];
    for (uint32_t m = 0; m < newCount; ++m) {
        // The old harmonic number at the new harmonic's frequency. At amount 1, new harmonics 1
        // and 2 take old 2 and 4; at amount 0.5 new harmonic 2 takes old 3 and new harmonic 1
        // (1.5) has none; at amount -1 new harmonic 2 takes old 1.
        const double number = upwards ? (m + 1) * r : (m + 1) / r;
        source[m] = WholeHarmonic(number, oldCount);
        layerCounts[m] = source[m] < 0 ? 0 : static_cast<uint8_t>(old[source[m]].layers);
    }
    // The rebuild keeps samples by position; each harmonic with a source is then overwritten whole.
    if (NoteDataRebuildHarmonics(body, kFramesOfBody, newCount, layerCounts, kKeepPercussion, 0.0) == 0) return 0;
    for (uint32_t m = 0; m < newCount; ++m) {
        if (source[m] >= 0) RestoreHarmonic(body, m, old[source[m]]);
    }
    return 1;
}

// Turns down the harmonics a higher partner would share, by 20 dB, about a tenth of the amplitude.
// It does so only for whole positive amounts while the preview is on. The samples are changed in
// place, so a second call on the same body attenuates them again.
void PreviewAttenuateTransferHarmonics(DLNoteData* body, int32_t flag) {
    const float amount = HarmonicTransfer.amount;
    if (body == nullptr || flag != 0 || HarmonicTransfer.preview == 0 || !(amount > 0.0f) ||
        amount != std::floor(amount)) {
        return;
    }
    const uint32_t step = static_cast<uint32_t>(amount) + 1;
    const float gain = DecibelsToGain(-20.0f);
    const uint32_t count = std::min<uint32_t>(body->harmonicCount, kMaxHarmonics);
    const size_t frames = static_cast<size_t>(NoteDataFrameCount(body));
    // At amount 1 the step is 2, so indices 1, 3, 5 are reached, which are harmonics 2, 4, 6.
    for (uint32_t k = step - 1; k < count; k += step) {
        uint16_t* a = body->harmonics[k]->amplitude;
        for (size_t i = 0; i < body->layerCounts[k] * frames; ++i) {
            a[i] = static_cast<uint16_t>(static_cast<float>(a[i]) * gain);
        }
    }
}

// Finds the first layer of harmonic k whose sound at frame t - 1 runs on into the given phase
// pair, frequency and amplitude at t. Frame 0 has no predecessor and thus gives kLayerFailure.
uint32_t FindPhaseContinuingLayer(const DLNoteData* body, uint32_t k, int32_t t, uint32_t pair, float f, float a) {
    if (body == nullptr || k >= body->harmonicCount || t <= 0 || t >= NoteDataFrameCount(body)) return kLayerFailure;
    const DLHarmonicData* h = body->harmonics[k];
    const int32_t frames = NoteDataFrameCount(body);
    const int32_t pitchFrames = NoteDataPitchFrameCount(body);
    double left = 0.0;
    double right = 0.0;
    DLUnpackPhasePair(pair, &left, &right);
    for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
        const uint32_t at = l * static_cast<uint32_t>(frames) + static_cast<uint32_t>(t - 1);
        const float f0 = h->frequency[l * static_cast<uint32_t>(pitchFrames) + (pitchFrames <= 1 ? 0u : t - 1u)];
        double p0 = 0.0;
        double p1 = 0.0;
        DLUnpackPhasePair(h->phase[at], &p0, &p1);
        const float b = h->amplitude[at];
        const float dt = body->timeStep;
        // Both halves of the phase pair must continue; a match in one channel alone would leave a
        // jump in the other.
        if (DLPhaseContinues(f0, f, static_cast<float>(p0), static_cast<float>(left), b, a, dt) &&
            DLPhaseContinues(f0, f, static_cast<float>(p1), static_cast<float>(right), b, a, dt)) {
            return l;
        }
    }
    return kLayerFailure;
}

namespace {

constexpr uint32_t kMaxMappedBodies = 32;
constexpr uint8_t kUnmapped = 0xFF;

// For each destination body met in one call: the layer each (harmonic, source layer) went to.
struct LayerMap {
    const DLNoteData* body = nullptr;
    uint8_t layer[kMaxHarmonics][256];
};

// Finds the remembered layer for source layer l going into harmonic k of this body, adding a table
// for a new body. Past the table limit it returns null, and the mover then chooses a layer afresh
// for each frame.
uint8_t* MapEntry(std::vector<LayerMap>& maps, const DLNoteData* body, uint32_t k, uint32_t l) {
    for (LayerMap& map : maps) {
        if (map.body == body) return &map.layer[k][l];
    }
    if (maps.size() >= kMaxMappedBodies) return nullptr;
    maps.emplace_back();
    maps.back().body = body;
    std::fill(&maps.back().layer[0][0], &maps.back().layer[0][0] + kMaxHarmonics * 256, kUnmapped);
    return &maps.back().layer[k][l];
}

float LayerSumAt(const DLNoteData* body, uint32_t k, int32_t t) {
    float sum = 0.0f;
    const uint32_t frames = static_cast<uint32_t>(NoteDataFrameCount(body));
    for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += body->harmonics[k]->amplitude[l * frames + t];
    return sum;
}

// Moves `amount` of harmonic sk at position st of `from` into harmonic dk at position dt of `to`, spread
// over the source layers by their amplitudes.
void MoveHarmonic(DLNoteData* from, uint32_t sk, int32_t st, DLNoteData* to, uint32_t dk, int32_t dt, float amount,
                  std::vector<LayerMap>& maps) {
    if (NoteDataEnsureHarmonic(to, dk, to->timeStep) == 0) return;
    const float sum = LayerSumAt(from, sk, st);
    if (sum <= 0.0f) return;
    const uint32_t fromFrames = static_cast<uint32_t>(NoteDataFrameCount(from));
    const uint32_t fromPitch = static_cast<uint32_t>(NoteDataPitchFrameCount(from));
    for (uint32_t l = 0; l < from->layerCounts[sk]; ++l) {
        DLHarmonicData* src = from->harmonics[sk];
        const uint32_t sAt = l * fromFrames + static_cast<uint32_t>(st);
        const float a = src->amplitude[sAt];
        // Each layer gives in proportion to its amplitude, rounded to whole units and never more
        // than it has: moving 200 out of layers with 300 and 100 takes 150 and 50.
        const float give = std::min(a, std::floor(amount * a / sum + 0.5f));
        if (give <= 0.0f) continue;
        const float f = src->frequency[l * fromPitch + (fromPitch <= 1 ? 0u : static_cast<uint32_t>(st))];
        const uint32_t pair = src->phase[sAt];

        uint8_t* entry = MapEntry(maps, to, dk, l);
        // The layer is chosen in three stages: the one used before for this source layer, so that
        // a sound stays in one layer across frames; else one whose phase continues; else a new
        // one. The count test rejects a remembered number that the harmonic doesn't have.
        uint32_t layer = entry != nullptr && *entry != kUnmapped && *entry < to->layerCounts[dk] ? *entry : kLayerFailure;
        if (layer == kLayerFailure) layer = FindPhaseContinuingLayer(to, dk, dt, pair, f, a);
        if (layer == kLayerFailure) {
            layer = NoteDataAddLayer(to, dk, to->timeStep);
            if (layer == kLayerFailure) continue;
            const int32_t pitchFrames = NoteDataPitchFrameCount(to);
            // A new layer gets the model's frequencies over its whole length, since only the frame
            // at dt may receive a measured one below.
            for (int32_t p = 0; p < pitchFrames; ++p) {
                to->harmonics[dk]->frequency[layer * static_cast<uint32_t>(pitchFrames) + p] =
                    DLHarmonicFrequency(1, static_cast<float>(dk + 1), to->inharmonicity, to->pitch[p]);
            }
        }
        if (entry != nullptr) *entry = static_cast<uint8_t>(layer);
        DLHarmonicData* dst = to->harmonics[dk];
        const uint32_t toFrames = static_cast<uint32_t>(NoteDataFrameCount(to));
        const uint32_t toPitch = static_cast<uint32_t>(NoteDataPitchFrameCount(to));
        const uint32_t dAt = layer * toFrames + static_cast<uint32_t>(dt);
        // The louder of the two sounds decides frequency and phase; this is compared before the
        // amplitudes are added.
        if (a >= dst->amplitude[dAt]) {
            dst->frequency[layer * toPitch + (toPitch <= 1 ? 0u : static_cast<uint32_t>(dt))] = f;
            dst->phase[dAt] = pair;
        }
        src->amplitude[sAt] = static_cast<uint16_t>(a - give);
        dst->amplitude[dAt] = static_cast<uint16_t>(std::min(65535.0f, dst->amplitude[dAt] + give));
    }
}

}  // namespace

// Shares the harmonics that note n and its partners have in common between the lower and the
// higher note. A value of 0 leaves the lower note its peaks, 1 brings it down to the envelope,
// below 0 gives it everything and above 1 nothing. Direction 1 only takes from the lower note, -1
// only gives to it, 0 does both. With preview no sound is changed and value receives the setting
// that fits the present state. If the transfer isn't in pitched mode, value stays untouched.
void TransferNoteHarmonics(uint32_t n, float* value, bool preview, int32_t direction) {
    EditLockGuard lock;
    DLNoteList* notes = CurrentNotes();
    if (notes == nullptr || n >= notes->count || notes->notes[n].part.body == nullptr ||
        HarmonicTransfer.mode != kTransferPitched) {
        return;
    }
    float v = preview ? 1.0f : *value;
    // The measuring sweep is needed only where the largest excess enters the result; outside 0 to
    // 1 the targets don't depend on it.
    const bool twoSweeps = preview || (v >= 0.0f && v <= 1.0f);
    const float ratio = 1.0f + std::fabs(HarmonicTransfer.amount);
    const bool nIsLower = HarmonicTransfer.amount >= 0.0f;
    uint32_t lo = n;
    uint32_t hi = n;
    NoteTransferWindow(n, &lo, &hi);
    float most = 0.0f;  // M: the largest excess over the frames
    std::vector<uint32_t> partners;
    std::vector<LayerMap> maps;
    // With the full limit reserved, adding a table never moves the large existing ones or the
    // entries pointed into them.
    maps.reserve(kMaxMappedBodies);

    for (int sweep = twoSweeps ? 0 : 1; sweep < 2; ++sweep) {
        const bool measuring = sweep == 0;
        const DLNote& note = notes->notes[n];
        const NoteFrames own = FramesOf(note);
        for (int32_t k = own.start; k < own.end; ++k) {
            const int32_t t = BodyPosition(notes->notes[n], own, k);
            if (t < 0) continue;
            uint32_t partner = 0;
            int32_t partnerFrame = 0;
            DLNoteData* other = FindTransferPartner(n, k, lo, hi, &partner, &partnerFrame);
            if (other == nullptr) continue;
            DLNoteData* self = notes->notes[n].part.body;
            // From here on a is the lower note and b the higher one, whichever of them is note n,
            // so the sharing below needs just one form.
            DLNoteData* a = nIsLower ? self : other;
            DLNoteData* b = nIsLower ? other : self;
            const int32_t ta = nIsLower ? t : partnerFrame - other->firstFrame;
            const int32_t tb = nIsLower ? partnerFrame - other->firstFrame : t;

            float spectrum[kMaxHarmonics] = {};
            float own_[kMaxHarmonics] = {};
            for (uint32_t h = 0; h < a->harmonicCount; ++h) own_[h] = spectrum[h] = LayerSumAt(a, h, ta);
            const uint32_t bLimit = std::min<uint32_t>(b->harmonicCount, static_cast<uint32_t>(std::lround(kMaxHarmonics / ratio)));
            for (uint32_t j = 0; j < bLimit; ++j) {
                // The index in a at the frequency of b's harmonic j + 1. At ratio 2, b's first
                // harmonic falls on index 1 (a's second); at ratio 1.5 it falls between two
                // harmonics and is skipped, while b's second falls on index 2.
                const float at = ratio * static_cast<float>(j + 1) - 1.0f;
                if (std::fabs(at - std::round(at)) > 0.001f || std::round(at) >= kMaxHarmonics) continue;
                spectrum[static_cast<uint32_t>(std::round(at))] += LayerSumAt(b, j, tb);
            }
            const uint32_t used = std::max<uint32_t>(
                a->harmonicCount,
                std::min<uint32_t>(kMaxHarmonics, static_cast<uint32_t>(std::lround(b->harmonicCount * ratio))));
            float envelope[kMaxHarmonics] = {};
            float peaks[kMaxHarmonics] = {};
            HarmonicTransferShapeSpectrum(spectrum, used, FundamentalAt(a, ta), envelope, peaks);
            std::vector<uint32_t> positions;
            // Collects the indices of a that b can share: 1, 3, 5 at ratio 2, and 2, 5, 8 at ratio
            // 1.5. Energy is moved at these alone.
            for (uint32_t j = 1;; ++j) {
                const float m = ratio * static_cast<float>(j) - 1.0f;
                if (m >= static_cast<float>(used)) break;
                if (std::fabs(m - std::round(m)) <= 0.001f) positions.push_back(static_cast<uint32_t>(std::round(m)));
            }
            float excess = 0.0f;  // D
            for (uint32_t m : positions) excess += peaks[m] - envelope[m];

            if (measuring) {
                most = std::max(most, excess);
                continue;
            }
            if (preview) {
                float x = 0.0f;
                for (uint32_t m : positions) {
                    if (m < a->harmonicCount) x += std::max(0.0f, own_[m] - envelope[m]);
                }
                // The part of the excess the lower note still holds sets the value: 250 of 1000
                // gives 0.75. The smallest value over the frames wins, and with no excess anywhere
                // the result is 0.
                v = std::min(v, most == 0.0f ? 0.0f : std::clamp(1.0f - x / most, 0.0f, 1.0f));
                continue;
            }
            // A frame without excess has nothing to share out and would divide by zero below, so
            // it is left alone as long as another frame has some.
            if (excess == 0.0f && v >= 0.0f && v <= 1.0f && most != 0.0f) continue;
            if (std::find(partners.begin(), partners.end(), partner) == partners.end()) partners.push_back(partner);
            for (uint32_t m : positions) {
                float target = 0.0f;
                if (v < 0.0f || (direction < 0 && most == 0.0f && excess == 0.0f)) {
                    target = spectrum[m];
                } else if (v > 1.0f || (direction >= 0 && most == 0.0f && excess == 0.0f)) {
                    target = 0.0f;
                } else {
                    // One ceiling, (1 - v) * most, applies to all frames, so weaker frames stay
                    // whole until it drops below their own excess. With most 1000, excess 500 and
                    // a peak 200 above the envelope, v = 0.5 gives 200, the full peak, and v =
                    // 0.75 gives 100.
                    target = std::min(peaks[m],
                                      envelope[m] + (1.0f - v) * most * (peaks[m] - envelope[m]) / excess);
                }
                const float d = own_[m] - target;
                if (std::fabs(d) <= 0.5f || (direction > 0 && d < 0.0f) || (direction < 0 && d > 0.0f)) continue;
                // The way back from a's index to b's: at ratio 1.5, index 5 is harmonic 6, which
                // is b's harmonic 4, index 3.
                const uint32_t hb = static_cast<uint32_t>(std::lround((m + 1) / ratio)) - 1;
                if (d > 0.0f) {
                    if (m < a->harmonicCount) MoveHarmonic(a, m, ta, b, hb, tb, d, maps);
                } else if (hb < b->harmonicCount) {
                    MoveHarmonic(b, hb, tb, a, m, ta, -d, maps);
                }
            }
        }
    }
    *value = v;
    if (preview) return;

    for (size_t i = 0; i < partners.size(); ++i) {
        DLNote* partner = &notes->notes[partners[i]];
        if (partner->part.body == nullptr) continue;
        NoteDataRemoveSilentLayers(partner->part.body);
        // Deletion is meant for a partner that gave its sound to note n: at amount 1 with
        // direction -1 the higher partner is emptied into n and goes. Otherwise the partner stays
        // and has its silent ends trimmed.
        const bool signsDiffer = (direction > 0) != (HarmonicTransfer.amount > 0.0f);
        if (partner->part.body->harmonicCount == 0 && signsDiffer) {
            const uint32_t gone = partners[i];
            DLDeleteNote(gone, -1, 0x7FFFFFFF, 0, true);
            // Deleting shifts the later notes down by one, so the list is fetched again and the
            // remaining partner indices and n are corrected: after note 5 goes, 7 becomes 6.
            notes = CurrentNotes();
            for (size_t j = i + 1; j < partners.size(); ++j) {
                if (partners[j] > gone) --partners[j];
            }
            if (n > gone) --n;
        } else {
            NoteTrimSilentEnds(partner, -1);
        }
    }
    // Uses the corrected n. The note itself loses silent layers but is neither deleted nor trimmed
    // here.
    if (notes->notes[n].part.body != nullptr) NoteDataRemoveSilentLayers(notes->notes[n].part.body);
}
