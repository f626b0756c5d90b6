// The opening events of exported MIDI note tracks, over the fixture instrument list: the track name, the
// five controllers, the program found from the name, and the key signature of layer tracks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "general_midi_fixture.h"
#include "notation/midi_track_header.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the byte sequence by hand, with a delta time of zero before every event. The name's
// length is written as a single byte, which holds only for names of up to 127 characters.
Bytes Expected(const std::string& name, uint8_t channel, uint8_t program, bool keySignature) {
    // The low four bits of a status byte hold the channel: channel 4 gives 0xB4 here and 0xC4 for
    // the program change.
    const uint8_t c = static_cast<uint8_t>(0xB0 | channel);
    Bytes b = {0x00, 0xFF, 0x03, static_cast<uint8_t>(name.size())};
    for (char ch : name) b.push_back(static_cast<uint8_t>(ch));
    // Pan is centred, both bank select bytes are zero, and volume and expression are at their
    // maximum.
    const Bytes rest = {0x00, c, 0x0A, 0x40, 0x00, c, 0x00, 0x00, 0x00, c, 0x20, 0x00,
                        0x00, c, 0x07, 0x7F, 0x00, c, 0x0B, 0x7F, 0x00, static_cast<uint8_t>(0xC0 | channel),
                        program};
    for (uint8_t x : rest) b.push_back(x);
    if (keySignature) {
        // No sharps or flats, and major.
        for (uint8_t x : {0x00, 0xFF, 0x59, 0x02, 0x00, 0x00}) b.push_back(x);
    }
    return b;
}

}  // namespace

TEST(MidiTrackHeader, NamesProgramsAndControllersOpenEachTrack) {
    UseFixtureList();
    const struct {
        const char* what;
        uint8_t channel;
        const char16_t* layer;
        bool drums;
        // Programs count from 0. The bass case shows that the track takes the list's spelling,
        // "Bass guitar", and not the layer's; a name that is not found keeps its own spelling and
        // gets program 0. The drum track drops the layer's name and has no key signature.
        Bytes bytes;
    } cases[] = {
        {"a layer named bass", 0, u"bass", false, Expected("Bass guitar", 0, 33, true)},
        {"a trumpet layer", 4, u"Trumpets", false, Expected("Trumpets", 4, 56, true)},
        {"a layer that is not found", 10, nullptr, false, Expected("Unknown", 10, 0, true)},
        {"a name the list lacks", 15, u"Theremin", false, Expected("Theremin", 15, 0, true)},
        {"a percussion entry on a layer track", 2, u"Kick Kit", false, Expected("Kick Kit", 2, 0, true)},
        {"the drum track", 9, u"Kick Kit", true, Expected("Percussion", 9, 0, false)},
    };
    const std::string path = FreshTestFolder("track_header") + "/track.bin";
    for (const auto& c : cases) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(WriteMidiTrackHeaderEvents(file, c.channel, c.layer, c.drums));
        std::fclose(file);
        EXPECT_EQ(FileBytes(path), c.bytes) << c.what << ": the track opens with the wrong events";
    }
    // The environment belongs to the whole process, so the variable is cleared for the tests that
    // run afterwards.
    unsetenv("KORVO_RESOURCES");
}
