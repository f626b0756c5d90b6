// The vocal-synthesiser project export (the editor's vocal-project key command): every exported layer
// of the current Fep becomes one vocal track of a project (media/svp_project_format.h) whose notes are
// one monophonic line, each with a lyric (media/svp_lyrics.h), and whose "pitchDelta" and "loudness"
// curves carry the analysed pitch and level of every frame. Overlapping notes of a layer share the
// line by a sweep over the frames: another note takes over where its level over the next 0.05 s is
// more than 3 dB above the sounding one's. The project is written as "<Fep name>.svp" in the shared
// folder and handed to the vocal synthesiser when an edition of it is installed (desktop-entry id
// settings). Every note taken is re-timed from its time effects and rendered into a copy of its body
// (not re-pitched) for the export, the copies freed after each layer. Relies on the note sets, the bar
// positions, the layer records, the note rendering through media/media_export_hooks.h and the
// platform's application launch. Main thread; takes the edit lock.
#pragma once

#include <cstdint>
#include <string>

struct DLNoteData;

// Units of each edition's desktop-entry id setting, terminator included.
constexpr uint32_t kSvpEditionIdUnits = 160;
// The desktop-entry ids of the vocal synthesiser's professional and basic editions (settings; empty by
// default, finding no application).
// Kept in the engine's Global settings (app/editor_settings.h); no edition is installed on Debian.
extern char16_t SvpProEditionId[kSvpEditionIdUnits];
extern char16_t SvpBasicEditionId[kSvpEditionIdUnits];

// Exports the current Fep: the selected notes, else the notes of the selected time range, else of the
// whole track; the selected layers, else every layer. 0 without a current track, when the file cannot
// be made ("Could not save SVP file") or when no edition is installed (the file stays); 1 otherwise,
// also when the notes could not be collected (nothing is written then).
int32_t SvpExport();

// Hands the file to the professional edition when it is installed, else to the basic one; 1 when
// either is installed (whatever the opening reports), 0 when neither is.
int32_t SvpOpenInVocalSynth(const char16_t* path);

// The summed amplitude of every layer of every harmonic of the body at frame, and its mean over the
// frames of the next window seconds (0 when none).
float SvpFrameAmplitude(const DLNoteData* body, int32_t frame);
float SvpWindowAmplitude(const DLNoteData* body, int32_t frame, double window);

// The name the project of a Fep is written under: the name with "/" and control characters replaced
// by "_", then ".svp"; empty for a name that is empty, "." or "..".
std::u16string SvpProjectFileName(const char16_t* fepName);
