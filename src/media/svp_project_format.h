// The vocal-synthesiser project as this program writes it: the blick timeline (705,600,000 blicks a
// quarter note, following the track's bar lines), the fixed members of a project (the mixer, the voice,
// the render configuration, the eight parameter curves), colour texts, random version-4 group ids and
// the two default voice databases, and the text form (nlohmann-json's ordered object, 4-space pretty
// print, UTF-8 unescaped, one line feed at the end). The import reads the same format
// (media/svp_import.h). Main thread (the id generator and the voice settings are process-wide).
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/rgb_color.h"

using SvpJson = nlohmann::ordered_json;

// The project version written.
constexpr int32_t kSvpProjectVersion = 130;
// Blicks of four quarter notes.
constexpr int64_t kSvpBlicksPerWholeNote = 2822400000;

// Units of each voice database name setting, terminator included.
constexpr uint32_t kSvpVoiceNameUnits = 64;
// The names of the vocal synthesiser's default male and female voice databases (settings; empty by
// default).
// Kept in the engine's Global settings (app/editor_settings.h).
extern char16_t SvpMaleVoiceName[kSvpVoiceNameUnits];
extern char16_t SvpFemaleVoiceName[kSvpVoiceNameUnits];

// Blicks of a time of the track (-1 = current): trunc(max(0, bar position) x numerator x 705,600,000)
// x 4 / denominator, the bar position among the track's bar lines (DLBarPositionAtTime).
int64_t SvpTimeToBlicks(int32_t track, double seconds);

// Blicks of the start of bar index: index x numerator x 2,822,400,000 / denominator of the track.
int64_t SvpBarToBlicks(uint32_t index, int32_t track);

// "FF" and the colour's 8-bit red, green and blue as upper-case hexadecimal digits.
std::string SvpColourHex(RGBColor colour);

// A new random version-4 UUID in lower case: 8-4-4-4-12 digits, "4" first in the third group, one of
// 8, 9, a, b first in the fourth. Drawn from one Mersenne Twister seeded from /dev/urandom.
std::string SvpNewUuid();

// The "database" member of a track's voice reference: the male default voice ("107") for instrument
// ids 4 and 7, the female one ("103") for every other id.
SvpJson SvpDefaultDatabase(uint16_t instrumentId);

// A parameter curve {"mode": "cubic", "points": []}.
SvpJson SvpEmptyCurve();
// The parameter object: the eight curves in their order, each empty.
SvpJson SvpEmptyParameters();
// The track's "mixer" object and the reference's "voice" object.
SvpJson SvpMixer();
SvpJson SvpVoice();
// The root's "renderConfig" object.
SvpJson SvpRenderConfig();

// The project's text: 4-space pretty print, characters beyond 7 bits as they are, one line feed at the
// end; text that is not UTF-8 is replaced rather than refused.
std::string SvpProjectText(const SvpJson& project);
