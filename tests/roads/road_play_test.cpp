// Road 2: playing the Fep from the start. The mix's Fep opened from the command line is zoomed in (Ctrl and
// the wheel over the notes) until it is wider than a page, and played with Space from the start: the
// audio SDL played (its "disk" driver's file) must be the render of the notes, about the mix's length
// and level; the play line must move and the view follow it onto the next page. Home (Rewind) brings the
// view back to the first page, and Space while playing stops: no more sound comes after it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "roads/road_fep_steps.h"
#include "roads/road_fepped_mix.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// What SDL plays: 16-bit stereo frames at the Fep's 44.1 kHz.
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// A sample quieter than this (about -60 dB of full scale) counts as silence.
constexpr int kQuietLevel = 32;

// Where sound was heard in a stretch of 16-bit stereo samples, and how loud it was.
struct Heard {
    double firstSeconds = -1.0;  // the first frame louder than silence; -1 when all is silent
    double lastSeconds = -1.0;   // the last one
    double rms = 0.0;            // over the frames from the first to the last, full scale 1
};

Heard Listen(const std::vector<int16_t>& samples) {
    Heard heard;
    const size_t frames = samples.size() / kChannels;
    size_t first = frames;
    size_t last = 0;
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < kChannels; ++c) {
            if (std::abs(static_cast<int>(samples[f * kChannels + c])) > kQuietLevel) {
                if (first == frames) first = f;
                last = f;
            }
        }
    }
    if (first == frames) return heard;
    double sum = 0.0;
    for (size_t i = first * kChannels; i < (last + 1) * kChannels; ++i) {
        const double s = samples[i] / 32768.0;
        sum += s * s;
    }
    heard.firstSeconds = static_cast<double>(first) / kRate;
    heard.lastSeconds = static_cast<double>(last) / kRate;
    heard.rms = std::sqrt(sum / static_cast<double>((last + 1 - first) * kChannels));
    return heard;
}

// The samples of a raw file from byte offset on.
std::vector<int16_t> RawSamples(const fs::path& file, std::uintmax_t from = 0) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The samples of a 16-bit WAVE file's data chunk.
std::vector<int16_t> WaveSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::string(&bytes[at], 4) == "data") {
            std::vector<int16_t> samples(std::min<size_t>(size, bytes.size() - at - 8) / 2);
            std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

std::uintmax_t PlayedByteCount(const KorvoSession& korvo) {
    std::error_code ignored;
    const std::uintmax_t size = fs::file_size(korvo.PlayedAudio(), ignored);
    return ignored ? 0 : size;
}

// Pixels of the notes area that differ between two pictures of the main window.
int NotesAreaChange(const RoadPicture& a, const RoadPicture& b) {
    if (a.width == 0 || a.width != b.width || a.height != b.height) return a.width * a.height;
    const NotesArea area = NotesAreaOf(a);
    return a.DifferingPixels(b, area.left, area.top, area.right, area.bottom);
}

// How far a picture of the main window is from showing the same page of notes as another: the least
// number of pixels whose note colouring differs, over horizontal shifts of up to 120 pixels (a return to
// the start may leave the view a margin off where it first stood). The ribbons of a page count in the
// thousands of pixels.
int PageMismatch(const RoadPicture& a, const RoadPicture& b) {
    if (a.width == 0 || a.width != b.width || a.height != b.height) return a.width * a.height;
    const NotesArea area = NotesAreaOf(a);
    constexpr int kMostShift = 120;
    int least = -1;
    for (int shift = -kMostShift; shift <= kMostShift; shift += 2) {
        int mismatch = 0;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left + kMostShift; x < area.right - kMostShift; ++x) {
                mismatch += IsNoteColour(a.At(x, y)) != IsNoteColour(b.At(x + shift, y));
            }
        }
        if (least < 0 || mismatch < least) least = mismatch;
    }
    return least;
}

// Whether two pictures of the main window show the same page; not whether they are another page.
bool SamePage(const RoadPicture& a, const RoadPicture& b) { return PageMismatch(a, b) * 10 < ColouredNotePixels(a); }
bool AnotherPage(const RoadPicture& a, const RoadPicture& b) { return PageMismatch(a, b) * 2 > ColouredNotePixels(a); }

// Whether the transport clock above the notes reads the same in both pictures.
bool SameClock(const RoadPicture& a, const RoadPicture& b) {
    if (a.width == 0 || a.width != b.width || a.height != b.height) return false;
    return a.DifferingPixels(b, a.width * 285 / 960, 0, a.width * 405 / 960, a.height * 35 / 685) == 0;
}

// Whether the transport's Play/Pause button looks the same in both pictures.
bool SamePlayIcon(const RoadPicture& a, const RoadPicture& b) {
    if (a.width == 0 || a.width != b.width || a.height != b.height) return false;
    return a.DifferingPixels(b, a.width * 485 / 960, a.height * 3 / 685, a.width * 517 / 960, a.height * 32 / 685) == 0;
}

// Waits until the played-audio file holds seconds more of sound after from (the disk driver writes in
// step with the clock, silence while nothing plays); false when it stopped growing.
bool WaitForPlayed(const KorvoSession& korvo, std::uintmax_t from, double seconds) {
    const auto bytes = static_cast<std::uintmax_t>(seconds * kRate) * kChannels * 2;
    return WaitUntil(seconds + 30.0, [&] { return PlayedByteCount(korvo) >= from + bytes; });
}

TEST(PlayRoad, PlaysTheNotesFollowsThePlayLineStopsAndRewinds) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;

    const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_play", mix, &why);
    ASSERT_NE(session, nullptr) << why;
    KorvoSession& korvo = *session;
    const RoadWindow main = korvo.MainWindow();

    // Ctrl held and the wheel turned away zoom in on time, 1.1 times a step: 12 steps make about three
    // times. Ctrl stays down until the view has zoomed, as a hand holds it while turning the wheel.
    const RoadPicture whole = GrabRoadWindow(main);
    const NotesArea area = NotesAreaOf(whole);
    // Without a window manager the keyboard, and with it the Ctrl key, follows the pointer.
    RoadPointTo(main, area.left + 5, (area.top + area.bottom) / 2);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return RoadHasKeyboard(main); })) << "the main window never got the keyboard";
    RoadHoldModifiers(kRoadCtrl, true);
    RoadWheel(main, area.left + 5, (area.top + area.bottom) / 2, 12);
    const bool zoomed = WaitUntil(10.0, [&] { return !SamePage(whole, GrabRoadWindow(main)); });
    RoadHoldModifiers(kRoadCtrl, false);
    ASSERT_TRUE(zoomed) << "Ctrl and the wheel did not zoom the view in";
    RoadPicture firstPage = GrabRoadWindow(main);
    ASSERT_TRUE(WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadWindow(main);
        const bool settled = now.DifferingPixels(firstPage, 0, 0, now.width, now.height) == 0;
        firstPage = now;
        return settled;
    })) << "the view never settled after zooming";

    // Space plays from the start: the play line moves over the first page, then the view turns to the next.
    const std::uintmax_t playedBefore = PlayedByteCount(korvo);
    ASSERT_TRUE(korvo.KeyInMain("space")) << "the main window never got the keyboard";
    EXPECT_TRUE(WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadWindow(main);
        return !SameClock(firstPage, now) && NotesAreaChange(firstPage, now) > 0 && SamePage(firstPage, now);
    })) << "the play line did not move over the first page";
    EXPECT_TRUE(WaitUntil(30.0, [&] { return AnotherPage(firstPage, GrabRoadWindow(main)); }))
        << "the view did not follow the play line onto the next page";

    // What SDL played is the render of the notes: as long and about as loud as the mix they came from.
    ASSERT_TRUE(WaitForPlayed(korvo, playedBefore, mix.seconds)) << "SDL stopped playing before the end";
    const Heard heard = Listen(RawSamples(korvo.PlayedAudio(), playedBefore));
    const Heard original = Listen(WaveSamples(mix.wave));
    ASSERT_GE(heard.firstSeconds, 0.0) << "the playback was silent";
    EXPECT_NEAR(heard.lastSeconds - heard.firstSeconds, original.lastSeconds - original.firstSeconds, 0.5)
        << "the sound played lasted " << heard.lastSeconds - heard.firstSeconds << " s";
    EXPECT_NEAR(20.0 * std::log10(heard.rms / original.rms), 0.0, 6.0)
        << "the sound played had an RMS level of " << heard.rms << " against the mix's " << original.rms;

    // At the end of the track the playback ends by itself.
    ASSERT_TRUE(WaitUntil(30.0, [&] { return SamePlayIcon(firstPage, GrabRoadWindow(main)); }))
        << "the playback did not end at the end of the track";

    // Space again plays again; Space while it plays stops it: the transport shows Play again and what
    // SDL plays after the key is at most the tail of what it had queued.
    ASSERT_TRUE(korvo.KeyInMain("space"));
    ASSERT_TRUE(WaitUntil(30.0, [&] { return AnotherPage(firstPage, GrabRoadWindow(main)); }))
        << "the second playback did not reach the next page";
    const std::uintmax_t stoppedAt = PlayedByteCount(korvo);
    ASSERT_TRUE(korvo.KeyInMain("space"));
    EXPECT_TRUE(WaitUntil(10.0, [&] { return SamePlayIcon(firstPage, GrabRoadWindow(main)); }))
        << "the transport did not show Play again after Stop";
    EXPECT_LT(Listen(RawSamples(korvo.PlayedAudio(), stoppedAt)).lastSeconds, 0.5) << "sound went on after Stop";

    // Home (Rewind) brings the clock and the view back to the start.
    ASSERT_TRUE(korvo.KeyInMain("Home"));
    EXPECT_TRUE(WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadWindow(main);
        return SameClock(firstPage, now) && SamePage(firstPage, now);
    })) << "Rewind did not bring the view back to the first page";

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
