// The script exceptions of the note mixer's results (script_api/mixing/note_mixing.h), shared by the methods that
// copy, move and mix slices, slice ranges and harmonics. Main thread, interpreter lock held.
#pragma once

// Which text result -1 carries: lower case for slice ranges, Slice move_to and Harmonic copy_to,
// capitalised for Slice copy_to.
enum class MixMissingText { Lower, Capitalised };

// True when the result is a failure, with its exception set: -8 ValueError (the remove-to range), -7 the
// effect function's own exception passed on, -6 RuntimeError (a harmonic would need more layers than a
// harmonic may hold), -5, -3 and -1 RuntimeError, -4 ValueError. Every other result is success (false).
bool ScriptMixFailed(int result, MixMissingText missing);
