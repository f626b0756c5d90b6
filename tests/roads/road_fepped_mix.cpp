// The mix fepped once a test process, then opened by each road from a copy (see road_fepped_mix.h).
#include "roads/road_fepped_mix.h"

#include <filesystem>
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
    const fs::path kept = fs::path(FreshTestFolder("road_fepped_mix_kept")) / fep.filename();
    std::error_code error;
    fs::copy_file(fep, kept, error);
    if (error) {
        *why = "the Fep file could not be kept: " + error.message();
        return false;
    }
    KeptFep() = kept;
    return NotesShownAndStill(korvo, why);
}

}  // namespace

std::unique_ptr<KorvoSession> StartOnTheMixFepped(const std::string& name, const FixtureMix& mix, std::string* why) {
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
