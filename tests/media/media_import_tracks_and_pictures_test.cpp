// Media import through the FFmpeg libraries: movies cut to their fep range into muted movies with the
// container named after the source, every audio track made 16-bit stereo 44100 Hz (numbered files in
// "FepWaves" for two or more), the no-picture prompt and its answers, the picture failures (the copy's
// own reported on the calling thread), sources that cannot be read, have no audio or are cut short,
// streams whose channels or rate change midway, and rates past what the import converts.
// Sources are made by ffmpeg at test time; the prompt is answered by a fixture hook.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "media/audio_track_decode.h"
#include "media/av_import_media.h"
#include "media/codec_fixtures.h"
#include "media/import_prompt.h"
#include "media/media_framework_fixtures.h"
#include "media/media_test_files.h"
#include "platform/message_text.h"
#include "platform/wide_format.h"
#include "scripting/host/alert_box.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"

namespace {

// One question the import asked, as the prompt hook saw it.
struct AskedPrompt {
    std::u16string text;
    std::u16string caption;
    int32_t type;
    std::u16string firstTitle;
    std::u16string secondTitle;
};
// Filled by AnswerPrompt in the order the questions come. It outlives the fixture, so SetUp
// empties it, and a loop that counts questions per row empties it again.
std::vector<AskedPrompt> askedPrompts;
// What AnswerPrompt gives back: 1 goes on with the sound alone, 2 cancels the import. SetUp
// restores 1, so a cancel in one test does not reach the next.
int32_t promptAnswer = 1;

// Stands in for the alert box. The texts are copied into strings, so the record does not depend on
// how long the caller's pointers stay valid; null titles are recorded as two empty ones.
int32_t AnswerPrompt(const char16_t* text, const char16_t* caption, int32_t type, const char16_t* const* titles) {
    askedPrompts.push_back({text, caption, type, titles != nullptr ? titles[0] : u"", titles != nullptr ? titles[1] : u""});
    return promptAnswer;
}

// Builds the text a test expects from the format stored under the key, so the checks hold whatever
// the wording is and fail only on a wrong key or file name.
std::u16string FormattedKeyText(const char* key, const char16_t* fileName) {
    char16_t format[512];
    LoadString(0, key, format, 512);
    char16_t text[512];
    fb_swprintf(text, 512, format, fileName);
    return text;
}

// As above for formats that take a number after the file name: the picture failure codes 1 to 3,
// or the -1 of a failed track.
std::u16string FormattedKeyText(const char* key, const char16_t* fileName, int32_t number) {
    char16_t format[512];
    LoadString(0, key, format, 512);
    char16_t text[512];
    fb_swprintf(text, 512, format, fileName, number);
    return text;
}

std::string Utf8(const std::u16string& text) {
    std::string result;
    for (char16_t unit : text) result.push_back(static_cast<char>(unit));  // ASCII test paths
    return result;
}

// Keeps the order of the parts, which matters to ffmpeg: options apply to the next file named, so
// inputs must come before the codec options of the output.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A 20 s movie: picture with a keyframe every 0.5 s and a stereo tone.
std::vector<std::string> MovieArguments(double seconds) {
    // Input 0 is the picture and input 1 the tone. At 10 frames a second, -g 5 puts 5 frames, or
    // 0.5 s, between keyframes, and -shortest ends the movie with the shorter input.
    return Join({PictureInput(seconds), ToneInput(seconds, 44100, "stereo", 440),
                 {"-c:v", "mpeg4", "-g", "5", "-c:a", "aac", "-shortest"}});
}

// Answers the import's question through AnswerPrompt and keeps the two places a result shows up,
// destination and videoPath, as members. Import overwrites both, so a test must check one import
// before it runs the next.
class MediaImport : public testing::Test {
protected:
    ScopedHook<ImportPromptHook> promptHook{SetImportPromptHook, AnswerPrompt};

    // The message list and the prompt globals are shared by the whole program, while a new fixture
    // object is made for each test, so they have to be reset here.
    void SetUp() override {
        PrepareMediaFolders();
        ClearShownMessages();
        askedPrompts.clear();
        promptAnswer = 1;
    }

    // Runs the import of source into a fresh destination named destinationName; the video path
    // buffer starts as "unchanged".
    int32_t Import(const std::string& source, const std::string& destinationName, float start = -1.0f,
                   float end = -1.0f) {
        destination = MediaTestPath(destinationName);
        // A known text in the buffer lets the checks tell a path the import never wrote from one
        // it filled in.
        const std::u16string unchanged = u"unchanged";
        std::copy(unchanged.begin(), unchanged.end() + 1, videoPath);
        // A start or end of -1 leaves that side of the range open.
        return AvImportMedia(ToUtf16(source).c_str(), ToUtf16(destination).c_str(), videoPath, start, end);
    }

    std::string destination;
    char16_t videoPath[kVideoPathUnits];
};

}  // namespace

TEST_F(MediaImport, TheMutedMovieHoldsTheRequestedRangeWithoutSound) {
    // The picture failure test asks for range.mp4 with the same arguments, so the long movie need
    // be made only once for both.
    const std::string movie = MadeSource("range.mp4", MovieArguments(20.0));
    ASSERT_FALSE(movie.empty()) << "ffmpeg could not make the movie";
    struct Row { const char* name; float start; float end; double seconds; };
    // The last column is the length left after the cut: an end of 30 s is held to the movie's 20
    // s, a start of 10 s leaves 10 s, and 3 s to 7 s leaves 4 s.
    const Row kRows[] = {{"whole", -1.0f, -1.0f, 20.0},
                         {"from 10 s", 10.0f, -1.0f, 10.0},
                         {"to 30 s of 20", -1.0f, 30.0f, 20.0},
                         {"to 5 s", -1.0f, 5.0f, 5.0},
                         {"3 s to 7 s", 3.0f, 7.0f, 4.0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        // The pointer difference is the row's index, so the rows write range_0.wav to range_4.wav
        // and no row can pass on the muted movie of an earlier one.
        ASSERT_EQ(Import(movie, std::string("range_") + std::to_string(&row - kRows) + ".wav", row.start, row.end), 1)
            << "the movie's one audio track was not converted";
        // Drops the four characters of ".wav", so range_0.wav goes with range_0.muted.mp4 in the
        // same folder.
        const std::string muted = destination.substr(0, destination.size() - 4) + ".muted.mp4";
        EXPECT_EQ(Utf8(videoPath), muted) << "the caller was not given the muted movie's path";
        const MediaFacts facts = ReadMediaFacts(muted);
        ASSERT_TRUE(facts.opened) << "the muted movie cannot be read";
        EXPECT_EQ(facts.videoStreams, 1);
        EXPECT_EQ(facts.audioStreams, 0) << "the muted movie has sound";
        // At 10 frames a second a frame lasts 0.1 s, so the tolerance lets the cut miss by one
        // frame but not by two.
        EXPECT_NEAR(facts.seconds, row.seconds, 0.15) << "the muted movie does not hold the requested range";
        // The sound is converted whole whatever the range.
        const WaveContents wave = ReadWave(ToUtf16(destination));
        ASSERT_EQ(wave.openResult, 0) << "the sound file is not a readable wave file";
        // 20 s are 882000 frames at 44100 Hz, and the row that asks for 4 s of picture must reach
        // that number too.
        EXPECT_NEAR(wave.frames / 44100.0, 20.0, 0.1) << "the sound was cut to the picture's range";
        EXPECT_TRUE(askedPrompts.empty()) << "a movie with a picture asked about audio only";
        EXPECT_TRUE(ShownMessages().empty()) << "a good import showed a message";
    }
}

TEST_F(MediaImport, TheMutedMovieTakesTheSourcesContainerWhenOneOffersItsExtension) {
    // The same streams go into each container, so the extension is what varies from row to row.
    // Two seconds are enough, as no length is checked here.
    const std::vector<std::string> mpeg4 = MovieArguments(2.0);
    struct Row { const char* source; const char* muted; };
    // The containers are offered as "mov", "mp4", "m4v": an extension none of them has takes the first.
    const Row kRows[] = {{"clip.mov", ".muted.mov"}, {"clip.mp4", ".muted.mp4"}, {"clip.m4v", ".muted.m4v"},
                         {"clip.avi", ".muted.mov"}, {"clip.mkv", ".muted.mov"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.source);
        std::vector<std::string> arguments = mpeg4;
        // Names the MP4 variant outright, so the kind of file does not depend on what ffmpeg would
        // choose for the extension .m4v.
        if (std::string(row.source).ends_with(".m4v")) arguments.insert(arguments.end(), {"-f", "ipod"});
        const std::string source = MadeSource(row.source, arguments);
        ASSERT_FALSE(source.empty()) << "ffmpeg could not make the movie";
        ASSERT_EQ(Import(source, "container.wav"), 1);
        const std::string muted = destination.substr(0, destination.size() - 4) + row.muted;
        EXPECT_EQ(Utf8(videoPath), muted) << "the muted movie has the wrong container";
        EXPECT_EQ(ReadMediaFacts(muted).videoStreams, 1) << "the muted movie holds no picture";
    }
}

TEST_F(MediaImport, EveryTrackBecomesSixteenBitStereoAt44100HertzOfTheSameLength) {
    struct Row { const char* name; const char* file; int rate; const char* layout; std::vector<std::string> codec; };
    // Between them the rows need one channel spread to two, six folded to two, the rate lowered
    // from 48000 Hz and raised from 22050 Hz, and, in the last row, a source that already has the
    // right rate and channels.
    const Row kRows[] = {
        {"AIFF mono 48 kHz", "mono48.aif", 48000, "mono", {"-c:a", "pcm_s16be"}},
        {"AAC 5.1 48 kHz", "surround.m4a", 48000, "5.1", {"-c:a", "aac"}},
        {"AIFF stereo 22.05 kHz", "stereo22.aiff", 22050, "stereo", {"-c:a", "pcm_s16be"}},
        {"raw AAC stereo 44.1 kHz", "plain.aac", 44100, "stereo", {"-c:a", "aac"}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string source = MadeSource(row.file, Join({ToneInput(1.5, row.rate, row.layout, 441), row.codec}));
        ASSERT_FALSE(source.empty()) << "ffmpeg could not make the source";
        ASSERT_EQ(Import(source, "converted.wav"), 1) << "the one audio track was not converted";
        const WaveContents wave = ReadWave(ToUtf16(destination));
        ASSERT_EQ(wave.openResult, 0) << "the converted file is not a readable wave file";
        EXPECT_EQ(wave.formatTag, 1) << "the converted file is not plain PCM";
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.sampleRate, 44100u);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // AAC adds up to two frames of priming and padding.
        EXPECT_NEAR(wave.frames / 44100.0, 1.5, 0.05) << "the converted track has the wrong length";
        // The 46 bytes are 12 of RIFF header, 8 + 18 of format chunk and 8 of data chunk header.
        // An equal total also shows that nothing follows the samples.
        EXPECT_EQ(ReadWholeFile(destination).size(), 46u + wave.data.size()) << "the header is not the 46-byte form";
        EXPECT_FALSE(FileIsThere(destination + ".extensible")) << "the intermediate file was left behind";
        EXPECT_EQ(Utf8(videoPath), "unchanged") << "a source without picture filled the video path";
        EXPECT_TRUE(askedPrompts.empty()) << "an audio file asked about audio only";
        // The tone's own level is about 0.088, so 0.01 leaves room for what the fold from 5.1
        // takes away and still catches silence.
        EXPECT_GT(Rms16(Samples16(wave)), 0.01) << "the converted track is silent";
    }
}

TEST_F(MediaImport, OneChannelGoesToBothSidesAtFullLevel) {
    // Uncompressed samples already at 44100 Hz leave no lossy coding or change of rate to blur the
    // comparison of the two sides.
    const std::string source = MadeSource("mono44.aif", Join({ToneInput(1.0, 44100, "mono", 441), {"-c:a", "pcm_s16be"}}));
    ASSERT_FALSE(source.empty());
    ASSERT_EQ(Import(source, "mono.wav"), 1);
    const std::vector<int16_t> samples = Samples16(ReadWave(ToUtf16(destination)));
    // Without samples the loop below would compare nothing and sidesEqual would stay true.
    ASSERT_GT(samples.size(), 2u);
    bool sidesEqual = true;
    // The samples are interleaved, left at even and right at odd positions, so each step of two
    // compares one pair.
    for (size_t i = 0; i + 1 < samples.size(); i += 2) sidesEqual = sidesEqual && samples[i] == samples[i + 1];
    EXPECT_TRUE(sidesEqual) << "the two sides of a mono source differ";
    // ffmpeg's sine source has amplitude 1/8.
    EXPECT_NEAR(Rms16(samples), 0.125 / std::sqrt(2.0), 0.005) << "the mono source lost level on its way to stereo";
}

TEST_F(MediaImport, AStreamWhoseChannelsOrRateChangeMidwayIsConvertedWhole) {
    // Raw MPEG audio frames run one after the other with no header of their own, so two streams joined
    // end to end are one stream whose channels or rate change at the join.
    const std::vector<std::string> mp3 = {"-c:a", "libmp3lame", "-id3v2_version", "0", "-write_xing", "0"};
    // The options leave out the ID3 tag and the Xing frame, so nothing but audio frames lies at
    // the join.
    const std::string stereo = MadeSource("half_stereo.mp3", Join({ToneInput(0.5, 44100, "stereo", 441), mp3}));
    const std::string mono = MadeSource("half_mono.mp3", Join({ToneInput(0.5, 44100, "mono", 441), mp3}));
    const std::string slower = MadeSource("half_stereo22.mp3", Join({ToneInput(0.5, 22050, "stereo", 441), mp3}));
    ASSERT_FALSE(stereo.empty() || mono.empty() || slower.empty()) << "ffmpeg could not make the halves";
    struct Row { const char* name; std::string first; std::string second; };
    // A converter set up from the first frames alone would misread the second half. The channel
    // change is tried both ways, since going up and going down could fail differently.
    const Row kRows[] = {
        {"stereo, then mono", stereo, mono},
        {"mono, then stereo", mono, stereo},
        {"44.1 kHz, then 22.05 kHz", stereo, slower},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> joined = ReadWholeFile(row.first);
        const std::vector<uint8_t> second = ReadWholeFile(row.second);
        joined.insert(joined.end(), second.begin(), second.end());
        const std::string source = MediaTestPath("joined.mp3");
        WriteWholeFile(source, joined);
        ClearShownMessages();
        ASSERT_EQ(Import(source, "joined.wav"), 1) << "a stream that changes its channels was not converted";
        const WaveContents wave = ReadWave(ToUtf16(destination));
        ASSERT_EQ(wave.openResult, 0) << "the converted file is not a readable wave file";
        EXPECT_EQ(wave.channels, 2);
        EXPECT_EQ(wave.sampleRate, 44100u);
        // Each half brings its encoder's priming and padding: up to about 50 ms at 44.1 kHz and twice
        // that at 22.05 kHz. A half taken at the other half's rate would be off by a quarter second.
        const double seconds = wave.frames / 44100.0;
        // The 22.05 kHz half holds 11025 frames of tone; read at 44100 Hz they would last 0.25 s
        // and the total would fall to about 0.75 s.
        EXPECT_GE(seconds, 0.99) << "a half of the stream was lost or shortened";
        // One second of tone with 0.05 s and 0.1 s of padding makes 1.15 s. The 44.1 kHz half read
        // at 22050 Hz would last 1 s by itself and push the total to about 1.5 s.
        EXPECT_LE(seconds, 1.16) << "a half of the stream was stretched";
        const std::vector<int16_t> samples = Samples16(wave);
        // Clears the lowest bit of half the size, so the cut falls between two stereo pairs: 88202
        // samples give 44101, then 44100.
        const size_t middle = samples.size() / 2 & ~size_t{1};
        EXPECT_GT(Rms16(std::vector<int16_t>(samples.begin(), samples.begin() + middle)), 0.05)
            << "the first half is silent";
        EXPECT_GT(Rms16(std::vector<int16_t>(samples.begin() + middle, samples.end())), 0.05)
            << "the half after the change is silent";
        EXPECT_TRUE(ShownMessages().empty());
    }
}

TEST_F(MediaImport, TwoAudioTracksBecomeNumberedFilesInFepWaves) {
    // The tones differ in length, 2 s and 1 s, so each output file shows which track it came from.
    // The maps are needed because ffmpeg by default keeps just one audio stream.
    const std::string source = MadeSource(
        "two_tracks.mov", Join({PictureInput(2.0), ToneInput(2.0, 44100, "stereo", 440), ToneInput(1.0, 48000, "mono", 660),
                               {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-c:v", "mpeg4", "-c:a", "aac"}}));
    ASSERT_FALSE(source.empty());
    // The numbered names take the destination's base name and add the track's index from 0, so
    // x.wav leads to x0.wav and x1.wav.
    const std::string first = SharedFolderFile("FepWaves/x0.wav");
    const std::string second = SharedFolderFile("FepWaves/x1.wav");
    // Files left in the shared folder by an earlier run would let the checks below pass without
    // the import writing anything.
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    EXPECT_EQ(Import(source, "x.wav"), 2) << "both audio tracks should count";
    EXPECT_FALSE(FileIsThere(destination)) << "the destination was written for a source of two tracks";
    const WaveContents one = ReadWave(ToUtf16(first));
    const WaveContents two = ReadWave(ToUtf16(second));
    ASSERT_EQ(one.openResult, 0) << "x0.wav is missing from FepWaves";
    ASSERT_EQ(two.openResult, 0) << "x1.wav is missing from FepWaves";
    EXPECT_NEAR(one.frames / 44100.0, 2.0, 0.05) << "the first file is not the first track";
    EXPECT_NEAR(two.frames / 44100.0, 1.0, 0.05) << "the second file is not the second track";
    EXPECT_EQ(two.channels, 2);
    EXPECT_EQ(ReadMediaFacts(Utf8(videoPath)).videoStreams, 1) << "the movie's picture was not copied";

    // The second track's file cannot be written (a folder stands in its place): the first still counts,
    // the failure names the track, and the intermediate file stays for a look.
    ClearShownMessages();
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    std::filesystem::create_directories(second);
    // Tracks already converted count even when a later one fails. With none converted the result
    // is -1, as for the missing folder in the test of unreadable sources.
    EXPECT_EQ(Import(source, "x.wav"), 1) << "the track converted before the failure did not count";
    EXPECT_EQ(ReadWave(ToUtf16(first)).openResult, 0) << "the first track's file is missing";
    ASSERT_FALSE(ShownMessages().empty());
    char16_t format[512];
    LoadString(0, "MGS_QDerrorimportingaudiointrack", format, 512);
    char16_t text[512];
    // This format takes the track number before the file name, so FormattedKeyText does not fit.
    // The 1 is the second track counted from 0, and -1 is the failure's code.
    fb_swprintf(text, 512, format, 1, u"two_tracks.mov", -1);
    EXPECT_EQ(ShownMessages().back(), text) << "the failed second track was not reported with its number";
    EXPECT_TRUE(FileIsThere(destination + ".extensible")) << "the failed track's intermediate file was removed";
    // The folder must go, or it would block any later import that writes x1.wav.
    std::filesystem::remove_all(second);
}

TEST_F(MediaImport, AMovieFileWithoutPictureAsksBeforeItsSoundIsConverted) {
    const std::vector<std::string> tone = Join({ToneInput(1.0, 44100, "stereo", 440), {"-c:a", "aac"}});
    struct Row {
        const char* name;
        const char* file;
        std::vector<std::string> format;
        int32_t answer;
        const char* key;  // null: no question
        int32_t result;
    };
    // The last two rows would answer with a cancel if they were asked, so their result of 1 is a
    // second proof that no question came. The upper-case row shows that the extension test looks
    // at case.
    const Row kRows[] = {
        {"mp4, audio only", "sound_only.mp4", {}, 1, "MGS_QDnovideofound", 1},
        {"mp4, cancel", "sound_only.mp4", {}, 2, "MGS_QDnovideofound", -1},
        {"avi, cancel", "sound_only.avi", {"-c:a", "pcm_s16le"}, 2, "MGS_QDnovideofoundinavi", -1},
        {"upper-case MOV", "SOUND_ONLY.MOV", {"-f", "mov"}, 2, nullptr, 1},
        {"m4a with a cover image", "covered.m4a", {}, 2, nullptr, 1},
    };
    const std::string cover = MadeSource("cover.png", {"-f", "lavfi", "-i", "testsrc=size=32x32", "-frames:v", "1"});
    ASSERT_FALSE(cover.empty());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        askedPrompts.clear();
        promptAnswer = row.answer;
        std::vector<std::string> arguments = tone;
        if (std::string(row.file) == "covered.m4a") {
            // The maps keep both the tone and the image, and attached_pic marks the image as a
            // cover. The file thus has a video stream by type that the import must not take for a
            // movie picture.
            arguments = Join({ToneInput(1.0, 44100, "stereo", 440),
                              {"-i", cover, "-map", "0", "-map", "1", "-c:a", "aac", "-c:v", "png", "-disposition:v",
                               "attached_pic"}});
        }
        // The row's options go last because ffmpeg uses the last value given for an option: in the
        // avi row -c:a pcm_s16le replaces the aac set before it.
        arguments.insert(arguments.end(), row.format.begin(), row.format.end());
        const std::string source = MadeSource(row.file, arguments);
        ASSERT_FALSE(source.empty()) << "ffmpeg could not make the source";
        EXPECT_EQ(Import(source, "asked.wav"), row.result);
        if (row.key == nullptr) {
            EXPECT_TRUE(askedPrompts.empty()) << "a file without a movie extension asked about audio only";
        } else {
            // Stops the test here when the count is wrong, because the checks below read entry 0.
            ASSERT_EQ(askedPrompts.size(), 1u) << "the missing picture was not asked about once";
            const std::u16string fileName = ToUtf16(std::filesystem::path(source).filename().string());
            EXPECT_EQ(askedPrompts[0].text, FormattedKeyText(row.key, fileName.c_str())) << "the question has the wrong text";
            EXPECT_EQ(askedPrompts[0].caption, u"");
            EXPECT_EQ(askedPrompts[0].type, 0x21) << "the question is not an OK/Cancel information alert";
            EXPECT_EQ(askedPrompts[0].firstTitle, u"Fep audio only");
            EXPECT_EQ(askedPrompts[0].secondTitle, u"Cancel");
        }
        // The rows share asked.wav and the first one writes it, so a cancelled row passes only if
        // that earlier file is gone as well.
        EXPECT_EQ(FileIsThere(destination), row.result == 1) << "the sound file was written against the answer";
        EXPECT_FALSE(FileIsThere(destination + ".extensible"));
        EXPECT_EQ(Utf8(videoPath), "unchanged") << "a source without picture filled the video path";
    }
}

TEST_F(MediaImport, PictureFailuresAreReportedAndTheSoundStillConverts) {
    const std::string movie = MadeSource("range.mp4", MovieArguments(20.0));
    // Theora has no place in the three offered containers, while its AAC tone can still be
    // converted, so the picture fails by itself.
    const std::string theora = MadeSource(
        "theora.mkv", Join({PictureInput(2.0), ToneInput(2.0, 44100, "stereo", 440), {"-c:v", "libtheora", "-c:a", "aac"}}));
    ASSERT_FALSE(movie.empty());
    ASSERT_FALSE(theora.empty());
    struct Row { const char* name; std::string source; float start; bool blockOutput; int32_t code; size_t prompts; };
    // The code tells the stage that failed: 1 for the range, 2 for the choice of container, 3 for
    // the copy. A start of 25 s in a 20 s movie is the one case that also asks about audio only,
    // and the answer 1 from SetUp lets the sound go on.
    const Row kRows[] = {
        {"range past the end", movie, 25.0f, false, 1, 1},
        {"no container takes the codec", theora, -1.0f, false, 2, 0},
        {"the copy cannot write its file", movie, -1.0f, true, 3, 0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        askedPrompts.clear();
        const std::string name = std::string("failed_") + std::to_string(&row - kRows);
        // A folder where the muted movie belongs makes its file impossible to write.
        const std::string blocked = MediaTestPath(name + ".muted.mp4");
        // Clears what an interrupted run may have left, so a folder stands in the way only in the
        // row that asks for one.
        std::filesystem::remove_all(blocked);
        if (row.blockOutput) std::filesystem::create_directories(blocked);
        EXPECT_EQ(Import(row.source, name + ".wav", row.start), 1) << "the sound did not convert after a picture failure";
        const std::u16string fileName = ToUtf16(std::filesystem::path(row.source).filename().string());
        ASSERT_EQ(ShownMessages().size(), 1u) << "the picture failure was not reported once";
        EXPECT_EQ(ShownMessages()[0], FormattedKeyText("MGS_QDcouldnotimportvideo", fileName.c_str(), row.code))
            << "the picture failure has the wrong message or code";
        EXPECT_EQ(askedPrompts.size(), row.prompts) << "the no-picture question was asked wrongly";
        EXPECT_EQ(Utf8(videoPath), "unchanged") << "a failed picture filled the video path";
        EXPECT_EQ(ReadWave(ToUtf16(destination)).openResult, 0) << "the sound file is missing";
        std::filesystem::remove_all(blocked);
    }
}

TEST_F(MediaImport, SourcesThatCannotBeReadGiveNoAudioAndATrackThatCannotBeWrittenFails) {
    const std::string good = MadeSource("good.aif", Join({ToneInput(2.0, 44100, "stereo", 440), {"-c:a", "pcm_s16be"}}));
    const std::string aac = MadeSource("cut.m4a", Join({ToneInput(2.0, 44100, "stereo", 440), {"-c:a", "aac"}}));
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(aac.empty());
    // A copy of the AIFF cut in the middle of its samples, a copy of the M4A cut before its index, and bytes
    // that are no media file at all.
    const std::string cutAiff = MediaTestPath("cut.aif");
    std::vector<uint8_t> bytes = ReadWholeFile(good);
    // Two seconds of 16-bit stereo at 44100 Hz are 352800 bytes behind a small header, so half the
    // file keeps about 1 s of sound.
    bytes.resize(bytes.size() / 2);
    WriteWholeFile(cutAiff, bytes);
    const std::string cutM4a = MediaTestPath("cut.m4a");
    bytes = ReadWholeFile(aac);
    // By default ffmpeg writes an M4A's index after the samples, so the first half has sound data
    // but nothing that says where its frames are.
    bytes.resize(bytes.size() / 2);
    WriteWholeFile(cutM4a, bytes);
    const std::string noise = MediaTestPath("noise.aac");
    // A run of this one byte never forms the twelve set bits that start a raw AAC frame, so the
    // extension promises sound the content does not have.
    WriteWholeFile(noise, std::vector<uint8_t>(4096, 0x5A));

    struct Row { const char* name; std::string source; int32_t result; double seconds; };
    // A result of 0 means that no audio was found, and the import stays silent about it; -1 is
    // kept for a track that was found and failed, or for a cancelled question.
    const Row kRows[] = {
        {"AIFF cut short keeps what it holds", cutAiff, 1, 1.0},
        {"M4A cut before its index", cutM4a, 0, 0.0},
        {"not a media file", noise, 0, 0.0},
        {"missing file", MediaTestPath("missing.aif"), 0, 0.0},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        EXPECT_EQ(Import(row.source, "unreadable.wav"), row.result);
        EXPECT_TRUE(ShownMessages().empty()) << "the caller reports a source without audio, not the import";
        EXPECT_TRUE(askedPrompts.empty());
        if (row.result == 1) {
            const WaveContents wave = ReadWave(ToUtf16(destination));
            ASSERT_EQ(wave.openResult, 0);
            EXPECT_NEAR(wave.frames / 44100.0, row.seconds, 0.05) << "the samples the file holds were not kept";
        } else {
            EXPECT_FALSE(FileIsThere(destination)) << "a file without audio gave a sound file";
        }
    }

    // A destination in a folder that does not exist: the track cannot be written.
    ClearShownMessages();
    const std::u16string nowhere = ToUtf16(MediaTestPath("missing-folder") + "/track.wav");
    // Here the source can be read and has a track, so the outcome is -1 with one message rather
    // than a silent 0. It has no picture, and null is given for the video path.
    EXPECT_EQ(AvImportMedia(ToUtf16(good).c_str(), nowhere.c_str(), nullptr, -1.0f, -1.0f), -1)
        << "a track that could not be written did not fail";
    ASSERT_EQ(ShownMessages().size(), 1u);
    EXPECT_EQ(ShownMessages()[0], FormattedKeyText("MGS_QDerrorimportingaudio", u"good.aif", -1))
        << "the failed track was not reported";
}

TEST_F(MediaImport, ATrackWhoseRateIsPastWhatTheImportConvertsFailsAsUnreadable) {
    // An AIFF of 16-bit stereo silence built byte by byte, its rate stored as the 80-bit float the
    // format uses; a crafted header can claim any rate there.
    const auto aiff = [](uint32_t rate, uint32_t frames) {
        std::vector<uint8_t> bytes;
        // AIFF stores numbers with the high byte first. The casts keep the low 16 bits of v and
        // drop the rest.
        const auto u16 = [&bytes](uint32_t v) {
            bytes.push_back(static_cast<uint8_t>(v >> 8));
            bytes.push_back(static_cast<uint8_t>(v));
        };
        const auto u32 = [&u16](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
        // Writes exactly four characters, the size of a chunk name, so the text must have at least
        // four.
        const auto id = [&bytes](const char* text) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(text[i]));
        };
        // Two channels of 2 bytes each make 4 bytes a frame, so 7680 frames give 30720 bytes.
        const uint32_t dataBytes = frames * 4;
        // The size counts what follows it: 4 bytes of form type, 8 + 18 of COMM, 8 + 8 of SSND
        // before the samples, and the samples. For 7680 frames that is 30766. The comma operator
        // runs the calls from left to right, which fixes the byte order of the file.
        id("FORM"), u32(4 + 26 + 16 + dataBytes), id("AIFF");
        // The 18 bytes are 2 for the channels, 4 for the frame count, 2 for the sample size and 10
        // for the rate, which the lines below add.
        id("COMM"), u32(18), u16(2), u32(frames), u16(16);
        // The 80-bit float keeps its leading one in the mantissa, so the rate's highest bit must
        // land on bit 63. For 44100 the width is 16, the exponent 15, the shift 48 and the stored
        // exponent 16398. The rate must be above zero to have such a bit.
        const int exponent = std::bit_width(rate) - 1;
        const uint64_t mantissa = uint64_t{rate} << (63 - exponent);
        u16(16383 + exponent), u32(uint32_t(mantissa >> 32)), u32(uint32_t(mantissa));
        // The two zeros are the sample offset and block size that stand before the samples, the 8
        // bytes added to the chunk's size.
        id("SSND"), u32(8 + dataBytes), u32(0), u32(0);
        bytes.resize(bytes.size() + dataBytes, 0);
        return bytes;
    };
    struct Row { const char* name; uint32_t rate; int32_t result; };
    // The first two rows sit on either side of the limit, so they fix it as inclusive: the
    // constant itself converts and one hertz more is refused.
    const Row kRows[] = {
        {"the highest rate converted", uint32_t(kMaxImportSourceRate), 1},
        {"one hertz more", uint32_t(kMaxImportSourceRate) + 1, -1},
        {"ten megahertz", 10000000, -1},
        {"the 922 MHz a fuzzed 65-byte header claimed", 922142455, -1},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string source = MediaTestPath("rate.aif");
        WriteWholeFile(source, aiff(row.rate, 7680));
        ClearShownMessages();
        EXPECT_EQ(Import(source, "rate.wav"), row.result);
        if (row.result == 1) {
            EXPECT_TRUE(ShownMessages().empty());
            const WaveContents wave = ReadWave(ToUtf16(destination));
            ASSERT_EQ(wave.openResult, 0);
            EXPECT_EQ(wave.sampleRate, 44100u);
            // The expected length follows from the rate in the header, so a track taken at another
            // rate would miss it; 0.002 s is about 88 output frames.
            EXPECT_NEAR(wave.frames / 44100.0, 7680.0 / row.rate, 0.002) << "the track was not taken at its rate";
        } else {
            ASSERT_EQ(ShownMessages().size(), 1u) << "the refused track was not reported once";
            EXPECT_EQ(ShownMessages()[0], FormattedKeyText("MGS_QDerrorimportingaudio", u"rate.aif", -1));
            EXPECT_FALSE(FileIsThere(destination)) << "a refused track gave a sound file";
        }
    }
}

TEST_F(MediaImport, ASourceCraftedAsAPlaylistOfNetworkAddressesFetchesNothing) {
    // A local listener stands for the network: a connection it accepts is recorded and closed at once.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The address still has port 0, so the system picks a free one and getsockname below reads it
    // back for the playlist.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Written by the watcher and read by the test only after the join, which orders the two, so no
    // lock is needed.
    bool connected = false;
    std::thread watcher([listener, &connected] {
        // Blocks until a connection comes or the listener is shut down; the second gives a
        // negative result and leaves connected false.
        const int connection = accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        connected = true;
        close(connection);
    });

    const std::string playlist = MediaTestPath("playlist.m4a");
    // The name says M4A but the content is an HLS playlist, which a library that judges by content
    // could follow to the listener's port. The end mark makes the list complete, with no reason to
    // load it again.
    const std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:" +
                             std::to_string(ntohs(address.sin_port)) + "/segment.ts\n#EXT-X-ENDLIST\n";
    WriteWholeFile(playlist, std::vector<uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(Import(playlist, "playlist.wav"), 0) << "a playlist gave audio";
    shutdown(listener, SHUT_RDWR);  // wakes the watcher when nothing connected
    // The join has to follow the shutdown, or it could wait forever on accept. The listener is
    // closed only afterwards, so its descriptor cannot be reused while the watcher still holds it.
    watcher.join();
    close(listener);
    EXPECT_FALSE(connected) << "the import opened a network address named inside a source file";
}

TEST(MediaImportNames, NumberedTrackFilesAndMovieExtensions) {
    PrepareMediaFolders();
    char16_t path[kVideoPathUnits];
    // The source's folder and extension are dropped and the number goes straight after the base
    // name: Song.mp3 with 2 becomes Song2.wav.
    NumberedTrackWavePath(path, 2, u"/any/folder/Song.mp3");
    EXPECT_EQ(Utf8(path), SharedFolderFile("FepWaves/Song2.wav")) << "the numbered track file is misnamed";

    struct Row { const char16_t* path; bool video; };
    // The test is on the exact lower-case extension of the last path part, so b.MOV fails, and the
    // dot in the folder a.mov does not count for the file b.
    const Row kRows[] = {{u"/a/b.mp4", true},  {u"/a/b.m4v", true},  {u"/a/b.mov", true}, {u"/a/b.qt", true},
                         {u"/a/b.qtm", true},  {u"/a/b.avi", true},  {u"/a/b.MOV", false}, {u"/a/b.m4a", false},
                         {u"/a/b.aif", false}, {u"/a.mov/b", false}, {u"/a/b", false}};
    for (const Row& row : kRows) {
        EXPECT_EQ(IsVideoFileExtension(row.path), row.video) << "wrong movie extension test for " << Utf8(row.path);
    }
}

TEST(MediaImportNames, SecondsBecomeHundredthsRoundedHalfUp) {
    struct Row { float seconds; int64_t value; };
    // 0.125 is exact in binary, so 12.5 hundredths is a true half and goes up to 13, while 0.4
    // falls to 0 and 199.4 to 199.
    const Row kRows[] = {{0.0f, 0}, {10.0f, 1000}, {0.125f, 13}, {0.004f, 0}, {1.994f, 199}, {20.0f, 2000}};
    for (const Row& row : kRows) {
        const CMTime time = CMTimeFromSeconds(row.seconds);
        EXPECT_EQ(time.value, row.value) << row.seconds << " s was not rounded to hundredths";
        EXPECT_EQ(time.timescale, 100);
    }
}

TEST(MediaImportNames, TheShellAnswersTheImportsQuestionWithItsAlertBox) {
    // The setter gives back the hook it replaces, so setting null is the way to read the installed
    // one; the next line restores it at once. A plain TEST is used because the fixture would have
    // put AnswerPrompt there.
    const ImportPromptHook installed = SetImportPromptHook(nullptr);
    SetImportPromptHook(installed);
    EXPECT_EQ(installed, &MessageBox) << "the shell did not install its alert box for the import's question";
}
