// Choice of a frame's next note candidate: the strongest candidate under the upper frequency limit,
// the threshold it must beat and the part of it the notes already taken in the frame leave
// unexplained. Reads the worker's candidate state and the mode settings of its run record; changes
// nothing but the verdict. The worker's thread.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_records.h"
#include "engine/analysis/candidate_state.h"

struct DLRunSettings;

// Verdict of DLPickBestCandidate: the candidate explains enough of its own to be a note.
constexpr uint8_t kCandidateAccepted = 2;

// Among the candidates of the order list whose f0 is at most the upper limit, the one with the
// strictly largest amplitude sum (a sum of 0 never wins); null when there is none. When that one has
// been held three frames or more and its even harmonics stand over 1.3 times their recent maxima while
// its odd ones stand at most 1.2 times theirs (expanded sums), the strongest candidate an octave above
// it, under the limit and on its side of the stereo image, is chosen instead if it is accepted. *verdict =
// kCandidateAccepted when its residual score exceeds its threshold and it is no harmonic echo of a
// note taken (DLIsHarmonicEcho), else 0 (its energy is then shared out among the notes taken). notes: the noteCount notes
// already taken in the frame, that is the frame's harmonic groups (may be null when noteCount is 0).
DLFundamentalCandidate* DLPickBestCandidate(DLCandidateState* ctx, const DLHarmonicGroup* notes,
                                            uint32_t noteCount, uint8_t* verdict);

// The residual score a candidate must exceed: 32 once it has lasted three frames; otherwise at least
// 200 and a share of the strength of the notes taken (more of the lower ones).
float DLCandidateThreshold(const DLRunSettings& run, const DLFundamentalCandidate* cand, const DLHarmonicGroup* notes,
                           uint32_t noteCount);

// The candidate's amplitude left unexplained by the notes taken: the plain sum of its slot amplitudes
// outside voice and wide mode or without notes; else the smallest loudness-weighted remainder after
// taking out, note by note, what each note's harmonics explain of the candidate's.
float DLCandidateResidualScore(const DLRunSettings& run, const DLFundamentalCandidate* cand, const DLHarmonicGroup* notes,
                               uint32_t noteCount);

// Whether the candidate is only an echo of a note already taken in the frame, outside voice and wide
// mode: its fundamental lies within half a semitone of that note's harmonic n >= 2, the note has
// lasted at least as many frames as the candidate, is more than four times as strong (its strength
// over the candidate's slot amplitude sum) and put at least the candidate's fundamental amplitude on
// its own harmonic n, and the candidate matched two peaks or more, every one of them a peak the
// note's harmonics were made of. A candidate whose history fills the note window (windowEntries frames,
// 0 = no window) is never an echo: the histories cannot tell which began first, and it was a note of its
// own in every frame of the window.
bool DLIsHarmonicEcho(const DLRunSettings& run, const DLFundamentalCandidate* cand, const DLHarmonicGroup* notes,
                      uint32_t noteCount, uint32_t windowEntries);
