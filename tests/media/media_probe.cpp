// Looking at written media with ffprobe and ffmpeg (see media_probe.h): the tool runs as a child with
// its output read through a pipe. Main thread.
#include "media/media_probe.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

// Runs the program with the arguments and gives what it wrote to stdout and stderr.
std::string RunAndRead(const char* program, std::vector<std::string> arguments) {
    // The pointers lead into the strings of arguments, taken by value because execv wants writable
    // text; the vector must not change until the child has started.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        // ffmpeg writes its log, and so the volume figures, to stderr, which therefore shares the
        // pipe.
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        // ffmpeg reads keys from its input, so an empty one keeps it from taking the terminal's.
        const int input = open("/dev/null", O_RDONLY);
        if (input >= 0) dup2(input, 0);
        execv(program, argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and buffered output copied
        // from the parent.
        _exit(127);
    }
    // While the parent held this end open, the read loop would never see the end of the output.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count;
    while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(count));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after reading, since a child blocked on a full pipe would never end.
    waitpid(child, &status, 0);
    return output;
}

double Number(const std::string& text) { return text.empty() || text == "N/A" ? 0.0 : std::atof(text.c_str()); }

}  // namespace

ProbedMedia ProbeMedia(const std::string& path) {
    const std::string output =
        RunAndRead("/usr/bin/ffprobe", {"ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_type,codec_name,sample_rate,channels,duration,bit_rate:"
                                        "format=format_name,duration",
                                        "-of", "default=nw=0", path});
    ProbedMedia media;
    std::istringstream lines(output);
    std::string line;
    // Points at the newest stream and is set anew after each emplace_back, which may move the
    // elements; null outside a stream section.
    ProbedStream* stream = nullptr;
    bool inFormat = false;
    while (std::getline(lines, line)) {
        if (line == "[STREAM]") {
            media.streams.emplace_back();
            stream = &media.streams.back();
            continue;
        }
        if (line == "[FORMAT]") {
            inFormat = true;
            stream = nullptr;
            continue;
        }
        if (line.rfind("[/", 0) == 0) {
            stream = nullptr;
            inFormat = false;
            continue;
        }
        // Splits at the first equals sign, so a value may contain others.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (stream != nullptr) (*stream)[key] = value;
        if (inFormat && key == "format_name") media.formatName = value;
        if (inFormat && key == "duration") media.duration = Number(value);
    }
    return media;
}

// The result points into media and is valid only while its streams stay unchanged; null means no
// stream has that type.
const ProbedStream* FirstProbedStream(const ProbedMedia& media, const std::string& type) {
    for (const ProbedStream& stream : media.streams) {
        const auto found = stream.find("codec_type");
        if (found != stream.end() && found->second == type) return &stream;
    }
    return nullptr;
}

DetectedVolume DetectVolume(const std::string& path) {
    const std::string output = RunAndRead("/usr/bin/ffmpeg", {"ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af",
                                                              "volumedetect", "-f", "null", "-"});
    DetectedVolume volume;
    const auto figure = [&output](const char* name, double* value) {
        const size_t at = output.find(name);
        // atof stops at the unit, so "mean_volume: -21.1 dB" gives -21.1; a missing figure leaves
        // the field as it was.
        if (at != std::string::npos) *value = std::atof(output.c_str() + at + std::string(name).size());
    };
    figure("mean_volume: ", &volume.mean);
    figure("max_volume: ", &volume.max);
    return volume;
}
