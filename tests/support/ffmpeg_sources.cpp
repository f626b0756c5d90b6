// Media sources made by ffmpeg for tests (see ffmpeg_sources.h): ffmpeg runs through fork and execv
// with its output sent to /dev/null.
#include "support/ffmpeg_sources.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "support/temp_home.h"

// Runs ffmpeg as a child process and builds test media on top of it. MadeSource() adds the output
// path to the arguments and remembers finished names, and CounterMovie() uses it to draw each
// picture's number as black and white blocks. CounterOfPicture() reads that number back, so both
// rely on the same block constants.
bool RunFfmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"ffmpeg", "-y", "-loglevel", "error", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers refer into the strings of all, so they are gathered only once that vector has
    // stopped growing.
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
        // _exit skips the static destructors the child inherited, among them the one that deletes
        // the temporary home the parent still uses.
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
    // Only the name is the key: a second call with other arguments gets the first file.
    if (made.count(name) != 0) return path;
    std::filesystem::create_directories(folder);
    std::vector<std::string> withOutput = arguments;
    withOutput.push_back(path);
    // A failed name is not remembered, so a later call tries again.
    if (!RunFfmpeg(withOutput)) return {};
    made.insert(name);
    return path;
}

namespace {

constexpr int32_t kCounterWidth = 160;
constexpr int32_t kCounterHeight = 16;
constexpr int32_t kCounterBlock = 16;

}  // namespace

std::string CounterMovie(int32_t seconds) {
    const std::string size = std::to_string(kCounterWidth) + "x" + std::to_string(kCounterHeight);
    return MadeSource("counter_" + std::to_string(seconds) + "s.mp4",
                      {"-f", "lavfi", "-i",
                       "color=c=black:s=" + size + ":r=" + std::to_string(kCounterMovieRate) +
                           ":d=" + std::to_string(seconds),
                       "-vf", "geq=lum=255*mod(floor(N/pow(2\\,floor(X/16)))\\,2):cb=128:cr=128", "-c:v", "mpeg4",
                       "-q:v", "2", "-g", "12", "-pix_fmt", "yuv420p"});
}

int32_t CounterOfPicture(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    if (width != kCounterWidth || height != kCounterHeight || rgba.size() < size_t(width) * size_t(height) * 4) {
        return -1;
    }
    int32_t number = 0;
    const int32_t row = kCounterHeight / 2;
    // Ten blocks give the numbers 0 to 1023, so at 25 pictures a second the count starts over
    // after 40.96 seconds.
    for (int32_t bit = 0; bit < kCounterWidth / kCounterBlock; ++bit) {
        // Samples the red byte at the block's centre, away from edges blurred by compression. Bit
        // 2 reads row 8, column 40: (8 * 160 + 40) * 4 = 5280.
        const size_t pixel = (size_t(row) * size_t(width) + size_t(bit * kCounterBlock + kCounterBlock / 2)) * 4;
        if (rgba[pixel] > 128) number |= 1 << bit;
    }
    return number;
}
