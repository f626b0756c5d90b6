// Chord detection and voicing scores (see chord_voicing_scores.h). Relies on the track table and note
// bodies of the document, the layer lock and visibility of notes, recognition's instrument classes,
// the scale track's key signature and the editor's note image cache (its mutex is taken only while
// note images are in use). Main thread.
#include "editor/view/chord_voicing_scores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

#include "document/notes/note_body_measurements.h"
#include "document/notes/note_data.h"
#include "document/notes/note_image_cache_lock.h"
#include "document/notes/note_layer_lock.h"
#include "document/notes/note_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_image_cache.h"
#include "editor/view/straight_notes_view.h"
#include "notation/chords/chord_types.h"
#include "notation/chords/guitar_chord.h"
#include "notation/scale_segments.h"
#include "recognition/instrument_types.h"

namespace {

constexpr int kHistogramBins = 128;
constexpr int16_t kBodyWasPercussion = 0x80;  // bit 7 of the body flags: a note that was percussion
// Shortest note that may count towards a chord, in seconds. It is turned into a frame count with
// the track's time step.
constexpr double kSliceSeconds = 0.15;
constexpr float kInSliceFraction = 8.658577f;

// Per-frame readings of a note: from its image where it has one, else from its body.
struct FrameReader {
    const DLNoteData* body;
    // Null when the note has no image in the cache; each reading then falls back to the body. The
    // pointer is used only while the cache lock of the scoring loop is held.
    const NoteImageCacheEntry* image;
    int32_t frames;  // the body's frame count

    // The frames 0, 2, 4 ... of the body; with an image, those its body part covers (image frame i is
    // the note's frame i, the echo tail after them).
    int32_t Begin() const { return 0; }
    int32_t End() const {
        if (image == nullptr) return frames;
        return std::min(frames, image->frameCount - image->tailFrames);
    }
    int32_t ImageIndex(int32_t k) const { return k; }
    float Frequency(int32_t k) const {
        return image != nullptr ? image->frequencies[ImageIndex(k)] : body->pitch[k];
    }
    double Weight(int32_t k) const {
        if (image != nullptr) return image->loudness[ImageIndex(k)];
        double sum = 0.0;
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            const DLHarmonicData* harmonic = body->harmonics[h];
            // Each layer's amplitudes lie one after another in blocks of the body's frame count,
            // so the weight is the sum over every layer of every harmonic at frame k.
            for (uint32_t l = 0; l < body->layerCounts[h]; ++l) sum += harmonic->amplitude[l * frames + k];
        }
        return sum;
    }
    double Duration(int32_t k) const {
        return image != nullptr ? image->timeSteps[ImageIndex(k)] : body->timeStep;
    }
};

// The weighted spread of the note's pitch is small enough for a held note.
bool PitchIsStable(const FrameReader& reader) {
    // Collects the loudness-weighted sums for mean and variance in one pass. Frames without a
    // positive frequency have no pitch and are left out.
    double sumW = 0.0, sumP = 0.0, sumPP = 0.0;
    for (int32_t k = reader.Begin(); k < reader.End(); k += 2) {
        const float frequency = reader.Frequency(k);
        if (frequency <= 0.0f) continue;
        const double w = reader.Weight(k);
        const double p = DLFrequencyToPitch(frequency, 440.0);
        sumW += w;
        sumP += w * p;
        sumPP += w * p * p;
    }
    // Without any weight there is no mean to divide for, so the note counts as unstable.
    if (sumW <= 0.0) return false;
    const double mean = sumP / sumW;
    // Variance is the mean of squares minus the squared mean; rounding can push it slightly below
    // zero, which the clamp keeps away from the square root.
    const double deviation = std::sqrt(std::max(0.0, sumPP / sumW - mean * mean));
    // Notes with a mean pitch of 48 or lower may waver more, by half a semitone instead of 0.35.
    if (mean > 48.0) return deviation <= 0.35;
    return deviation <= 0.5;
}

bool AccidentalAgrees(const GuitarChord& chord, int32_t keySignature) {
    // A negative key signature admits naturals and negative accidentals; zero or a positive one
    // admits naturals and positive accidentals. Naturals therefore pass in every key.
    return keySignature < 0 ? chord.accidental <= 0 : chord.accidental >= 0;
}

// Mean of the largest histogram bins that are strong among the six largest.
float StrongLevel(const std::array<float, kHistogramBins>& histogram) {
    std::array<int, 6> top{};
    std::array<bool, kHistogramBins> taken{};
    // Six rounds of picking the highest bin not yet taken. There are far more bins than rounds, so
    // a bin is found each time, even if it is empty.
    for (int& chosen : top) {
        int best = -1;
        for (int b = 0; b < kHistogramBins; ++b) {
            if (!taken[b] && (best < 0 || histogram[b] > histogram[best])) best = b;
        }
        chosen = best;
        taken[best] = true;
    }
    double sum = 0.0;
    int count = 0;
    for (int b : top) {
        if (histogram[b] > 0.0f) {
            sum += histogram[b];
            ++count;
        }
    }
    if (count == 0) return 0.0f;
    // Bins at or below half the mean of the non-empty ones are dropped before averaging again.
    // With 10, 8, 6, 1, 0, 0 the mean is 6.25, half is 3.125, and the result is the mean of 10, 8
    // and 6, which is 8.
    const double half = sum / count / 2.0;
    sum = 0.0;
    count = 0;
    for (int b : top) {
        if (histogram[b] > half) {
            sum += histogram[b];
            ++count;
        }
    }
    return count == 0 ? 0.0f : static_cast<float>(sum / count);
}

float PositionFactor(uint8_t baseFret) {
    if (baseFret <= 1) return 1.0f;
    if (baseFret == 2) return 0.93f;
    // Each fret above the second costs 0.14: base fret 5 gives 0.58. From base fret 9 on the floor
    // of 0.1 holds, so high positions still score above zero.
    return std::max(0.1f, 1.0f - 0.14f * static_cast<float>(baseFret - 2));
}

bool SuffixMatchesType(const GuitarChord& chord, int type) {
    if (std::strcmp(chord.suffix, ChordTypeTable[type].name) == 0) return true;
    // The first two types also take voicings with a slash suffix, so these compete with the plain
    // shapes of the same root.
    if (type == 0) return chord.suffix[0] == '/';
    if (type == 1) return std::strncmp(chord.suffix, "m/", 2) == 0;
    return false;
}

}  // namespace

// Builds a pitch histogram from the notes sounding in the span, rates every root and type against
// its twelve pitch classes, then scores the voicings of the best-rated chords. The cursor moves
// only once some chord has a positive rating; on a 0 result it stays put, so the next span
// searches from the same note.
int32_t ScoreChordVoicings(int32_t* cursor, int32_t lastNote, int32_t track, int32_t defaultKeySignature,
                           float t0, float t1) {
    // This exit comes before the scores are cleared, so the table may still hold those of an
    // earlier span. Callers must check the result before reading any score.
    if (lastNote < 0 || *cursor > lastNote) return 0;
    for (GuitarChord& chord : GuitarChordTable) {
        chord.score = 0.0f;
        for (GuitarChordString& string : chord.strings) string.match = 0.0f;
    }
    // Asks for the key a millisecond into the span instead of exactly on its boundary.
    const int32_t keySignature = KeySignatureAtTime(track, defaultKeySignature, t0 + 0.001f);
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) return 0;
    const DLNoteList& list = record->noteLists[0];
    const int32_t capo = record->chordDiagramMode;

    std::array<float, kHistogramBins> histogram{};
    // Index of the first counted note that sounds on past the span. The next call has to start
    // there, or that note would be missing from the following span.
    int32_t carry = -1;
    int32_t stop = lastNote + 1;
    {
        const bool imagesInUse = !StraightNotesActive();
        std::optional<NoteImageCacheLock> cacheLock;
        if (imagesInUse) cacheLock.emplace();
        const int32_t minFrames =
            record->timeStep > 0.0 ? std::max(1, static_cast<int32_t>(kSliceSeconds / record->timeStep + 0.5)) : 1;
        // The visible range may reach beyond the list, so it is clamped; an empty list gives -1
        // and the loop does not run.
        const int32_t last = std::min<int64_t>(lastNote, static_cast<int64_t>(list.count) - 1);
        for (int32_t i = std::max(0, *cursor); i <= last; ++i) {
            const DLNote& note = list.notes[i];
            const DLNoteData* body = note.part.body;
            if (body == nullptr) continue;
            if (NoteDataIsPercussion(body) || (body->flags & kBodyWasPercussion) != 0) continue;
            if (body->endFrame - body->firstFrame < minFrames) continue;
            if (!DLNoteIsVisible(&note, -1, false, false)) continue;
            if (NoteIsOnLockedLayer(&note, track, 0)) continue;
            if (!IsAccompanimentType(body->layerBlock[0].layerId)) continue;
            // Ending here relies on the list being ordered by start time. The note becomes the
            // next cursor unless an earlier one is carried over.
            if (note.placementStart >= t1) {
                stop = i;
                break;
            }
            if (note.placementEnd <= t0) continue;

            const bool cacheHasEntries = imagesInUse && NoteImageCacheEntryCount() > 0;
            const FrameReader reader{body, cacheHasEntries ? NoteImageCacheFindBody(body) : nullptr, NoteDataFrameCount(body)};
            if (!PitchIsStable(reader)) continue;

            const float noteFrequency = note.part.frequency;
            double weight = 0.0, weightedFrequency = 0.0;
            double t = note.placementStart;
            for (int32_t k = reader.Begin(); k < reader.End(); k += 2) {
                if (t >= t1) break;
                if (t >= t0) {
                    const float frequency = reader.Frequency(k);
                    if (std::fabs(frequency - noteFrequency) < noteFrequency / kInSliceFraction) {
                        const double w = reader.Weight(k);
                        weight += w;
                        weightedFrequency += w * frequency;
                    }
                }
                // The loop visits every second frame, so time advances by two frame durations,
                // also for frames that were not counted.
                t += 2.0 * reader.Duration(k);
            }
            if (weight < 1.0) continue;
            // Taking the capo off gives the pitch as fingered relative to it: with capo 2, a
            // sounding 62 is compared with table notes as 60.
            const double q = DLFrequencyToPitch(weightedFrequency / weight, 440.0) - capo;
            // Low notes are judged more leniently: the tolerance is 0.75 from pitch 47 up and
            // widens to 1.0 at 44.5 and below, for example 0.85 at 46.
            const double tolerance = q < 47.0 ? 0.75 + std::min(0.25, (47.0 - q) / 10.0) : 0.75;
            const double r = std::round(q);
            const int bin = std::max(0, static_cast<int>(r));
            // A pitch above the histogram's top note adds nothing.
            if (bin < kHistogramBins) {
                // The further the pitch lies from the semitone, the less it adds: weight 10 at
                // pitch 60.3 adds 10 x (1 - 0.3 / 0.75) = 6. Rounding keeps the distance within
                // 0.5, so for pitches that are not clamped to bin 0 the share stays positive.
                histogram[bin] += static_cast<float>(weight * (1.0 - std::fabs(r - q) / tolerance));
            }
            if (carry < 0 && note.placementEnd > t1) carry = i;
        }
    }

    std::array<float, 12> profile{};
    double total = 0.0;
    for (int b = 0; b < kHistogramBins; ++b) {
        profile[b % 12] += histogram[b];
        total += histogram[b];
    }
    const int classes = static_cast<int>(std::count_if(profile.begin(), profile.end(), [](float w) { return w > 0.0f; }));
    // A single pitch class, in whatever octaves, is not taken as a chord.
    if (total == 0.0 || classes < 2) return 0;

    for (GuitarChord& chord : GuitarChordTable) {
        if (!AccidentalAgrees(chord, keySignature)) continue;
        for (int s = 0; s < kGuitarStringCount; ++s) {
            if (chord.strings[s].fret < 0) continue;
            const uint8_t n = chord.strings[s].note;
            if (n >= kHistogramBins) continue;
            int same = 0;
            for (int u = s; u < kGuitarStringCount; ++u) same += chord.strings[u].note == n ? 1 : 0;
            for (int u = s; u < kGuitarStringCount; ++u) {
                if (chord.strings[u].note == n) chord.strings[u].match += histogram[n] / static_cast<float>(same);
            }
        }
    }

    std::array<std::array<float, kChordTypeCount>, 12> matrix{};
    float best = 0.0f;
    for (int r = 0; r < 12; ++r) {
        for (int t = 0; t < kChordTypeCount; ++t) {
            const ChordType& type = ChordTypeTable[t];
            const int intervals = ChordTypeIntervalCount(type);
            double inside = 0.0, presentSum = 0.0;
            int present = 0;
            for (int k = 0; k < intervals; ++k) {
                const float w = profile[(r + type.intervals[k]) % 12];
                if (w > 0.0f) {
                    inside += w;
                    presentSum += w;
                    ++present;
                }
            }
            // Chord tones weaker than a quarter of the mean present tone are kept out of the
            // strong mean, so faint traces do not pull it down.
            const double threshold = present > 0 ? 0.25 * presentSum / present : 0.0;
            double strongSum = 0.0;
            int strong = 0;
            for (int k = 0; k < intervals; ++k) {
                const float w = profile[(r + type.intervals[k]) % 12];
                if (w > threshold) {
                    strongSum += w;
                    ++strong;
                }
            }
            const double strongMean = strong > 0 ? strongSum / strong : 0.0;
            const double quotient = inside / (strongMean * intervals);
            // With none of the chord's tones present the quotient is 0 / 0; the 1.0 only keeps NaN
            // out, as the rating is zero anyway.
            const double cover = std::isnan(quotient) ? 1.0 : std::min(1.0, quotient);
            // The weight on chord tones, times their share of all weight, times how evenly the
            // tones are covered. For a total of 10 and a triad weighing 4, 3 and 1 this is 8 x 0.8
            // x 1 = 6.4; with 4, 4 and 0 the cover drops to 2/3 and the rating to about 4.27.
            matrix[r][t] = static_cast<float>(inside * (inside / total) * cover);
            best = std::max(best, matrix[r][t]);
        }
    }
    if (best <= 0.0f) return 0;

    *cursor = carry >= 0 ? carry : stop;
    const float strongLevel = StrongLevel(histogram);

    for (int r = 0; r < 12; ++r) {
        for (int t = 0; t < kChordTypeCount; ++t) {
            // Near-winners stay in, so playability and string matches can still decide between
            // chords rated within 30 percent of the best.
            if (matrix[r][t] < 0.7f * best) continue;
            char letter = 0;
            int8_t accidental = 0;
            SpellChordRoot(r, keySignature, &letter, &accidental);
            for (GuitarChord& chord : GuitarChordTable) {
                if (chord.root != letter || chord.accidental != accidental || !SuffixMatchesType(chord, t)) continue;
                // The score depends on the voicing alone, not on root or type, so a voicing
                // reached through two types gets the same value twice.
                chord.score = 0.0f;
                int matched = 0, played = 0;
                double sum = 0.0;
                for (const GuitarChordString& string : chord.strings) {
                    matched += string.match > 0.0f ? 1 : 0;
                    if (string.fret >= 0) {
                        ++played;
                        sum += string.match;
                    }
                }
                if (matched < 2) continue;
                // Compares the average match per played string with the strong level. A sum of 24
                // over 5 strings at level 8 gives 0.6, which passes; played strings without a
                // match lower it.
                const double fit = std::min(1.0, sum / (static_cast<double>(strongLevel) * played));
                if (fit > 0.52) {
                    // Continuing that example with a total of 30 and base fret 1: 0.8 x 0.6 x 1 x
                    // 24 = 11.52.
                    chord.score = static_cast<float>((sum / total) * fit * PositionFactor(chord.baseFret) * sum);
                }
            }
        }
    }
    // Chords were rated, yet every voicing may still have score 0; the layout skips parts whose
    // score is not positive.
    return 1;
}
