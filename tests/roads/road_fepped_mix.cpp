// The mix fepped once for the build's programs, then opened by each road from a copy (see
// road_fepped_mix.h).
#include "roads/road_fepped_mix.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "roads/road_fep_steps.h"
#include "roads/road_saved_project.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// The finished Fep's project file as the first road's fep saved it; empty until then.
fs::path& KeptFep() {
    static fs::path kept;
    return kept;
}

// Where the build's road cache keeps the mix's Fep made by the korvo and Fepper built now: a folder
// named by a key over the mix's bytes and each program's size and modification time, so a program
// built again feps the mix afresh.
fs::path CachedFepFolder(const FixtureMix& mix) {
    uint64_t key = 14695981039346656037ull;  // FNV-1a
    const auto mixIn = [&key](const std::string& text) {
        for (const char c : text) key = (key ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    };
    std::ifstream wave(mix.wave, std::ios::binary);
    mixIn(std::string(std::istreambuf_iterator<char>(wave), std::istreambuf_iterator<char>()));
    for (const char* program : {KORVO_PROGRAM_PATH, KORVO_FEPPER_PATH}) {
        struct stat info {};
        if (stat(program, &info) != 0) return {};
        mixIn(std::string(program) + " " + std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) +
              "." + std::to_string(info.st_mtim.tv_nsec) + "\n");
    }
    char name[64];
    std::snprintf(name, sizeof name, "fep-%016llx", static_cast<unsigned long long>(key));
    return fs::path(KORVO_ROADS_CACHE_DIR) / name;
}

// The mix's Fep in the build's cache, when a road of this build's programs made it already; empty
// when none is there.
fs::path CachedFep(const FixtureMix& mix) {
    const fs::path folder = CachedFepFolder(mix);
    const fs::path fep = folder / (mix.wave.stem().string() + ".fep");
    std::error_code error;
    return !folder.empty() && fs::is_regular_file(fep, error) ? fep : fs::path();
}

// Puts a copy of the finished Fep into the build's cache and gives the cached file. Two programs
// keeping it at once each write a file of their own and move it into place whole. Empty when the
// copy failed.
fs::path CacheFep(const FixtureMix& mix, const fs::path& fep) {
    const fs::path folder = CachedFepFolder(mix);
    if (folder.empty()) return {};
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path cached = folder / fep.filename();
    const fs::path mine = folder / (fep.filename().string() + "." + std::to_string(getpid()));
    fs::copy_file(fep, mine, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(mine, cached, error);
    return error ? fs::path() : cached;
}

// Waits until the view shows the Fep's notes and its picture stands still (the program loads a
// finished Fep afresh when its Fepper ends). False, with the reason in *why, when it did not.
bool NotesShownAndStill(const KorvoSession& korvo, std::string* why) {
    if (!WaitForNotesShown(korvo) || PictureWhenStill(korvo.MainWindow(), 60.0).width == 0 ||
        !WaitForNotesShown(korvo, 10.0)) {
        *why = "the view never came to rest showing the Fep's notes: " + korvo.Errors();
        return false;
    }
    return true;
}

// Feps the mix in the session as a user does and keeps a copy of the finished project file. False,
// with the failed step in *why, when a step failed.
bool FepAndKeep(KorvoSession& korvo, const FixtureMix& mix, std::string* why) {
    if (!korvo.WaitForMainWindow()) {
        *why = "the main window did not appear: " + korvo.Errors();
        return false;
    }
    if (!ConfirmFepOptions(korvo)) {
        *why = "the Fep options did not come and go: " + korvo.Errors();
        return false;
    }
    if (!WaitForNotesShown(korvo)) {
        *why = "the view never showed the Fep's notes: " + korvo.Errors();
        return false;
    }
    if (!korvo.WaitWhileFepping()) {
        *why = "the Fepper never finished: " + korvo.Errors();
        return false;
    }
    const fs::path fep = FepFileFor(korvo, mix.wave);
    if (!WaitUntil(60.0, [&] { return ReadSavedProject(fep).isRead; })) {
        *why = "no readable Fep file was saved: " + fep.string();
        return false;
    }
    const fs::path kept = CacheFep(mix, fep);
    if (kept.empty()) {
        *why = "the Fep file could not be kept in the road cache: " + fep.string();
        return false;
    }
    KeptFep() = kept;
    return NotesShownAndStill(korvo, why);
}

}  // namespace

std::unique_ptr<KorvoSession> StartOnTheMixFepped(const std::string& name, const FixtureMix& mix, std::string* why) {
    if (KeptFep().empty()) KeptFep() = CachedFep(mix);
    if (KeptFep().empty()) {
        auto korvo = std::make_unique<KorvoSession>(name, std::vector<std::string>{mix.wave.string()});
        return FepAndKeep(*korvo, mix, why) ? std::move(korvo) : nullptr;
    }
    // The home is made first, so the copy lies in its documents when the program starts.
    const fs::path home = FreshTestFolder(name);
    const fs::path copy = home / "Documents/Korvo/Feps" / KeptFep().filename();
    std::error_code error;
    fs::create_directories(copy.parent_path(), error);
    fs::copy_file(KeptFep(), copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        *why = "the kept Fep could not be copied: " + error.message();
        return nullptr;
    }
    auto korvo = std::make_unique<KorvoSession>(name, std::vector<std::string>{copy.string()}, home);
    if (!korvo->WaitForMainWindow()) {
        *why = "the main window did not appear: " + korvo->Errors();
        return nullptr;
    }
    return NotesShownAndStill(*korvo, why) ? std::move(korvo) : nullptr;
}
