// The replay program of the normal test run: feeds every stored input of the given folders (the seed
// corpus and the inputs fuzzing found) through one fuzz target, once each, in name order, with no
// fuzzing. A reader that crashes, trips a sanitizer or fails an assert on a stored input fails the
// test. Usage: fuzz_replay <target> <folder or file>...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadInput(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The files named on the command line, and those directly inside the folders named, sorted.
std::vector<fs::path> Inputs(int argc, char** argv) {
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        std::error_code error;
        if (fs::is_directory(argv[i], error)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(argv[i], error)) {
                if (entry.is_regular_file(error)) inputs.push_back(entry.path());
            }
        } else if (fs::is_regular_file(argv[i], error)) {
            inputs.emplace_back(argv[i]);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <target> <folder or file>...\n", argv[0]);
        return 2;
    }
    const FuzzEntry entry = FindFuzzTarget(argv[1]);
    if (entry == nullptr) {
        std::fprintf(stderr, "no fuzz target is called \"%s\"\n", argv[1]);
        return 2;
    }
    const std::vector<fs::path> inputs = Inputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "the target \"%s\" has no stored inputs to replay\n", argv[1]);
        return 1;
    }
    for (const fs::path& path : inputs) {
        std::fprintf(stderr, "replaying %s\n", path.c_str());
        const std::vector<uint8_t> bytes = ReadInput(path);
        entry(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed through %s\n", inputs.size(), argv[1]);
    return 0;
}
