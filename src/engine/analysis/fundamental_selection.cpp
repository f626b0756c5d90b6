// Fundamental selection of a frame (see fundamental_selection.h). The candidate table's count is the
// number of records while the search fills it and the length of the order list once it is ranked.
#include "engine/analysis/fundamental_selection.h"

#include <algorithm>
#include <cstring>

#include "document/tracks/track_table.h"
#include "engine/analysis/candidate_choice.h"
#include "engine/analysis/candidate_construction.h"
#include "engine/analysis/candidate_ranking.h"
#include "engine/analysis/fundamental_search.h"
#include "engine/analysis/group_acceptance.h"
#include "engine/analysis/index_sorts.h"
#include "document/tracks/level_pitch_conversions.h"
#include "document/notes/note_record.h"

namespace {

// Selects a frame's fundamentals greedily: search and ranking fill the candidate table once, then
// passes pick a candidate, accept it into the group list, take its energy from the peaks and
// rebuild the candidates that relied on them. The peaks carry the state between passes in their
// level, slot levels and use counters, and kUsedThisPass tells the rebuild which peaks the last
// consumption touched, so consumption has to come first. The table borrows the caller's history as
// its note window meanwhile; afterwards the history moves down a frame and takes in a summary of
// the groups.
constexpr uint8_t kUsedThisPass = 0x04;
constexpr uint32_t kSeedHarmonics = 8;

// Takes what the accepted candidate explains from its matched peaks.
void ConsumePeaks(const DLRunSettings& run, DLSpectralPeak* peaks, uint32_t peakCount,
                  const DLFundamentalCandidate& c) {
    for (uint32_t i = 0; i < peakCount; ++i) peaks[i].flags &= static_cast<uint8_t>(~kUsedThisPass);
    const bool byMatchedLevel = run.modeVoice != 0 || run.modeWide != 0;
    const bool closeFirst = run.modeVoice != 0 || run.modeWide != 0 || run.modeLow != 0;
    const uint32_t count = std::min<uint32_t>(c.harmonicCount, kRecordHarmonics);
    for (uint32_t n = 1; n <= count; ++n) {
        const DLCandidateSlot& slot = c.slots[n - 1];
        if (slot.peak < 0 || static_cast<uint32_t>(slot.peak) >= peakCount) continue;
        DLSpectralPeak& p = peaks[slot.peak];
        const float v = byMatchedLevel ? slot.rawAmplitude : slot.amplitude;
        float& level = p.slotLevels[n - 1];
        level = std::max(0.0f, DLCompressAmplitude(DLExpandAmplitude(level) - DLExpandAmplitude(v)));
        // The peak's level follows its most drained slot and cannot rise again. With slots 1 and 2
        // at 300, a use as harmonic 2 that leaves 200 puts slot 2 and the level at 200 while slot
        // 1 stays at 300; a later use as harmonic 1 that leaves 250 does not lift the level.
        p.level = std::min(p.level, level);
        // Counting on from 255 would lose the closed mark, so a closed slot is left as it is.
        if (p.slotUseCounts[n - 1] != kSlotClosed) p.slotUseCounts[n - 1] += 1;
        // In these modes a peak explained as an overtone may not come back as a first harmonic:
        // 255 fails the limit of 2 uses in RebuildCandidates.
        if (n >= 2 && closeFirst) p.slotUseCounts[0] = kSlotClosed;
        p.flags |= kUsedThisPass;
    }
}

// Rebuilds each candidate of the order list that used a peak of this pass from its remaining peaks;
// one that cannot be rebuilt leaves the order list (its record is left cleared).
void RebuildCandidates(DLBlockState* state, const DLSpectralPeak* peaks, uint32_t peakCount) {
    DLCandidateState& table = state->candidateTable;
    uint32_t position = 0;
    while (position < table.count) {
        const uint16_t index = table.order[position];
        DLFundamentalCandidate& c = table.candidates[index];
        c.flags &= static_cast<uint8_t>(~kCandidateNew);
        const uint32_t count = std::min<uint32_t>(c.harmonicCount, kRecordHarmonics);
        bool touched = false;
        for (uint32_t n = 0; n < count && !touched; ++n) {
            const int32_t k = c.slots[n].peak;
            touched = k >= 0 && static_cast<uint32_t>(k) < peakCount && (peaks[k].flags & kUsedThisPass) != 0;
        }
        if (!touched) {
            ++position;
            continue;
        }
        int32_t kept[kRecordHarmonics];
        uint32_t keptCount = 0;
        // These tallies settle whether a rebuild is tried. Kept harmonics 2 and 4 give odd 0 and
        // the candidate leaves; 3 alone leaves because harmonic 1 is missing and one peak is too
        // few; 9 and 11 leave because first is 9; 1 alone, or 3 with 5, goes on to the rebuild.
        uint32_t odd = 0;
        uint32_t first = 0;
        // The slots past the record's count keep nothing.
        std::fill(kept + count, kept + kRecordHarmonics, -1);
        for (uint32_t n = 1; n <= count; ++n) {
            const int32_t k = c.slots[n - 1].peak;
            // The level tested is the peak's lowest one, so a peak drained through another slot
            // drops out here too, and a closed slot fails the use limit.
            const bool keep = k >= 0 && static_cast<uint32_t>(k) < peakCount && peaks[k].level >= kRebuildLevelFloor &&
                              peaks[k].slotUseCounts[n - 1] <= 2;
            kept[n - 1] = keep ? k : -1;
            if (!keep) continue;
            ++keptCount;
            if (n % 2 == 1) ++odd;
            if (first == 0) first = n;
        }
        // Every peak this pass took from carries kUsedThisPass; the others kept their levels and uses.
        const bool leaves = odd == 0 || first > kSeedHarmonics || (keptCount < 2 && kept[0] == -1) ||
                            !DLRebuildFundamentalCandidate(state, peaks, peakCount, kept, index, kUsedThisPass);
        if (!leaves) {
            ++position;
            continue;
        }
        c = DLFundamentalCandidate{};
        // Order entries refer to records by index, so the list closes up while the records stay in
        // place. With count 5 and position 2, two entries move down; position is not advanced
        // because it now holds the next candidate.
        std::memmove(table.order + position, table.order + position + 1,
                     sizeof(uint16_t) * (table.count - position - 1));
        table.count = static_cast<uint16_t>(table.count - 1);
    }
}

void SummariseGroups(const DLHarmonicGroup* groups, uint32_t groupCount, DLFrameNotes& record) {
    record.count = 0;
    for (uint32_t gi = 0; gi < groupCount && record.count < kFrameNotesMax; ++gi) {
        const DLHarmonicGroup& g = groups[gi];
        if (g.kind != 1 || g.origin <= 1) continue;
        DLFrameNote& note = record.notes[record.count++];
        note = DLFrameNote{};
        note.f0 = g.frequency;
        note.second = g.level;
        note.inharmonicity = g.inharmonicity;
        note.pan = g.pan;
        note.valid = 1;
        for (uint32_t k = 0; k < kRecordHarmonics; ++k) {
            note.harmonics[k].amplitude = g.harmonics[k].level;
            note.harmonics[k].pitch = g.harmonics[k].pitch;
        }
    }
}

}  // namespace

void DLSelectFundamentals(DLBlockState* state, DLSpectralPeak* peaks, uint32_t peakCount, DLHarmonicGroup* groups,
                          uint16_t* groupCount, int32_t frame, DLFrameNotes* history, uint32_t historyLength) {
    DLCandidateState& table = state->candidateTable;
    if (table.candidates == nullptr) return;
    peakCount = std::min<uint32_t>(peakCount, kMaxFramePeaks);
    for (uint32_t i = 0; i < peakCount; ++i) {
        std::fill(peaks[i].slotLevels, peaks[i].slotLevels + kRecordHarmonics, peaks[i].level);
        std::fill(peaks[i].slotUseCounts, peaks[i].slotUseCounts + kRecordHarmonics, 0);
    }
    // The evaluation reads the history through the table's note window while the passes run.
    DLFrameNotes* ownWindow = table.noteWindow;
    const uint32_t ownCount = table.noteWindowCount;
    const uint32_t ownCapacity = table.noteWindowCapacity;
    if (history != nullptr) {
        table.noteWindow = history;
        table.noteWindowCount = historyLength;
        table.noteWindowCapacity = historyLength;
    } else {
        table.noteWindowCount = 0;
    }
    const DLTrack* track = DLTrackRecord(-1);
    table.timeStep = track != nullptr ? track->timeStep : 0.0;
    table.upperFrequencyLimit = state->choiceFrequencyMax;

    DLIndexPeaksByFrequency(state, peaks, peakCount, 0);
    DLFindPairHypotheses(state, peaks, peakCount, frame);
    DLRankCandidates(&table);
    state->passCounter = 0;
    // Each pass uses up one unit of the budget and each new group two more. With budget 10 and no
    // starting groups, four passes that each add a group end the loop, since 4 < 10 - 8 fails,
    // while ten passes fit when none adds a group. Signed 64-bit arithmetic lets the difference go
    // below 0 without wrapping.
    const int64_t budget = state->run.passBudget;
    if (budget != 2 * static_cast<int64_t>(*groupCount)) {
        for (;;) {
            table.DLNotesTaken = *groupCount;
            DLCleanCandidates(&table, peakCount, frame);
            uint8_t choice = 0;
            DLFundamentalCandidate* best = DLPickBestCandidate(&table, groups, *groupCount, &choice);
            if (best == nullptr) break;
            // A false answer can come after a group was appended, when it filled the last voice;
            // its peaks are then not consumed, as no further pass follows.
            if (!DLAcceptCandidate(state, groups, groupCount, choice, best)) break;
            // Has to follow acceptance, which when sharing changes best's slot amplitudes to what
            // the groups took, and to precede the rebuild, which may rewrite the record best
            // points to.
            ConsumePeaks(state->run, peaks, peakCount, *best);
            state->passCounter += 1;
            // After the last pass no candidate is read again: its rebuilds would be thrown away.
            if (!(static_cast<int64_t>(state->passCounter) < budget - 2 * static_cast<int64_t>(*groupCount))) break;
            RebuildCandidates(state, peaks, peakCount);
        }
    }
    table.noteWindow = ownWindow;
    table.noteWindowCount = ownCount;
    table.noteWindowCapacity = ownCapacity;
}

void DLSelectFrameFundamentals(DLBlockState* state, DLSpectralPeak* peaks, uint32_t peakCount,
                               DLHarmonicGroup* groups, uint16_t* groupCount, int32_t frame, DLFrameNotes* history,
                               uint32_t historyLength) {
    DLSelectFundamentals(state, peaks, peakCount, groups, groupCount, frame, history, historyLength);
    if (history == nullptr || historyLength == 0) return;
    // Only the notes an entry counts are ever read, so only they move.
    for (uint32_t i = historyLength - 1; i > 0; --i) {
        // Walking from the oldest record towards the newest reads each source before it is
        // overwritten; the reverse order would spread record 0 over the whole history.
        const DLFrameNotes& from = history[i - 1];
        history[i].count = from.count;
        std::copy(from.notes, from.notes + std::min<uint32_t>(from.count, kFrameNotesMax), history[i].notes);
    }
    SummariseGroups(groups, *groupCount, history[0]);
}
