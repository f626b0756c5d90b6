// Sources for the media import tests (see media_framework_fixtures.h): ffmpeg run through fork and
// execv with its output sent to /dev/null, fixtures kept in one folder of the temporary home, and
// libavformat reading the facts of a written file. Main thread.
#include "media/media_framework_fixtures.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

extern "C" {
#include <libavformat/avformat.h>
}

#include "support/temp_home.h"

bool RunFfmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"ffmpeg", "-y", "-loglevel", "error", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        execv("/usr/bin/ffmpeg", argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MadeSource(const std::string& name, const std::vector<std::string>& arguments) {
    static std::set<std::string> made;
    const std::string folder = TestHomeFolder() + "/media-fixtures";
    const std::string path = folder + "/" + name;
    if (made.count(name) != 0) return path;
    std::filesystem::create_directories(folder);
    std::vector<std::string> withOutput = arguments;
    withOutput.push_back(path);
    if (!RunFfmpeg(withOutput)) return {};
    made.insert(name);
    return path;
}

std::vector<std::string> PictureInput(double seconds) {
    return {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + std::to_string(seconds)};
}

std::vector<std::string> ToneInput(double seconds, int rate, const char* layout, int frequency) {
    return {"-f", "lavfi", "-i",
            "sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(rate) +
                ":duration=" + std::to_string(seconds) + ",aformat=channel_layouts=" + layout};
}

MediaFacts ReadMediaFacts(const std::string& path) {
    MediaFacts facts;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return facts;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        facts.opened = true;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVMediaType type = context->streams[i]->codecpar->codec_type;
            if (type == AVMEDIA_TYPE_VIDEO) ++facts.videoStreams;
            if (type == AVMEDIA_TYPE_AUDIO) ++facts.audioStreams;
        }
        if (context->duration != AV_NOPTS_VALUE) facts.seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    }
    avformat_close_input(&context);
    return facts;
}
