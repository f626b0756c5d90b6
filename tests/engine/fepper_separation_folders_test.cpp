// Clearing away old separation output in the test home's "FepWaves" folder: loose files, the models'
// per-source folders and the vocal remover's folder by the flags, while files an unfinished job of the
// queue uses stay (and keep their folders), and folders of other kinds are never touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/fepper/fepper_separation_folders.h"
#include "fepper_fixture.h"
#include "platform/folders.h"

namespace {

namespace fs = std::filesystem;

// The folder is wiped both before and after a test, so leftovers of an earlier run cannot pass for
// files the cleaning kept, and nothing planted here reaches the next test.
class FepperSeparationFolders : public FepperFixture {
protected:
    void SetUp() override {
        FepperFixture::SetUp();
        char16_t path[1024] = {};
        GetFepWavesPath(path, nullptr);
        waves = WideToUtf8(path);
        fs::remove_all(waves);
    }
    void TearDown() override {
        fs::remove_all(waves);
        FepperFixture::TearDown();
    }

    // Each file holds a single byte, because the test asks about existence and never about
    // content; the parent folders are made on the way.
    void Plant(const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            const fs::path path = fs::path(waves) / file;
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
    }
    bool Exists(const std::string& file) const { return fs::exists(fs::path(waves) / file); }

    std::string waves;
};

}  // namespace

TEST_F(FepperSeparationFolders, OnlyTheChosenKindsGoAndWhatAJobUsesStays) {
    // Busy.1.wav matches no queued path exactly: the job's source is Busy.wav in the top folder,
    // so the file has to be kept through the source's name. Busy.wav itself is never planted.
    const std::vector<std::string> planted = {"loose.wav", "Kept.wav", "htdemucs/Song/vocals.wav",
                                              "htdemucs/Song/drums.wav", "htdemucs_6s/Busy/Busy.1.wav",
                                              "htdemucs_6s/Old/piano.wav", "__vr__/x.wav",
                                              "__sections__/section.wav.0.wav", "mine/f.wav"};
    const struct {
        const char* what;
        bool loose, models, vr;
        std::vector<std::string> gone;
    } cases[] = {
        {"loose files and models",
         true,
         true,
         false,
         {"loose.wav", "htdemucs/", "htdemucs_6s/Old/"}},
        {"models only", false, true, false, {"htdemucs/", "htdemucs_6s/Old/"}},
        {"the vocal remover's folder only", false, false, true, {"__vr__/"}},
    };
    char16_t kept[1024] = {};
    GetFepWavesPath(kept, u"Kept.wav");
    char16_t busy[1024] = {};
    GetFepWavesPath(busy, u"Busy.wav");
    // The count is set first because FepperQueueResize takes no argument; the entries are written
    // once it has succeeded.
    FepperQueueCount = 2;
    ASSERT_TRUE(FepperQueueResize());
    FepperQueueEntries[0] = QueueJob(kept, u"/feps/Kept.fep");
    FepperQueueEntries[1] = QueueJob(busy, u"/feps/Busy.fep");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(waves);
        Plant(planted);
        FepperCleanSeparationFolders(c.loose, c.models, c.vr);
        for (const std::string& file : planted) {
            bool shouldGo = false;
            // A file should go when its path starts with a listed name. The closing slash matters:
            // "htdemucs/" covers htdemucs/Song/vocals.wav but not htdemucs_6s/Old/piano.wav, which
            // needs its own prefix.
            for (const std::string& gone : c.gone) shouldGo = shouldGo || file.rfind(gone, 0) == 0;
            EXPECT_EQ(Exists(file), !shouldGo) << file << (shouldGo ? " was kept" : " was removed");
        }
        // Losing the files is not enough: the folder they leave empty has to go as well.
        for (const std::string& gone : c.gone) EXPECT_FALSE(Exists(gone)) << "the emptied " << gone << " stayed";
        EXPECT_TRUE(Exists("htdemucs_6s")) << "a model folder holding a busy job's file was removed";
    }
}
