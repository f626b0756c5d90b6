// The video window on a counter movie (each picture shows its own number) in a real SDL window under
// the test display: exact seeks (a negative time shows picture 0, a repeated time seeks once), nothing
// plays before a mode is chosen, the window shows itself at the picture's shape and hides while the
// application is inactive or a dialog orders it out, its remembered frame, the loop player's queue of
// copies and its play past ten seconds on a simulated clock, and every entry point without a window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/dialogs/video_player.h"
#include "app/dialogs/video_window.h"
#include "app/dialogs/video_window_controller.h"
#include "platform/startup_flags.h"
#include "platform/settings_store.h"
#include "support/ffmpeg_sources.h"
#include "support/wait_until.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

class VideoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        savedActive = AppIsActive;
        AppIsActive = 1;
        movie = CounterMovie(12);
        ASSERT_FALSE(movie.empty()) << "ffmpeg made no movie";
    }
    void TearDown() override {
        VideoWindowClose();
        AppIsActive = savedActive;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Open() const { VideoWindowOpen(std::u16string(movie.begin(), movie.end()).c_str()); }
    static QDVideoWindowController& Window() { return *VideoWindowController(); }
    // Lets the window observe its players, as the main view's tick does, until done holds (10 s at most).
    static bool Observe(const std::function<bool()>& done) {
        return WaitUntil(10.0, [&] {
            VideoWindowIdle(Clock::now());
            return done();
        });
    }
    // The same on a clock reading of the test's choosing.
    static bool ObserveAt(Clock::time_point now, const std::function<bool()>& done) {
        return WaitUntil(10.0, [&] {
            VideoWindowIdle(now);
            return done();
        });
    }
    static int32_t ShownNumber() {
        const VideoPicture& picture = Window().shownPicture();
        return CounterOfPicture(picture.rgba, picture.width, picture.height);
    }

    std::string movie;
    uint8_t savedActive = 0;
};

TEST_F(VideoWindow, SeeksShowThePictureShowingAtTheTimeAndARepeatedTimeSeeksOnce) {
    Open();
    const struct {
        const char* what;
        float seconds;
        int32_t picture;  // 25 pictures a second, a key picture every 12
    } rows[] = {
        {"a time before the movie", -3.0f, 0},
        {"a time on a picture", 1.0f, 25},
        {"a time between two pictures", 2.03f, 50},
        {"a time past a key picture", 0.6f, 15},
        {"a time near the end", 11.99f, 299},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VideoWindowSeek(row.seconds);
        EXPECT_FALSE(Window().seekComplete()) << "a new seek counted as complete at once";
        ASSERT_TRUE(Observe([] { return Window().seekComplete(); })) << "the seek never completed";
        EXPECT_EQ(Window().seekTime(), std::max(0.0f, row.seconds)) << "the seek time was not clamped to 0";
        EXPECT_EQ(ShownNumber(), row.picture) << "the window shows the wrong picture";
        EXPECT_EQ(Window().playerView(), Window().player()) << "a seek did not show the regular player";
    }
    // The same time again: no seek is made, so the completed one stands.
    VideoWindowSeek(11.99f);
    EXPECT_TRUE(Window().seekComplete()) << "a second seek to the same time was carried out";
    EXPECT_EQ(Window().player()->rate(), 0.0f) << "a seek started the picture";
}

TEST_F(VideoWindow, PlayRightAfterOpeningPlaysNothing) {
    Open();
    ASSERT_TRUE(Observe([] { return Window().player()->status() == VideoPlayerStatus::ReadyToPlay; }));
    VideoWindowPlay();
    for (int tick = 0; tick < 20; ++tick) VideoWindowIdle(Clock::now());
    EXPECT_EQ(Window().playerView(), nullptr) << "a mode was chosen without a seek or a loop";
    EXPECT_EQ(Window().player()->rate(), 0.0f) << "the picture played before any seek";
    EXPECT_EQ(Window().startHostTime(), Clock::time_point{}) << "audio and picture were started";
}

TEST_F(VideoWindow, ShowsItselfAtThePicturesShapeAndHidesWhileInactiveOrOrderedOut) {
    Open();
    EXPECT_FALSE(Window().isVisible()) << "the window was shown before the picture's size was known";
    ASSERT_TRUE(Observe([] { return Window().isVisible(); })) << "the window never showed itself";
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Window().window(), &width, &height);
    EXPECT_NEAR(height, width * 16 / 160, 1) << "the window does not have the picture's shape (160 x 16)";

    AppIsActive = 0;
    VideoWindowIdle(Clock::now());
    EXPECT_FALSE(Window().isVisible()) << "the window stayed up while the application was inactive";
    AppIsActive = 1;
    VideoWindowIdle(Clock::now());
    EXPECT_TRUE(Window().isVisible()) << "the window did not come back with the application";

    VideoWindowHide();
    VideoWindowIdle(Clock::now());
    EXPECT_FALSE(Window().isVisible()) << "a dialog could not order the window out";
    VideoWindowShow();
    EXPECT_TRUE(Window().isVisible()) << "the window did not come back after the dialog";
}

TEST_F(VideoWindow, RemembersItsFrameBetweenOpenings) {
    Open();
    SDL_SetWindowSize(Window().window(), 320, 40);
    VideoWindowClose();
    EXPECT_NE(std::u16string(ReadSettingString(nullptr, u"QDVideoWindow", u"", kSettingCurrentUser)), u"")
        << "closing did not remember the frame under the window's autosave name";
    Open();
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(Window().window(), &width, &height);
    EXPECT_EQ(width, 320) << "a new window did not take the remembered frame";
    EXPECT_EQ(height, 40) << "a new window did not take the remembered frame";
}

TEST(VideoLoopQueue, CopiesLastAtLeastTenSecondsTogether) {
    const struct {
        float duration;
        int32_t copies;
    } rows[] = {{0.5f, 20}, {2.5f, 4}, {4.0f, 3}, {3.4f, 3}, {10.0f, 1}, {12.0f, 1}};
    for (const auto& row : rows) {
        EXPECT_EQ(LoopItemCount(row.duration), row.copies) << "a loop of " << row.duration << " s";
    }
}

TEST_F(VideoWindow, ALoopOfTwoAndAHalfSecondsHoldsFourCopiesAndPlaysPastTenSeconds) {
    Open();
    VideoWindowLoop(3.0f, 2.5f);
    QDVideoWindowController& window = Window();
    ASSERT_NE(window.loopPlayer(), nullptr);
    EXPECT_EQ(window.playerView(), window.loopPlayer()) << "the loop is not what the window shows";
    EXPECT_EQ(window.loopItems(), (std::deque<int32_t>{0, 1, 2, 3})) << "the loop does not hold four copies";
    ASSERT_TRUE(Observe([&] { return window.loopPrerollComplete(); })) << "the loop was never prerolled";
    EXPECT_EQ(ShownNumber(), 75) << "the prerolled loop does not show its range's start (3 s)";

    VideoWindowPlay();
    ASSERT_EQ(window.loopPlayer()->rate(), 1.0f) << "a prerolled loop did not start at once";
    const Clock::time_point start = window.startHostTime();
    // 2.6 s in: the first copy has finished and waits at the end of the queue.
    ASSERT_TRUE(ObserveAt(start + Seconds(2.6), [] { return ShownNumber() == 77; }))
        << "the second copy does not show 0.1 s into the range; shows " << ShownNumber();
    EXPECT_EQ(window.loopItems(), (std::deque<int32_t>{1, 2, 3, 0})) << "the finished copy was not queued again";
    // 10.6 s in, past the four copies' ten seconds: the loop goes on with the first copy again.
    ASSERT_TRUE(ObserveAt(start + Seconds(10.6), [] { return ShownNumber() == 90; }))
        << "the loop did not play on past ten seconds; shows " << ShownNumber();
    EXPECT_EQ(window.loopItems(), (std::deque<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(window.loopPlayer()->rate(), 1.0f) << "the loop ran dry";

    // Once the regular player is shown, finished copies are not queued again and the loop runs out.
    VideoWindowSetPlaybackMode(0);
    VideoWindowIdle(start + Seconds(21.0));
    EXPECT_TRUE(window.loopItems().empty());
    EXPECT_EQ(window.loopPlayer()->rate(), 0.0f) << "a loop that ran out of copies kept playing";
}

// Play asked for after the loop player finished opening but before the window observed it (a busy main
// thread): the observation must not replace the preroll that plays with one that only waits.
TEST_F(VideoWindow, ALoopReadyBeforeItsFirstObservationStillPlaysWhenAskedTo) {
    Open();
    VideoWindowLoop(3.0f, 2.5f);
    QDVideoWindowController& window = Window();
    ASSERT_NE(window.loopPlayer(), nullptr);
    ASSERT_TRUE(WaitUntil(10.0, [&] { return window.loopPlayer()->status() == VideoPlayerStatus::ReadyToPlay; }))
        << "the loop's movie never opened";
    VideoWindowPlay();
    EXPECT_TRUE(Observe([&] { return window.loopPlayer()->rate() == 1.0f; }))
        << "the loop never started: its observation prerolled it again without playing";
}

TEST(VideoWindowAbsent, EveryEntryPointIsHarmlessWithoutAWindow) {
    ASSERT_EQ(VideoWindowController(), nullptr);
    VideoWindowClose();
    VideoWindowSetTitle(u"Song");
    VideoWindowPlay();
    VideoWindowPause();
    VideoWindowSeek(2.0f);
    VideoWindowSetPlaybackMode(1);
    VideoWindowLoop(1.0f, 2.0f);
    VideoWindowHide();
    VideoWindowShow();
    VideoWindowIdle(Clock::now());
    EXPECT_EQ(VideoWindowController(), nullptr) << "an entry point other than opening made a video window";
}

}  // namespace
