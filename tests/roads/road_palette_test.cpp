// Road 9: the Sound Palette heard. The mix's Fep opened from the command line is played from the start; then
// the whole time is selected (Ctrl+A), the Level panel of the palette opened by its title and its Level
// slider dragged well to the left. The drag's end plays the selection, and the Fep is played again from
// the start. What SDL played (its "disk" driver's file) must be clearly quieter both times, but not
// silent. Closing the edited Fep asks whether to save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// What SDL plays: 16-bit stereo frames at 44.1 kHz.
constexpr std::uintmax_t kBytesPerSecond = 44100 * 2 * 2;

std::uintmax_t PlayedBytes(const KorvoSession& korvo) {
    std::error_code ignored;
    const std::uintmax_t size = fs::file_size(korvo.PlayedAudio(), ignored);
    return ignored ? 0 : size;
}

// The RMS level (full scale 1) of the played samples from byte offset from on, over count bytes.
double PlayedRms(const KorvoSession& korvo, std::uintmax_t from, std::uintmax_t count) {
    std::ifstream in(korvo.PlayedAudio(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> samples(count / 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    samples.resize(static_cast<size_t>(in.gcount()) / 2);
    double sum = 0.0;
    for (int16_t sample : samples) sum += (sample / 32768.0) * (sample / 32768.0);
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// The level of the next seconds played after the file stood at byte from; -1 when SDL stopped playing
// first. The disk driver starts its file afresh each time playback opens the device, so what is played
// next begins either where the file stood or, once it has been started again, at its beginning.
double PlayedLevel(const KorvoSession& korvo, std::uintmax_t from, double seconds) {
    const auto bytes = static_cast<std::uintmax_t>(seconds * static_cast<double>(kBytesPerSecond));
    const bool played = WaitUntil(seconds + 30.0, [&] {
        const std::uintmax_t now = PlayedBytes(korvo);
        if (now < from) from = 0;
        return now >= from + bytes;
    });
    return played ? PlayedRms(korvo, from, bytes) : -1.0;
}

// The hand listens to the first seconds of each playback (both voices of the mix sound in them) and
// then stops it.
constexpr double kHeardSeconds = 4.0;

// Plays from the start (Home, then Space) and answers the level of the first seconds played; -1 when
// SDL stopped playing first.
double PlayFromTheStart(const KorvoSession& korvo) {
    if (!korvo.KeyInMain("Home")) return -1.0;
    const std::uintmax_t from = PlayedBytes(korvo);
    if (!korvo.KeyInMain("space")) return -1.0;
    return PlayedLevel(korvo, from, kHeardSeconds);
}

// How much quieter (dB) a level is than another.
double DecibelsBelow(double level, double reference) { return 20.0 * std::log10(std::max(level, 1e-9) / reference); }

// The play button of the transport strip (960 x 685 frame): it shows pause while something plays.
bool SamePlayButton(const RoadPicture& a, const RoadPicture& b) {
    return a.DifferingPixels(b, a.width * 480 / 960, a.height * 4 / 685, a.width * 520 / 960, a.height * 30 / 685) == 0;
}

// Waits until the view shows notes and draws the same picture for two seconds running; *shown is then
// that picture. False when it did not come to rest within a minute.
bool ViewRests(RoadWindow main, RoadPicture* shown) {
    auto since = std::chrono::steady_clock::now();
    return WaitUntil(60.0, [&] {
        const RoadPicture now = GrabRoadWindow(main);
        const auto time = std::chrono::steady_clock::now();
        if (now.width == 0 || now.DifferingPixels(*shown, 0, 0, now.width, now.height) != 0 ||
            ColouredNotePixels(now) <= 300) {
            *shown = now;
            since = time;
            return false;
        }
        return time - since >= std::chrono::seconds(2);
    });
}

// Ctrl+A selects the whole time of the track, and the palette then works on the track over it. Home
// puts the pointer (an empty selection) at the start, so the hand selects after the first playback
// and before the drag; the drag's end plays the selection (every note over the selected time), which
// the hand hears for two seconds and stops before playing again from the start. The press on the knob
// comes soon after the click on the panel's title and a row below it: it must still start a drag, not
// be taken for the second click of a double click.
TEST(PaletteRoad, ALevelSliderMovedOnTheWholeTimeIsHeard) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;
    const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_palette", mix, &why);
    ASSERT_NE(session, nullptr) << why;
    KorvoSession& korvo = *session;
    const RoadWindow main = korvo.MainWindow();
    // The hand waits until the view rests with the Fep's notes.
    RoadPicture idle = GrabRoadWindow(main);
    ASSERT_TRUE(ViewRests(main, &idle)) << "the view never came to rest with the Fep's notes";

    const double before = PlayFromTheStart(korvo);
    ASSERT_GT(before, 0.0) << "the first playback did not play or was silent";
    ASSERT_TRUE(korvo.KeyInMain("space"));
    ASSERT_TRUE(WaitUntil(30.0, [&] { return SamePlayButton(idle, GrabRoadWindow(main)); }))
        << "Space did not stop the first playback";

    ASSERT_TRUE(korvo.KeyInMain("a", kRoadCtrl));
    // The Level panel opens by a click on its title; its first row's slider is Level, at 0 dB in the
    // middle, shown once there is a selection. A drag well to the left takes the level down.
    const RoadPicture shown = GrabRoadWindow(main);
    const int x = shown.width * 820 / 960;
    RoadClick(main, x, shown.height * 114 / 685);
    const int rowY = shown.height * 140 / 685;
    const int knobX = shown.width * 848 / 960;
    ASSERT_TRUE(WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadWindow(main);
        return now.DifferingPixels(shown, knobX - 4, rowY - 6, knobX + 4, rowY + 6) > 0;
    })) << "the Level panel did not open with its Level slider";
    // The hand rests on the knob until the row shows it is under the pointer, then drags it.
    const auto rowChanged = [&](const RoadPicture& from) {
        const RoadPicture now = GrabRoadWindow(main);
        return now.DifferingPixels(from, shown.width * 760 / 960, rowY - 6, shown.width * 950 / 960, rowY + 6) > 0;
    };
    const RoadPicture opened = GrabRoadWindow(main);
    RoadPointTo(main, knobX, rowY);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return rowChanged(opened); })) << "the Level row did not show the pointer on it";
    const RoadPicture hovered = GrabRoadWindow(main);
    const std::uintmax_t beforeDrag = PlayedBytes(korvo);
    RoadDrag(main, knobX, rowY, shown.width * 780 / 960, rowY, 30);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return rowChanged(hovered); })) << "the Level slider did not follow the drag";
    // The drag's end plays the selection, the whole time, at the new level; Space stops it.
    if (!WaitUntil(5.0, [&] { return !SamePlayButton(idle, GrabRoadWindow(main)); })) {
        ADD_FAILURE() << "the end of the drag did not play the selection";
    } else {
        const double dragEnd = PlayedLevel(korvo, beforeDrag, 2.0);
        EXPECT_GT(dragEnd, 1e-5) << "the selection played at the drag's end was silent";
        EXPECT_LT(DecibelsBelow(dragEnd, before), -3.0)
            << "the selection played at the drag's end was not quieter: RMS " << before << " before, " << dragEnd;
        ASSERT_TRUE(korvo.KeyInMain("space"));
    }
    ASSERT_TRUE(WaitUntil(30.0, [&] { return SamePlayButton(idle, GrabRoadWindow(main)); }))
        << "Space did not stop the selection's playback";

    const double after = PlayFromTheStart(korvo);
    ASSERT_GE(after, 0.0) << "the second playback did not play";
    EXPECT_GT(after, 1e-5) << "the second playback was silent";
    EXPECT_LT(DecibelsBelow(after, before), -3.0)
        << "the Level slider made no difference to what was heard: RMS " << before << " before, " << after << " after";
    ASSERT_TRUE(korvo.KeyInMain("space"));
    ASSERT_TRUE(WaitUntil(30.0, [&] { return SamePlayButton(idle, GrabRoadWindow(main)); }))
        << "Space did not stop the second playback";

    // Closing the edited Fep asks whether to save it; Return takes the default answer, Yes.
    RoadCloseWindow(main);
    const RoadWindow question = korvo.WaitForWindow("Save Changes");
    ASSERT_NE(question, 0u) << "closing the edited Fep did not ask whether to save it: " << korvo.Errors();
    int qx = 0;
    int qy = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(RoadWindowFrame(question, &qx, &qy, &width, &height));
    RoadPointTo(question, width / 2, height / 2);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return RoadHasKeyboard(question); })) << "the question never got the keyboard";
    RoadKey("Return");
    // A question still up a while later did not take the key yet: the hand presses Return again.
    if (!WaitUntil(10.0, [&] { return !korvo.IsRunning() || !korvo.Shows("Save Changes"); }) &&
        WaitUntil(10.0, [&] { return RoadHasKeyboard(question); })) {
        RoadKey("Return");
    }
    EXPECT_TRUE(WaitUntil(60.0, [&] { return !korvo.IsRunning(); }))
        << "answering the question did not end the program: " << korvo.Errors();
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
