// The header chunk and tempo track of an exported MIDI file, for fixture tracks of several metres and bar
// lengths: the bytes of the time signature and tempo events, and the same file read by python3's mido,
// whose tempo map must put every bar line where the Fep has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/track_fixture.h"
#include "notation/midi_tempo_track.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Finds the needle as one unbroken run of bytes at any offset. An empty needle is found in any
// haystack that has bytes, so callers must not pass an empty expectation and take true for a
// match.
bool Contains(const Bytes& haystack, const Bytes& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// mido's reading of a file: one line per tempo event ("tempo <tick> <seconds at it> <microseconds>"),
// "metre <n> <d>" per time signature, "division <ticks>", "notice <text>".
const char kTempoDumpScript[] =
    "import mido,sys\n"
    "f=mido.MidiFile(sys.argv[1])\n"
    "print('division',f.ticks_per_beat)\n"
    "tick=0;sec=0.0;tempo=500000\n"
    "for m in f.tracks[0]:\n"
    "  sec+=mido.tick2second(m.time,f.ticks_per_beat,tempo);tick+=m.time\n"
    "  if m.type=='set_tempo':\n"
    "    print('tempo',tick,repr(sec),m.tempo);tempo=m.tempo\n"
    "  elif m.type=='time_signature':\n"
    "    print('metre',m.numerator,m.denominator)\n"
    "  elif m.type=='copyright':\n"
    "    print('notice',m.text)\n";

class MidiTempoTrack : public TrackTableFixture {
protected:
    // Adds a track that starts at 0 s and whose bar i ends at lines[i], so {1.5, 3.5} makes bars
    // of 1.5 s and 2 s. A failed AddTrack is recorded here and the negative index returned, since
    // ASSERT macros cannot be used in a function that returns a value; the caller has to stop on
    // it.
    int32_t TrackWithBars(uint16_t numerator, uint16_t denominator, const std::vector<float>& lines) {
        const int32_t track = AddTrack(FixtureTrack{}, true);
        EXPECT_GE(track, 0);
        if (track < 0) return track;
        DLTracks[track].timeSigNumerator = numerator;
        DLTracks[track].timeSigDenominator = denominator;
        DLTracks[track].startTime = 0.0f;
        for (uint32_t i = 0; i < lines.size(); ++i) EXPECT_EQ(DLSetBarLine(i, track, lines[i]), 1u);
        DLTracks[track].barCount = static_cast<uint32_t>(lines.size());
        return track;
    }
};

}  // namespace

TEST_F(MidiTempoTrack, EveryBarKeepsItsLengthAndTheMetreIsWrittenUnless44) {
    // Without mido the byte checks still run, and only the comparison with its tempo map is left
    // out.
    const bool haveMido = std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") == 0;
    const std::string folder = FreshTestFolder("tempo_track");
    {
        std::FILE* script = std::fopen((folder + "/dump.py").c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs(kTempoDumpScript, script);
        std::fclose(script);
    }
    const struct {
        const char* what;
        uint16_t numerator, denominator;
        std::vector<float> lines;
        // After FF 58 04 come the numerator, the power of two of the denominator, the clocks per
        // click and the 32nds in a quarter note. For 6/8 that is 6, 3, 0x24 (36 clocks) and 8.
        Bytes metre;  // empty: no time signature event
        // One entry per bar, in microseconds per quarter note, even when the tempo stays the same.
        // The second 3/4 bar lasts 2 s over three quarters, which gives 666667.
        std::vector<uint32_t> tempos;
        // Quarter notes in a bar times 256: 7/8 has 3.5 quarters, so 896 ticks.
        uint32_t ticksPerBar;
    } cases[] = {
        {"4/4, 2 s bars", 4, 4, {2.0f, 4.0f}, {}, {500000, 500000}, 1024},
        {"6/8, 1.5 s bars", 6, 8, {1.5f, 3.0f}, {0xFF, 0x58, 0x04, 0x06, 0x03, 0x24, 0x08}, {500000, 500000}, 768},
        {"3/4 with a slower second bar", 3, 4, {1.5f, 3.5f}, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08},
         {500000, 666667}, 768},
        {"2/2", 2, 2, {2.0f}, {0xFF, 0x58, 0x04, 0x02, 0x01, 0x30, 0x08}, {500000}, 1024},
        {"7/8", 7, 8, {1.75f, 3.5f}, {0xFF, 0x58, 0x04, 0x07, 0x03, 0x18, 0x08}, {500000, 500000}, 896},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t track = TrackWithBars(c.numerator, c.denominator, c.lines);
        ASSERT_GE(track, 0);
        const std::string path = folder + "/tempo.mid";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(WriteMidiFileHeader(file, 1));
        EXPECT_TRUE(WriteMidiTempoTrack(file, track, 0, static_cast<uint32_t>(c.lines.size())));
        std::fclose(file);
        const Bytes bytes = FileBytes(path);
        // The 14 bytes of the header chunk and the 8 that open the track chunk must be there
        // before the fixed offsets below are read.
        ASSERT_GE(bytes.size(), 22u);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14),
                  (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0x00}))
            << "the header is not format 1 with 256 ticks a quarter note";
        // Chunk lengths are stored with the most significant byte first; this one follows the
        // track chunk's four-letter tag at offset 14.
        const uint32_t length = (bytes[18] << 24) | (bytes[19] << 16) | (bytes[20] << 8) | bytes[21];
        // The stored length leaves out the chunk's own 8 bytes, and as this is the only track,
        // everything after offset 22 belongs to it.
        EXPECT_EQ(length, bytes.size() - 22) << "the tempo track's length does not match its bytes";
        EXPECT_EQ(Contains(bytes, {0xFF, 0x58}), !c.metre.empty()) << "a time signature event was wrong";
        // Guarded because an empty sequence would count as found.
        if (!c.metre.empty()) {
            EXPECT_TRUE(Contains(bytes, c.metre)) << "the time signature bytes are wrong";
        }
        // A delta time of zero followed by the end-of-track event.
        EXPECT_TRUE(Contains(bytes, {0x00, 0xFF, 0x2F, 0x00})) << "the track has no end";

        if (!haveMido) continue;
        // The single quotes keep a path with spaces in one argument.
        FILE* pipe = popen(("/usr/bin/python3 '" + folder + "/dump.py' '" + path + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        // The output has been read to its end by now, so the script is not cut off while printing,
        // and pclose waits for it and returns its exit status.
        ASSERT_EQ(pclose(pipe), 0) << "mido could not read the file:\n" << out;
        std::istringstream lines(out);
        std::string word;
        size_t bar = 0;
        bool sawMetre = false;
        // The first word of each line decides how the rest is read, so every branch has to consume
        // exactly the fields the script prints for that word.
        while (lines >> word) {
            if (word == "division") {
                uint32_t division = 0;
                lines >> division;
                EXPECT_EQ(division, 256u);
            } else if (word == "metre") {
                uint32_t n = 0, d = 0;
                lines >> n >> d;
                EXPECT_EQ(n, c.numerator);
                EXPECT_EQ(d, c.denominator);
                sawMetre = true;
            } else if (word == "tempo") {
                uint32_t tick = 0, micros = 0;
                double seconds = 0.0;
                lines >> tick >> seconds >> micros;
                // Has to stop the test, because bar indexes c.tempos below.
                ASSERT_LT(bar, c.tempos.size()) << "more tempo events than bars";
                EXPECT_EQ(tick, bar * c.ticksPerBar) << "bar " << bar << "'s tempo is not at its bar line";
                // The script adds up the seconds with the tempo in force before each event. In the
                // 3/4 case bar 1 comes after 768 ticks, three quarters at 0.5 s, so at 1.5 s. The
                // tolerance leaves room for tempos rounded to whole microseconds.
                EXPECT_NEAR(seconds, DLBarStart(static_cast<uint32_t>(bar), track), 1e-4)
                    << "mido's tempo map puts bar " << bar << " elsewhere than the Fep";
                EXPECT_EQ(micros, c.tempos[bar]) << "bar " << bar << " has the wrong tempo";
                ++bar;
            } else {
                // Taking the whole line keeps words of the text from being read as keywords.
                std::getline(lines, word);  // the notice's text
            }
        }
        // The check inside the loop catches surplus tempo events; this one catches missing ones.
        EXPECT_EQ(bar, c.tempos.size()) << "not every bar has its tempo";
        EXPECT_EQ(sawMetre, !c.metre.empty());
    }
}
