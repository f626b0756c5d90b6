// What a Fep's name says about it: built-in palette categories (#...#), loop categories (]...[), the
// two Classic palettes, and the origin tags that Feps handed over by other applications carry. Pure
// tests on names and on FepList entries; any thread for the name tests, FepList callers hold
// FepListMutex where the list may change.
#pragma once

#include <cstdint>

// True when alsoLoops is set and IsBracketDelimitedName(name) is true; or when the name has at least
// 3 characters, begins with '#', and either ends with '#' or has a '#' after its first character that
// is followed by '.' (a file name such as #Classic#.fep). Null is false.
bool IsHashDelimitedName(const char16_t* name, bool alsoLoops);
// The same test with ']' at the start and '[' at the end (loop categories such as ]World Music[).
bool IsBracketDelimitedName(const char16_t* name);

// IsHashDelimitedName of the entry's (-1 = CurrentFep) name; false for a missing entry. When isClassic
// is given it is set to true only for "#Classic#" and "#Classic Drum Kit#" (under _wcsicoll).
bool FepListIsBuiltInPalette(int32_t index, bool* isClassic, bool alsoLoops);
// IsBracketDelimitedName of the entry's name; false for a missing entry.
bool FepListEntryIsPalette(int32_t index);

// True when the entry's name begins with "[From Pro Tools]", "[From FepLink]" or "[From Traktor]",
// compared without regard to case over the tag's length; false for a missing entry.
bool OriginTagProTools(int32_t index);
bool OriginTagFepLink(int32_t index);
bool OriginTagTraktor(int32_t index);
