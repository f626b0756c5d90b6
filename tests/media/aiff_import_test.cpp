// The AIFF import road: a source converted into "AIFFTemp" of the shared folder and handed to fepping,
// a later source of the same name replacing the file, and the sources that show the opening message
// and fep nothing (no file, two audio tracks).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/decoded_file_import.h"
#include "audio_io/fepping_task.h"
#include "media/codec_fixtures.h"
#include "media/media_framework_fixtures.h"
#include "media/media_test_files.h"
#include "platform/message_text.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

std::vector<std::u16string> fepRequests;

void RecordOpenWaveFile(const char16_t* path, bool storeUndo, float startTime) {
    if (storeUndo && startTime == 0.0f) fepRequests.push_back(path);
    else fepRequests.push_back(u"(wrong arguments)");
}

std::u16string KeyText(const char* key) {
    char16_t text[512];
    LoadString(0, key, text, 512);
    return text;
}

class AiffImportRoad : public testing::Test {
protected:
    ScopedHook<OpenWaveFileHook> openWaveFileHook{SetOpenWaveFileHook, RecordOpenWaveFile};

    void SetUp() override {
        PrepareMediaFolders();
        ClearShownMessages();
        fepRequests.clear();
    }

    // Take.aif of the given length in its own folder.
    static std::string TakeOf(double seconds, const std::string& folder) {
        std::vector<std::string> arguments = ToneInput(seconds, 44100, "stereo", 440);
        arguments.insert(arguments.end(), {"-c:a", "pcm_s16be"});
        const std::string made = MadeSource(folder + "_Take.aif", arguments);
        if (made.empty()) return {};
        // The import names its file after the source: every take is called Take.aif.
        const std::string take = MediaTestPath(folder);
        std::filesystem::create_directories(take);
        WriteWholeFile(take + "/Take.aif", ReadWholeFile(made));
        return take + "/Take.aif";
    }
};

}  // namespace

TEST_F(AiffImportRoad, TakeIsConvertedIntoAiffTempAndFepped) {
    const std::string converted = SharedFolderFile("AIFFTemp/Take.wav");
    struct Row { const char* folder; double seconds; };
    // The second import of a source of the same name replaces the first one's file.
    const Row kRows[] = {{"first", 1.0}, {"second", 2.0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.folder);
        fepRequests.clear();
        const std::string take = TakeOf(row.seconds, row.folder);
        ASSERT_FALSE(take.empty()) << "ffmpeg could not make Take.aif";
        EXPECT_EQ(AiffImport(ToUtf16(take).c_str(), kImportCommandAiff), 1) << "the take was not converted";
        ASSERT_EQ(fepRequests.size(), 1u) << "the converted take was not handed to fepping once";
        EXPECT_EQ(fepRequests[0], ToUtf16(converted)) << "fepping was given the wrong file or arguments";
        const WaveContents wave = ReadWave(ToUtf16(converted));
        ASSERT_EQ(wave.openResult, 0) << "AIFFTemp/Take.wav is not a readable wave file";
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.bitsPerSample, 16);
        EXPECT_NEAR(wave.frames / 44100.0, row.seconds, 0.01) << "AIFFTemp/Take.wav is not this take";
        EXPECT_TRUE(ShownMessages().empty()) << "a good take showed a message";
    }
}

TEST_F(AiffImportRoad, AnythingButOneConvertedTrackShowsTheOpeningMessageAndFepsNothing) {
    std::vector<std::string> twoTracks = ToneInput(1.0, 44100, "stereo", 440);
    for (const std::string& argument : ToneInput(1.0, 44100, "mono", 660)) twoTracks.push_back(argument);
    twoTracks.insert(twoTracks.end(), {"-map", "0:a", "-map", "1:a", "-c:a", "aac"});
    const std::string pair = MadeSource("Pair.m4a", twoTracks);
    ASSERT_FALSE(pair.empty());
    struct Row { const char* name; std::string source; int32_t result; };
    const Row kRows[] = {{"missing", MediaTestPath("Gone.aif"), 0}, {"two audio tracks", pair, 2}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        fepRequests.clear();
        EXPECT_EQ(AiffImport(ToUtf16(row.source).c_str(), kImportCommandAiff), row.result);
        EXPECT_TRUE(fepRequests.empty()) << "a source without one converted track was fepped";
        ASSERT_EQ(ShownMessages().size(), 1u) << "the failure was not shown once";
        EXPECT_EQ(ShownMessages()[0], KeyText("ER_DLOpeningErrOnMac"));
    }
}
