// The guide frequencies of a fep (see guide_frequencies.h). Relies on the current track's time step and
// frames, the fepping state's source duration and the platform's path conversion; the file is read
// twice, once for its length and once for values.
#include "engine/fepping/guide_frequencies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "platform/system_string.h"

float* DLGuideFrequencies = nullptr;
uint32_t DLGuideFrameCount = 0;

namespace {

// One "time,frequency" line; false when the line does not hold two numbers around a comma.
bool ParseGuideLine(const std::string& line, double* seconds, double* frequency) {
    const char* text = line.c_str();
    char* end = nullptr;
    *seconds = std::strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != ',') return false;
    const char* second = end + 1;
    *frequency = std::strtod(second, &end);
    return end != second && std::isfinite(*seconds) && std::isfinite(*frequency);
}

// trunc(seconds / timeStep), in 64 bits so long files and stray times cannot wrap.
int64_t FrameOf(double seconds, double timeStep) {
    const double frame = std::trunc(seconds / timeStep);
    if (frame <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (frame >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int64_t>(frame);
}

// Frames of the analysed audio: the track's own frames once it has them, else the frames that the
// source being fepped will give; 0 when neither is known.
int64_t AnalysedFrames(const DLTrack& track, double timeStep) {
    if (track.frameCount > 0) return track.frameCount;
    if (!(FeppingSourceDuration > 0.0f)) return 0;
    const double frames = std::ceil(static_cast<double>(FeppingSourceDuration) / timeStep);
    return frames >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                              : static_cast<int64_t>(frames);
}

}  // namespace

void DLLoadGuideFrequencies(const char16_t* path) {
    std::free(DLGuideFrequencies);
    DLGuideFrequencies = nullptr;
    DLGuideFrameCount = 0;
    if (path == nullptr || path[0] == 0) return;
    const DLTrack* track = DLTrackRecord(-1);
    if (track == nullptr || !(track->timeStep > 0.0)) return;
    const double timeStep = track->timeStep;
    const std::string file = WideToUtf8(path);

    std::ifstream lengthPass(file);
    if (!lengthPass) return;
    std::string line;
    int64_t frames = 0;
    double seconds = 0.0;
    double frequency = 0.0;
    while (std::getline(lengthPass, line)) {
        if (ParseGuideLine(line, &seconds, &frequency) && frequency > 0.0) frames = FrameOf(seconds, timeStep);
    }
    // The last positive line fixes the length, but never past the analysed audio: a stray or hostile
    // time would otherwise ask for gigabytes and a fill loop of billions of frames. The array is made
    // zeroed, so 0 (no guide) is what every frame holds until a line reaches it.
    frames = std::min(frames, AnalysedFrames(*track, timeStep));
    if (frames <= 0 || frames >= std::numeric_limits<int32_t>::max()) return;
    float* values = static_cast<float*>(std::calloc(static_cast<size_t>(frames), sizeof(float)));
    if (values == nullptr) return;

    std::ifstream valuePass(file);
    int64_t previous = -1;
    while (std::getline(valuePass, line)) {
        if (!ParseGuideLine(line, &seconds, &frequency)) continue;
        const int64_t frame = std::min(FrameOf(seconds, timeStep), frames - 1);
        if (frequency > 0.0) {
            for (int64_t f = std::max<int64_t>(0, previous + 1); f <= frame; ++f) {
                values[f] = static_cast<float>(frequency);
            }
        }
        previous = frame;
    }
    DLGuideFrequencies = values;
    DLGuideFrameCount = static_cast<uint32_t>(frames);
}
