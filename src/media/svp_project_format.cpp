// The vocal-synthesiser project format (see svp_project_format.h). Main thread.
#include "media/svp_project_format.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "document/timing/bar_positions.h"
#include "document/tracks/track_table.h"
#include "platform/system_string.h"

// Read by SvpDefaultDatabase at each call, so a changed setting shows in the next database object
// made, not in those already built.
char16_t SvpMaleVoiceName[kSvpVoiceNameUnits] = {};
char16_t SvpFemaleVoiceName[kSvpVoiceNameUnits] = {};

namespace {

// Must stay a quarter of kSvpBlicksPerWholeNote: SvpTimeToBlicks counts with this value and
// SvpBarToBlicks with the other, and both have to place a bar line at the same blick.
constexpr int64_t kBlicksPerQuarter = 705600000;

// The id generator: seeded once from the system's random device.
std::mt19937& UuidGenerator() {
    // The lambda runs once, on the first id asked for. A device that opens but gives too few bytes
    // falls back to std::random_device, as does one that cannot be opened.
    static std::mt19937 generator([] {
        uint32_t seed = 0;
        if (FILE* device = std::fopen("/dev/urandom", "rb")) {
            if (std::fread(&seed, sizeof seed, 1, device) != 1) seed = std::random_device{}();
            std::fclose(device);
        } else {
            seed = std::random_device{}();
        }
        return seed;
    }());
    return generator;
}

// Each half falls back to 4 by itself: no record gives 4/4, and a record of 3 over 0 gives 3/4.
// The callers divide by the denominator without a test because it is above zero here.
void TrackMeter(int32_t track, int64_t* numerator, int64_t* denominator) {
    const DLTrack* record = DLTrackRecord(track);
    *numerator = record != nullptr && record->timeSigNumerator > 0 ? record->timeSigNumerator : 4;
    *denominator = record != nullptr && record->timeSigDenominator > 0 ? record->timeSigDenominator : 4;
}

}  // namespace

int64_t SvpTimeToBlicks(int32_t track, double seconds) {
    int64_t numerator;
    int64_t denominator;
    TrackMeter(track, &numerator, &denominator);
    // Times before the first bar line would give a negative position; they are held at blick 0.
    const double bar = std::max(0.0, static_cast<double>(DLBarPositionAtTime(track, static_cast<float>(seconds))));
    // Counts beats as if they were quarters; the next line scales them to the real denominator.
    // Bar position 1.5 in 6/8 gives 9 beats, 6350400000, and times 4 over 8 that is 3175200000, or
    // 4.5 quarters.
    const int64_t quarters = static_cast<int64_t>(bar * static_cast<double>(numerator) * kBlicksPerQuarter);
    return quarters * 4 / denominator;
}

int64_t SvpBarToBlicks(uint32_t index, int32_t track) {
    int64_t numerator;
    int64_t denominator;
    TrackMeter(track, &numerator, &denominator);
    // The index is widened first so that the product does not wrap at 32 bits, and the division
    // comes last to keep it exact for as long as possible. Index 2 in 3/4 gives 2 x 3 x 2822400000
    // / 4 = 4233600000, six quarters.
    return static_cast<int64_t>(index) * numerator * kSvpBlicksPerWholeNote / denominator;
}

std::string SvpColourHex(RGBColor colour) {
    char text[9];
    // Dividing by 257 maps 0 to 65535 onto 0 to 255: 65535 gives "FF" and 32768 gives 127, "7F".
    // The eight digits and the terminator fill the buffer exactly.
    std::snprintf(text, sizeof text, "FF%02X%02X%02X", colour.red / 257u, colour.green / 257u, colour.blue / 257u);
    return text;
}

std::string SvpNewUuid() {
    static std::uniform_int_distribution<int> digit(0, 15);
    // Both bounds are inclusive, so this picks index 8, 9, 10 or 11 of kDigits: "8", "9", "a" or
    // "b".
    static std::uniform_int_distribution<int> variant(8, 11);
    constexpr const char* kDigits = "0123456789abcdef";
    std::mt19937& generator = UuidGenerator();
    std::string text;
    const auto digits = [&](int count) {
        for (int i = 0; i < count; ++i) text += kDigits[digit(generator)];
    };
    digits(8);
    text += "-";
    digits(4);
    text += "-4";
    digits(3);
    text += "-";
    text += kDigits[variant(generator)];
    digits(3);
    text += "-";
    digits(12);
    return text;
}

SvpJson SvpDefaultDatabase(uint16_t instrumentId) {
    // One flag picks both the name and the version below, so the two cannot come from different
    // voices.
    const bool male = instrumentId == 4 || instrumentId == 7;
    // The ordered object writes its members in the order they are assigned, here and in the
    // builders below, so moving a line changes the project text.
    SvpJson database = SvpJson::object();
    database["name"] = WideToUtf8(male ? SvpMaleVoiceName : SvpFemaleVoiceName);
    database["language"] = "english";
    database["phoneset"] = "arpabet";
    database["languageOverride"] = "";
    database["phonesetOverride"] = "";
    database["backendType"] = "SVR2AI";
    database["version"] = male ? "107" : "103";
    return database;
}

SvpJson SvpEmptyCurve() {
    SvpJson curve = SvpJson::object();
    curve["mode"] = "cubic";
    // Set explicitly so that a curve without points is written as [] and not as null.
    curve["points"] = SvpJson::array();
    return curve;
}

SvpJson SvpEmptyParameters() {
    SvpJson parameters = SvpJson::object();
    for (const char* name :
         {"pitchDelta", "vibratoEnv", "loudness", "tension", "breathiness", "voicing", "gender", "toneShift"})
        parameters[name] = SvpEmptyCurve();
    return parameters;
}

SvpJson SvpMixer() {
    SvpJson mixer = SvpJson::object();
    // Floating-point zeros are written as "0.0", while integer members such as the channel count
    // in SvpRenderConfig are written without a decimal point; the literal's type decides the text.
    mixer["gainDecibel"] = 0.0;
    mixer["pan"] = 0.0;
    mixer["mute"] = false;
    mixer["solo"] = false;
    mixer["display"] = true;
    return mixer;
}

SvpJson SvpVoice() {
    SvpJson parameters = SvpJson::object();
    parameters["Soft"] = 0.0;
    parameters["Belt"] = 0.0;
    SvpJson voice = SvpJson::object();
    voice["vocalModeInherited"] = false;
    voice["vocalModePreset"] = "Customized";
    voice["vocalModeParams"] = parameters;
    return voice;
}

SvpJson SvpRenderConfig() {
    SvpJson config = SvpJson::object();
    config["destination"] = "./";
    config["filename"] = "untitled";
    config["numChannels"] = 1;
    config["aspirationFormat"] = "noAspiration";
    config["bitDepth"] = 16;
    config["sampleRate"] = 44100;
    config["exportMixDown"] = false;
    return config;
}

std::string SvpProjectText(const SvpJson& project) {
    // With the library's default handler, dump would throw on a voice or track name that is not
    // valid UTF-8.
    return project.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
