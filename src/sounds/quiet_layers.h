// Removing the quiet harmonic layers of a set of notes: the layers that never rise above a level set
// relative to the loudest note of the set go, and a note left without any layer goes too. Used by the
// instrument sample import and by note groups' reduce_layers. Relies on the document model's note
// bodies, harmonic layout and note deletion. Main thread; the caller holds the edit lock.
#pragma once

struct NoteSet;

// For each note of the set (on the set's track), the peak of its body: over the frames, the largest
// mean over its harmonics of the summed layer amplitudes at a frame. With A the largest peak of the set
// and A_d that of its percussion notes, a note's threshold is A x 10^(decibels/20), for percussion
// notes max(min(A_d, A), A/10) x 10^(decibels/20). Each harmonic keeps only the layers before its first
// layer none of whose amplitudes exceeds the threshold (a body without frames keeps none). A note left
// without layers is deleted; any other changed note is rebuilt with its harmonics cut after the last
// that keeps a layer. Every changed note is logged for undo. Nothing for a null set or a set whose
// track is not a track.
void DLRemoveQuietLayers(NoteSet* set, float decibels);
