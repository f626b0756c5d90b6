// The vocal-synthesiser project import: a project (".svp", JSON) is opened like an audio file. Nothing
// is synthesised here: each track of the project needs its vocal audio beside the project as
// "<project>_<track>.wav" (spaces and "/" of the track name as "_"), optionally with a pitch guide
// "<project>_<track>.pitch.txt", and these files are fepped one after the other, each into a new layer
// "<track> (AI Vocal)", the fepped notes split at the ends of the project's sung notes
// (document/notes/vocal_note_end_times.h). The open-file queue starts the chain with the project's path; the
// fepping idle pump runs each further step without one when a layer fep has ended. A project without a
// loaded Fep makes a new Fep with the project's meter and a bar line per tempo mark. Relies on
// nlohmann-json, the FepList's Fep creation, the layer commands and, through media/svp_import_hooks.h,
// the fepping task and the undo store; the side panels are told through a SidePanelsRebuild record
// (document/document_changes.h). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rgb_color.h"

// Blicks of one quarter note, the project's time unit.
constexpr int64_t kSvpBlicksPerQuarter = 705600000;
// Units of the project path kept between steps, terminator included.
constexpr uint32_t kSvpImportPathUnits = 1024;

// The project of the running import chain and the index of the track its current step starts from.
extern std::u16string SvpImportPath;
extern int32_t SvpImportTrackIndex;

// One tempo mark of a project: its position in blicks and its quarter notes per minute.
struct SvpTempoMark {
    int64_t position;
    double bpm;
};

// Clears VocalNoteEndTimes (the start of an ordinary fep).
void SvpClearGuideData();

// Runs one import step: with a path a new chain starts at the project's first track; with null the
// chain goes on from its next track. Each step re-reads the project, takes the first remaining track
// whose wave file exists, makes its layer and starts its fep; the step that finds no further track
// ends the chain. 0 when nothing was done: a fep or a recording runs (a continuing step then asks to
// be run again once it ends), or the project cannot be read ("SVP file could not be parsed"); 1
// otherwise.
int32_t SvpImport(const char16_t* path);

// Seconds from the project start of the position blicks under the tempo marks (those not ascending are
// taken as they come): whole quarter notes up to each mark at the tempo before it (0.5 s a quarter
// before the first), the rest of the way in proportion. Every meter counts quarters the same way, so
// numerator and denominator change nothing. Any position of the 64-bit range takes one step per mark;
// a time past the float range (a vanishing bpm) is the largest float.
float SvpBlicksToSeconds(int64_t blicks, int32_t numerator, int32_t denominator,
                         const std::vector<SvpTempoMark>& marks);

// The colour of a "dispColor" text "AARRGGBB" (8 characters; each pair read as far as it is hexadecimal);
// black for a text of any other length.
RGBColor SvpParseHexColour(const char16_t* text);
