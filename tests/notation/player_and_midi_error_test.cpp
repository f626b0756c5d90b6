// The playback base classes and the MIDI error: a new MIDI player is idle and keeps its target through
// its base; a MIDI error carries its code and message through a throw.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "notation/midi_error.h"
#include "notation/player.h"

TEST(PlayerClasses, ANewMidiPlayerIsIdleAndKeepsItsTarget) {
    int target = 0;
    std::unique_ptr<Player> player = std::make_unique<MidiPlayer>(&target);
    const auto* midi = dynamic_cast<const MidiPlayer*>(player.get());
    ASSERT_NE(midi, nullptr);
    EXPECT_TRUE(midi->IsIdle()) << "a player that plays nothing must be idle";
    EXPECT_EQ(midi->Target(), &target) << "the player lost its target";
}

TEST(PlayerClasses, AMidiErrorCarriesItsCodeAndMessageThroughAThrow) {
    try {
        throw MidiError(-3, "port not open");
    } catch (const MidiError& error) {
        EXPECT_EQ(error.Code(), -3) << "the error's code was lost";
        EXPECT_EQ(error.Message(), "port not open") << "the error's message was lost";
        EXPECT_STREQ(error.what(), "port not open");
    }
    const MidiError empty;
    EXPECT_EQ(empty.Code(), 0);
    EXPECT_TRUE(empty.Message().empty()) << "a default error must have no message";
}
