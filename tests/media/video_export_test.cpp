// Video export: the edited sound under a movie's picture, cut to the picture's length or ending
// before it; sound only; the file-type table (its identifiers and extensions, lookup ignoring case);
// two exports in a row; and the temporary sound deleted when an export ends, failed or not. Movies
// are made by ffmpeg and read back with ffprobe; the renderer is a fixture that writes a tone of a
// set length into the file it is given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "media/media_export_hooks.h"
#include "media/media_probe.h"
#include "media/media_test_files.h"
#include "media/video_export.h"
#include "media/wave_samples.h"
#include "platform/system_string.h"
#include "support/ffmpeg_sources.h"

namespace {

double renderSeconds = 0.0;   // the length the fixture renderer writes; negative: the render fails
std::vector<std::string> renderedPaths;

int32_t VideoFixtureRender(const char16_t* dest, uint32_t rate, uint16_t channels, uint16_t, int32_t, const NoteSet*) {
    renderedPaths.push_back(WideToUtf8(dest));
    if (renderSeconds < 0.0) return 0;
    const uint32_t frames = static_cast<uint32_t>(renderSeconds * rate);
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(frames) * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t value = static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 330.0 * i / rate)));
        for (uint16_t c = 0; c < channels; ++c) AppendU16(&bytes, static_cast<uint16_t>(value));
    }
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.sampleRate = rate;
    format.blockAlign = static_cast<uint16_t>(channels * 2);
    format.avgBytesPerSecond = rate * format.blockAlign;
    format.bitsPerSample = 16;
    return WaveWriteSamples(bytes.data(), frames * channels, nullptr, dest, &format).empty() ? 0 : 1;
}

std::vector<std::pair<std::string, std::string>> TableEntries() {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const VideoExportFileType& type : VideoExportFileTypes)
        entries.emplace_back(WideToUtf8(type.identifier.c_str()), WideToUtf8(type.extension.c_str()));
    return entries;
}

// Exports the set-up export with the type found for extension to a new file named name; its path, or
// empty when the type was not found or the export failed.
std::string ExportAs(const char16_t* extension, const std::string& name) {
    const int32_t found = VideoExportFindFileType(extension);
    if (found < 0) return {};
    const std::string output = MediaTestPath(name);
    const std::u16string type = VideoExportFileTypes[static_cast<size_t>(found)].identifier;
    return VideoExportRun(type.c_str(), ToUtf16(output).c_str()) == 1 ? output : std::string();
}

class VideoExport : public testing::Test {
protected:
    void SetUp() override {
        PrepareMediaFolders();
        renderSeconds = 0.0;
        renderedPaths.clear();
        MediaExportHooks hooks = SetMediaExportHooks({});
        previous_ = hooks;
        hooks.renderToWave = VideoFixtureRender;
        SetMediaExportHooks(hooks);
    }
    void TearDown() override { SetMediaExportHooks(previous_); }

    MediaExportHooks previous_{};
};

double StreamDuration(const ProbedStream* stream) {
    return stream == nullptr || stream->count("duration") == 0 ? 0.0 : std::atof(stream->at("duration").c_str());
}

}  // namespace

TEST_F(VideoExport, TheSoundIsCutToThePictureOrEndsBeforeIt) {
    const std::string movie = CounterMovie(20);
    ASSERT_FALSE(movie.empty()) << "ffmpeg could not make the fixture movie";
    struct Row {
        const char* name;
        double rendered;
        double soundSeconds;
    };
    const Row kRows[] = {{"a 30 s render under a 20 s movie is cut at 20 s", 30.0, 20.0},
                         {"a 10 s render under a 20 s movie ends at 10 s", 10.0, 10.0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        renderSeconds = row.rendered;
        ASSERT_EQ(VideoExportRenderAudio(ToUtf16(movie).c_str(), 44100, 2, 16, 0, nullptr), 1);
        const std::string output = ExportAs(u"mp4", "edited.mp4");
        ASSERT_FALSE(output.empty()) << "the movie was not written";
        const ProbedMedia media = ProbeMedia(output);
        const ProbedStream* picture = FirstProbedStream(media, "video");
        const ProbedStream* sound = FirstProbedStream(media, "audio");
        ASSERT_NE(picture, nullptr) << "the picture was lost";
        ASSERT_NE(sound, nullptr) << "the sound was lost";
        EXPECT_EQ(picture->at("codec_name"), "mpeg4") << "the picture was not copied unchanged";
        EXPECT_EQ(sound->at("codec_name"), "aac");
        EXPECT_EQ(sound->at("sample_rate"), "44100");
        EXPECT_NEAR(StreamDuration(picture), 20.0, 0.1);
        EXPECT_NEAR(StreamDuration(sound), row.soundSeconds, 0.1);
        EXPECT_FALSE(FileIsThere(renderedPaths.back())) << "the temporary sound outlived its export";
    }
}

TEST_F(VideoExport, TheFileTypeTableFollowsTheStreams) {
    const std::string movie = CounterMovie(20);
    ASSERT_FALSE(movie.empty());
    renderSeconds = 1.0;
    ASSERT_EQ(VideoExportRenderAudio(ToUtf16(movie).c_str(), 48000, 1, 16, 0, nullptr), 1);
    const std::vector<std::pair<std::string, std::string>> movieTypes = {
        {"mov", "mov"}, {"mp4", "mp4"}, {"ipod", "m4v"}, {"ipod", "m4a"}, {"ipod", "m4b"}};
    EXPECT_EQ(TableEntries(), movieTypes) << "each muxer gives one entry per extension of its own list";
    // The lookup ignores case: "MOV" finds "mov".
    const int32_t found = VideoExportFindFileType(u"MOV");
    ASSERT_GE(found, 0);
    EXPECT_EQ(VideoExportFileTypes[static_cast<size_t>(found)].identifier, u"mov");
    EXPECT_EQ(VideoExportFindFileType(u"avi"), -1);
    const std::string output = ExportAs(u"MOV", "edited.mov");
    ASSERT_FALSE(output.empty());
    EXPECT_NE(ProbeMedia(output).formatName.find("mov"), std::string::npos);

    // A second export replaces the table: sound only gives the "ipod" muxer alone.
    const std::string firstSound = renderedPaths.back();
    EXPECT_FALSE(FileIsThere(firstSound));
    ASSERT_EQ(VideoExportRenderAudio(nullptr, 44100, 2, 16, 0, nullptr), 1);
    EXPECT_EQ(TableEntries(),
              (std::vector<std::pair<std::string, std::string>>{{"ipod", "m4v"}, {"ipod", "m4a"}, {"ipod", "m4b"}}));
    EXPECT_NE(renderedPaths.back(), firstSound) << "the second export reused the first one's temporary sound";
    const std::string soundOnly = ExportAs(u"m4a", "edited.m4a");
    ASSERT_FALSE(soundOnly.empty());
    const ProbedMedia media = ProbeMedia(soundOnly);
    EXPECT_EQ(FirstProbedStream(media, "video"), nullptr);
    ASSERT_NE(FirstProbedStream(media, "audio"), nullptr);
    EXPECT_NEAR(media.duration, 1.0, 0.1);
}

TEST_F(VideoExport, FailuresEndWithNothingLeftBehind) {
    const std::string movie = CounterMovie(20);
    ASSERT_FALSE(movie.empty());

    // An export that fails still deletes its temporary sound.
    renderSeconds = 2.0;
    ASSERT_EQ(VideoExportRenderAudio(ToUtf16(movie).c_str(), 44100, 2, 16, 0, nullptr), 1);
    const std::string sound = renderedPaths.back();
    EXPECT_TRUE(FileIsThere(sound));
    const std::u16string unwritable = ToUtf16(MediaTestPath("missing-folder") + "/edited.mp4");
    EXPECT_EQ(VideoExportRun(u"mp4", unwritable.c_str()), 0);
    EXPECT_FALSE(FileIsThere(sound)) << "a failed export left its temporary sound";

    // A render that wrote no sound, and a source without a picture, set nothing up.
    renderSeconds = -1.0;
    EXPECT_EQ(VideoExportRenderAudio(ToUtf16(movie).c_str(), 44100, 2, 16, 0, nullptr), 0);
    EXPECT_FALSE(FileIsThere(renderedPaths.back()));
    const std::string soundFile = MadeSource("tone_3s.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=3"});
    ASSERT_FALSE(soundFile.empty());
    renderSeconds = 2.0;
    EXPECT_EQ(VideoExportRenderAudio(ToUtf16(soundFile).c_str(), 44100, 2, 16, 0, nullptr), 0);
    EXPECT_FALSE(FileIsThere(renderedPaths.back()));
    // An identifier that is not in the table exports nothing.
    ASSERT_EQ(VideoExportRenderAudio(ToUtf16(movie).c_str(), 44100, 2, 16, 0, nullptr), 1);
    EXPECT_EQ(VideoExportRun(u"avi", ToUtf16(MediaTestPath("edited.avi")).c_str()), 0);
    EXPECT_FALSE(FileIsThere(MediaTestPath("edited.avi")));
}
