// Post-processing of notes that analysis has just added to the current track (bodies flagged 0x20
// and not 0x800): joining notes cut at an analysis block boundary, splitting at onsets, pitch changes
// and re-attacks, trimming silent harmonics, frames and layers, deleting release tails found again
// under louder voices, moving notes found under a louder voice with no attack heard back to the onset
// before them, copying the fundamental into the formant, retuning the latest notes of recorded tracks, and
// the noise score of a note.
// Relies on document/notes/note_splitting.h, document/analysis/frame_ranges.h, document/notes/note_deletion.h,
// document/notes/note_sorting.h, document/analysis/analysis_onsets.h and the analysis support routines.
// Locks: the passes run under the edit lock and then the note image cache's mutex (the onset and
// pitch splits take both themselves); the block-boundary join runs inside the analysis under the
// slice store's mutex with the edit lock held by its caller.
#pragma once

#include <cstdint>

struct DLRunSettings;

// For every note from *firstIndex on that starts before the cut frame and ends after it (percussion
// notes with joinPercussion, pitched ones with joinPitched): joins it with a note starting exactly at
// the cut whose pitch lies within 1/3 semitone (percussion: the same layer too), or else drops its
// last frame (a one-frame note is deleted). *firstIndex comes back as the lowest note index changed,
// or the first note starting at or after the cut. Current track.
void NotesJoinAtBlockBoundary(int32_t cutFrame, uint32_t* firstIndex, bool joinPercussion, bool joinPitched);

// Splits every new pitched note (flags & 0x8820 = 0x20) from the current pass's first note on at each onset of
// AnalysisOnsetList that lies more than 0.035 s inside it and where the note is struck itself: its level (every
// layer of every harmonic) over 0.05 s starting at the onset or up to 0.05 s after it (the loudest such window:
// the level builds after the onset) exceeds the level over the 0.05 s before the onset by 4.5 dB and by 64,
// carried mostly by harmonics that rose themselves, its fundamental rising where it sounded before; when the
// note already sounded over the 0.05 s before those, it exceeds their level by 1 dB and by 64 too (a held note
// that dips and comes back is not struck); and it still sounds 1 dB above its level before the onset 0.1 to 0.2 s
// after it (another instrument's attack lifts a held note only for a moment; a held note that ends sooner is not
// split), or, where the note was decaying into the onset, 0.05 to 0.1 s after it (a new stroke decays too; a
// release tail lifted by another instrument's attack falls back sooner). A note that sounded over both windows before
// the onset and falls, in a frame of the 0.05 s before it or at it, under a tenth of its level over the earlier
// window was released and is struck again: it is split where its level after rises 4.5 dB and by 64 above that
// frame's, carried by its own harmonics, without the other tests. The onsets are heard in the whole mix, so a
// note held through another instrument's attack is not cut there. track: -1 = current.
void NewNotesSplitAtOnsets(int32_t track);

// Moves the start of every new pitched note from the current pass's first note on back to the onset
// of AnalysisOnsetList it was heard at, when the analysis found it late: the latest onset before the
// note's start + 0.035 s lies 0.04 to 0.15 s before the start, and no other new note within half a
// semitone of the note's first pitch starts before it and still sounds at the onset (the onset would
// be that note's). The note grows at the front by the frames in between, rising into its first frame
// (NoteGrowFrontRising). Nothing without onsets. track: -1 = current.
void NewNotesStartAtOnsets(int32_t track);

// Splits every new pitched note from the current pass's first note on at each time of
// VocalNoteEndTimes (document/notes/vocal_note_end_times.h) that lies more than 0.035 s inside it.
// track: -1 = current.
void NewNotesSplitAtVocalNoteEnds(int32_t track);

// Splits new pitched notes from firstIndex on where their pitch changes (when the fepping options ask
// for it) and where their level re-attacks (7 dB over all harmonics, then 14 dB over the upper ones),
// then sorts the notes and drops the note images. The shortest part a split leaves is the minimum
// track length of the run that made the notes (run). track: -1 = current.
void NewNotesSplitAtPitchChanges(uint32_t firstIndex, int32_t track, const DLRunSettings& run);

// The pitch-change split of NewNotesSplitAtPitchChanges alone, without the re-attack passes: the
// finishing runs it after the onset split, since a step to another pitch played without a new attack
// (legato) fires no onset. track: -1 = current.
void NewNotesSplitAtPitchSteps(uint32_t firstIndex, int32_t track, const DLRunSettings& run);

// For every new body from firstIndex on: drops trailing harmonics whose layer 0 never exceeds the
// threshold (1.0; 0.5 and at least one harmonic for percussion), trailing frames where no harmonic's
// layer 0 exceeds it (the note's ends shrink in proportion) and, per harmonic, the layers from the
// first silent one on. track: -1 = current.
void NewNotesTrimSilence(uint32_t firstIndex, int32_t track);

// Deletes every new pitched note from firstIndex on that is the release or reverb tail of a note before
// it, found again where other voices are struck: its level (every layer of every harmonic) summed over its
// frames lies 16 dB or more under the loudest other pitched note's over the same frames (for a note shorter
// than 0.2 s, over a 0.2 s window centred on it), a pitched note within 50 cents of its pitch ended at most
// 1 s before it starts, and its highest frame level over its first 0.1 s stays 6 dB under that note's
// highest. track: -1 = current.
void NewNotesDeleteReleaseTails(uint32_t firstIndex, int32_t track);

// Moves back to the latest onset of AnalysisOnsetList every new pitched note from firstIndex on that was
// picked up under a louder voice with no attack of its own heard: no onset lies within 0.04 s of its start
// and the latest before it lies at most 0.2 s before (found later than NewNotesStartAtOnsets reaches); no
// pitched note within 50 cents of its pitch started before it and ended less than 0.3 s before its start or
// still sounds there (a stroke of a pitch repeated so soon may go unheard over the note before); no pitched
// note ends within half an analysis frame of its start (the note goes on a line at a pitch step, which fires
// no onset when played legato); its first frame's level (every layer of every harmonic) is not under 0.3 of
// its highest over its first 0.1 s (a voice picked up as it comes in, its attack too soft to be heard, is
// on time); and another pitched note sounding with it is louder (NoteNoiseScore's measure, every layer of
// every harmonic). The note grows at the front by the frames in between (NoteGrowFrontRising). Every
// decision is taken on the notes as they were before the pass. Nothing without onsets. track: -1 = current.
void NewNotesStartUnheardAtOnsets(uint32_t firstIndex, int32_t track);

// Makes the formant array of every new body from firstIndex on equal to its fundamental array.
void NewNotesCopyPitchToFormant(uint32_t firstIndex, int32_t track);

// On tracks flagged 0x10: when at least 4 of the latest notes (from the last back to firstIndex, within
// 20 s of the track's end; every one of them for a single note) were examined, at least 70 % are more
// than 0.2 off their semitone and at least 51 % lean the same way by more than 0.3, the notes leaning
// against that majority move by one semitone (only singleNote when it is not -1).
void RetuneRecentNotes(uint32_t firstIndex, int32_t singleNote, int32_t track);

// 0..1: how far note i lies below the loudest note overlapping it (30 dB below scores 1); 0 for a note
// without body or one at least as loud as every neighbour. track: -1 = current.
float NoteNoiseScore(int32_t track, uint32_t noteIndex);

// Stores the noise score of the notes not yet scored (level flags bit 0) from 1 s before the first of
// them (up to timeLimit when above 0) in each note's third level byte and marks them scored.
void NotesComputeNoiseLevels(int32_t track, float timeLimit);

// Deletes every note whose noise score is at least 0.1.
void NotesDeleteNoisy(int32_t track);
