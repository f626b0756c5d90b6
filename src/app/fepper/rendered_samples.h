// Rendered instrument samples: the WAVE files a hosted VST3 instrument's notes are rendered into, named
// "#<plug-in>#.<instrument>.<lowest>.<highest>.<step>.<slot blocks>.<setting hex>.wav", which are fepped
// with the setting in their name and then taken into the Sound Palette: one note group per slot at the
// slot's pitch, in the FepCut named after the instrument inside the category Fep named after the
// plug-in. Relies on document/ (notes, groups, Feps and FepCuts), storage/ (the FepList, saving),
// editor/notes/note_join.h and the sound library. Main thread.
#pragma once

#include <cstdint>

// Units of the two names DLParseRenderedSampleName gives, the terminator included.
constexpr uint32_t kRenderedSampleNameUnits = 128;

// The numbers of a rendered sample name.
struct RenderedSampleNumbers {
    uint8_t lowestPitch;   // MIDI number, 1..127
    uint8_t highestPitch;  // MIDI number, 1..127
    uint8_t pitchStep;     // 1..127
    uint16_t slotBlocks;   // analysis blocks of one note slot, 1..65535
};

// Parses the file name of path (folder and extension left out), split at '.': the plug-in name with its
// '#' characters, the instrument name (each an empty output when 128 characters or longer), three
// decimal numbers 1..127, a decimal number 1..65535 and a hexadecimal setting 0..0xFFFF. Extra fields
// are ignored. False, the outputs unspecified, when a field is missing or a number is out of range.
// Every output may be null; the names hold kRenderedSampleNameUnits units.
bool DLParseRenderedSampleName(const char16_t* path, char16_t* pluginName, char16_t* instrumentName,
                               RenderedSampleNumbers* numbers, uint16_t* setting);

// True when the file name of path parses as a rendered sample name.
bool DLIsRenderedSampleName(const char16_t* path);

// Takes the Fep made by fepping a rendered sample file (FepList index fepIndex) into the Sound Palette:
// its notes are split into one group per slot at the slot's pitch, the groups of pitches the
// instrument's FepCut lacks (within half a semitone) are copied there, the category Fep is saved and
// the palette rebuilt and the FepCut revealed in the Feps panel; then the rendered file and the rendered
// Fep are removed. False, nothing changed, when the Fep's source is no rendered sample or its track
// cannot be loaded; false, the rendered Fep removed and its file kept, when the category Fep exists but
// cannot be loaded.
bool DLImportRenderedSamples(int32_t fepIndex);

// Runs DLImportRenderedSamples for the Fep with that id from the main-thread queue (platform/main_queue.h),
// when the queue is next drained and the Fep is still listed: the completion of fepping calls it from
// inside the Fepper's walk over the FepList, which the import must not change under it.
void DLQueueRenderedSampleImport(uint32_t fepId);
