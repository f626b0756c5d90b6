// Acceptance of a frame's chosen fundamental candidate: as a new harmonic group of the frame, or,
// when it repeats a group already taken (or may not start one), by sharing its harmonics' energy out
// among the frame's groups. Works on the caller's group list and the candidate; reads the voices sought
// by the worker's run.
// Worker thread; no lock.
#pragma once

#include <cstdint>

#include "engine/analysis/block_state.h"

// A candidate whose harmonic-1 pitch is this close to a group's (or within 5 Hz) belongs to it.
constexpr float kSamePitchTolerance = 0.0078125f;
constexpr float kSameFrequencyHz = 5.0f;

// Accepts candidate into groups[0 .. *groupCount).
// New group (no group related, choiceFlag not 0): written after the last one (kind 1, origin =
// choiceFlag, the candidate's pan, B, history length and per-harmonic values; entry n at harmonic
// frequency n with the slot's pitch, model amplitude and matched peak), *groupCount + 1; the result is
// whether the count is still below min(the run's voices, kMaxFrameGroups).
// Otherwise the candidate's model amplitudes are spread over the groups' harmonic entries by match
// score, related groups first and then the groups where they add least to what the groups' own
// series explain; each slot's amplitude becomes what the groups took of it. The result is true.
// A full list (kMaxFrameGroups) takes no new group and answers false.
bool DLAcceptCandidate(DLBlockState* state, DLHarmonicGroup* groups, uint16_t* groupCount, uint8_t choiceFlag,
                       DLFundamentalCandidate* candidate);
