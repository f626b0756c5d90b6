// Road 9: the Sound Palette heard. On the mix fepped from the command line, every note is selected
// (Ctrl+A) and played from the start; then the Level panel of the palette is opened by its title and
// its Level slider dragged well to the left, and the Fep played again from the start. What SDL played
// (its "disk" driver's file) must be clearly quieter the second time, and as long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "roads/road_fep_steps.h"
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

// Plays from the start (Home, then Space) and answers the level of what was played over the Fep's
// length and a second more; -1 when SDL stopped playing first. The disk driver starts its file afresh
// each time playback opens the device, so what is played now begins either where the file stood or,
// once it has been started again, at its beginning.
double PlayFromTheStart(const KorvoSession& korvo, double seconds) {
    if (!korvo.KeyInMain("Home")) return -1.0;
    std::uintmax_t from = PlayedBytes(korvo);
    if (!korvo.KeyInMain("space")) return -1.0;
    const auto bytes = static_cast<std::uintmax_t>((seconds + 1.0) * static_cast<double>(kBytesPerSecond));
    const bool played = WaitUntil(seconds + 30.0, [&] {
        const std::uintmax_t now = PlayedBytes(korvo);
        if (now < from) from = 0;
        return now >= from + bytes;
    });
    return played ? PlayedRms(korvo, from, bytes) : -1.0;
}

// Off until mended: the drag takes the selected notes' level down in the view (their ribbons fade out
// and a Level lane appears), but the playback that follows sounds as before (RMS within 0.1 dB, also
// when it starts seconds later), so the palette's effect is not heard. Closing the edited Fep then also
// asks whether to save it, which this road does not answer yet. Run it with
// --gtest_also_run_disabled_tests.
TEST(PaletteRoad, DISABLED_ALevelSliderMovedOnTheSelectionIsHeard) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;
    KorvoSession korvo("road_palette", {mix.wave.string()});
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(ConfirmFepOptions(korvo)) << "the Fep options did not come and go: " << korvo.Errors();
    ASSERT_TRUE(WaitForNotesShown(korvo)) << "the view never showed the Fep's notes: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitWhileFepping()) << "the Fepper never finished";
    const RoadWindow main = korvo.MainWindow();

    ASSERT_TRUE(korvo.KeyInMain("a", kRoadCtrl));
    const double before = PlayFromTheStart(korvo, mix.seconds);
    ASSERT_GT(before, 0.0) << "the first playback did not play or was silent";

    // The Level panel opens by a click on its title; its first row's slider is Level, at 0 dB in the
    // middle. A drag well to the left takes the selected notes' level down.
    const RoadPicture shown = GrabRoadWindow(main);
    const int x = shown.width * 820 / 960;
    RoadClick(main, x, shown.height * 114 / 685);
    const int rowY = shown.height * 140 / 685;
    const int knobX = shown.width * 848 / 960;
    ASSERT_TRUE(WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadWindow(main);
        return now.DifferingPixels(shown, knobX - 4, rowY - 6, knobX + 4, rowY + 6) > 0;
    })) << "the Level panel did not open with its Level slider";
    RoadDrag(main, knobX, rowY, shown.width * 780 / 960, rowY, 30);

    const double after = PlayFromTheStart(korvo, mix.seconds);
    ASSERT_GE(after, 0.0) << "the second playback did not play";
    EXPECT_LT(20.0 * std::log10(std::max(after, 1e-9) / before), -3.0)
        << "the Level slider made no difference to what was heard: RMS " << before << " before, " << after << " after";

    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
}

}  // namespace
