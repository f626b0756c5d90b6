// The notation duration quantiser of the transcription engine: once notes have voices and staves, it
// makes their written durations regular. Each note's notation end is snapped to the tick grid, joined to
// the next note of its voice when it almost touches it, or rounded to the metrical unit its start lies
// on; then runs of equally spaced notes of a voice are evened to their longest earlier duration. Only
// notation ends change. Reads bar lines and writes notation ends of notes of the current track; the
// caller holds the document's edit protection.
#pragma once

#include "notation/score/notation_element.h"
#include "notation/time_signature.h"

// Quantises the notation ends of the visible notes of voices 0 to 3 (of either staff) that start from
// the first bar of the range up to the closing line of its last bar, passing over inner tuplet notes.
// Nothing for a signature without ticks or beats, or when no note takes part.
void QuantiseNotationDurations(BarRange range, const TimeSig& timeSig);
