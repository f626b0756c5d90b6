// The system beep: the programs' beep (AlertToneBeep, installed by the root the test main starts)
// starts the alert tone on a device of its own and returns while the tone still sounds, the main-thread
// queue closes the device once played, and with no audio device it falls back to the terminal bell
// without failing; with a hook of its own the test hears every beep instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/alert_tone.h"
#include "platform/main_queue.h"
#include "platform/status_hooks.h"
#include "support/scoped_hook.h"
#include "support/wait_until.h"

namespace {

// Points SDL at an audio driver for the test's length and puts the previous choice back.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (hadOld_) {
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

// Drains the main-thread queue until the tone's device is closed or seconds pass.
bool DrainUntilToneClosed(double seconds) {
    return WaitUntil(seconds, [] {
        DrainMainQueue();
        return !AlertToneSounding();
    });
}

int32_t beepsHeard = 0;
int32_t lastDuration = 0;

}  // namespace

TEST(SystemBeep, ReturnsWhileTheToneStillSoundsAndClosesItsDeviceOncePlayed) {
    ScopedAudioDriver driver("dummy");
    SysBeep(1);
    EXPECT_TRUE(AlertToneSounding()) << "the beep waited for its tone to end instead of returning at once";
    SysBeep(1);
    EXPECT_TRUE(AlertToneSounding()) << "a second beep while the first sounds lost the tone";
    EXPECT_TRUE(DrainUntilToneClosed(5.0)) << "the tone's audio device was never closed after playing";
    EXPECT_EQ(MainQueueLength(), 0u) << "work was left on the main queue after the tone's device closed";
}

TEST(SystemBeep, WithoutAnAudioDeviceFallsBackWithoutFailing) {
    ScopedAudioDriver driver("no-such-audio-driver");
    SysBeep(1);
    EXPECT_FALSE(AlertToneSounding()) << "a tone device was reported open although no driver exists";
    EXPECT_EQ(MainQueueLength(), 0u) << "a beep without a device left work on the main queue";
}

TEST(SystemBeep, AnInstalledHookHearsEachBeepInsteadOfTheTone) {
    beepsHeard = 0;
    ScopedHook<SystemBeepHook> hook{SetSystemBeepHook, [](int32_t duration) {
                                        ++beepsHeard;
                                        lastDuration = duration;
                                    }};
    SysBeep(3);
    SysBeep(1);
    EXPECT_EQ(beepsHeard, 2) << "the beep hook did not hear every beep";
    EXPECT_EQ(lastDuration, 1) << "the beep hook was not given the beep's duration";
    EXPECT_FALSE(AlertToneSounding()) << "a tone sounded although a hook took the beep";
}
