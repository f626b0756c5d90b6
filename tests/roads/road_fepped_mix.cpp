// The mix fepped once a test process, opened by each road from a copy (see road_fepped_mix.h).
#include "roads/road_fepped_mix.h"

#include <filesystem>
#include <vector>

#include "roads/road_fep_steps.h"
#include "roads/road_saved_project.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Feps the mix through the program and copies the finished project file into a folder of this
// process; the copy's path, or empty with the failed step in *why.
fs::path FepTheMix(const FixtureMix& mix, std::string* why) {
    KorvoSession korvo("road_fepped_mix", {mix.wave.string()});
    if (!korvo.WaitForMainWindow()) {
        *why = "the main window did not appear for the fep: " + korvo.Errors();
        return {};
    }
    if (!ConfirmFepOptions(korvo)) {
        *why = "the Fep options did not come and go: " + korvo.Errors();
        return {};
    }
    if (!WaitForNotesShown(korvo)) {
        *why = "the view never showed the Fep's notes: " + korvo.Errors();
        return {};
    }
    if (!korvo.WaitWhileFepping()) {
        *why = "the Fepper never finished: " + korvo.Errors();
        return {};
    }
    const fs::path fep = FepFileFor(korvo, mix.wave);
    if (!WaitUntil(60.0, [&] { return ReadSavedProject(fep).isRead; })) {
        *why = "no readable Fep file was saved: " + fep.string();
        return {};
    }
    if (!korvo.Close() || korvo.ExitCode() != 0) {
        *why = "the program that made the Fep did not end cleanly: " + korvo.Errors();
        return {};
    }
    const fs::path kept = fs::path(FreshTestFolder("road_fepped_mix_kept")) / fep.filename();
    std::error_code error;
    fs::copy_file(fep, kept, error);
    if (error) {
        *why = "the Fep file could not be kept: " + error.message();
        return {};
    }
    return kept;
}

}  // namespace

std::unique_ptr<KorvoSession> StartOnTheMixFepped(const std::string& name, const FixtureMix& mix, std::string* why) {
    static fs::path kept;
    if (kept.empty()) kept = FepTheMix(mix, why);
    if (kept.empty()) return nullptr;
    // The home is made first, so the copy lies in its documents when the program starts.
    const fs::path home = FreshTestFolder(name);
    const fs::path copy = home / "Documents/Korvo/Feps" / kept.filename();
    std::error_code error;
    fs::create_directories(copy.parent_path(), error);
    fs::copy_file(kept, copy, fs::copy_options::overwrite_existing, error);
    if (error) {
        *why = "the kept Fep could not be copied: " + error.message();
        return nullptr;
    }
    auto korvo = std::make_unique<KorvoSession>(name, std::vector<std::string>{copy.string()}, home);
    if (!korvo->WaitForMainWindow()) {
        *why = "the main window did not appear: " + korvo->Errors();
        return nullptr;
    }
    if (!WaitForNotesShown(*korvo)) {
        *why = "the opened Fep never showed its notes: " + korvo->Errors();
        return nullptr;
    }
    return korvo;
}
