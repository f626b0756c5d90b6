// fb_swprintf and its siblings: conversions, length markers, ignored widths on text, "%%", the 511-unit
// limit and small capacities (with sentinel units past the capacity), unsupported conversion letters,
// and WidenFormatSpecs. Runs on the main task, so unsupported conversions reach the message record.
#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <thread>

#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "support/shown_messages.h"

namespace {

// Not zero, so a terminator written one unit too far also shows up as a changed guard unit.
constexpr char16_t kSentinel = 0xBEEF;
constexpr const char16_t* kUnsupportedMessage = u"Unsupported Format passed in to fb_swprintf";

// Makes text that a failed comparison can print. It loses information, since each unit from 0x80
// up becomes '?', so rows with non-ASCII text need a comparison of the units as well.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) {
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

// A destination of the given capacity followed by sentinel units that no call may touch.
struct GuardedBuffer {
    static constexpr size_t kGuardUnits = 16;
    // Usable part and guard share one allocation, so an overrun of up to 16 units lands in memory
    // the string owns and can be detected. Nothing may resize the string after construction.
    std::u16string storage;
    size_t capacity;

    explicit GuardedBuffer(size_t capacityUnits)
        : storage(capacityUnits + kGuardUnits, kSentinel), capacity(capacityUnits) {}

    char16_t* data() { return storage.data(); }
    // Stops at the first zero unit. If formatting left no terminator, the text runs on through the
    // sentinels to the string's own end, so its size is then at least the capacity.
    std::u16string Text() const { return std::u16string(storage.c_str()); }
    bool GuardIntact() const {
        for (size_t index = capacity; index < storage.size(); ++index) {
            if (storage[index] != kSentinel) return false;
        }
        return true;
    }
};

// Each row carries a callable instead of a format and its values, because the variadic arguments
// differ in number and type from row to row.
struct FormatRow {
    const char* name;
    std::function<void(char16_t*, size_t)> format;
    std::u16string expected;
};

// fb_vswprintf takes a started argument list, which can only be made inside a variadic function.
// va_start and va_end must be paired in this same function.
int CallThroughArgumentList(char16_t* destination, size_t capacity, const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = fb_vswprintf(destination, capacity, format, arguments);
    va_end(arguments);
    return result;
}

}  // namespace

TEST(FbSwprintfConversions, FormatEachRowAsExpected) {
    // Rows with a second conversion check how far the arguments advanced: if %llX took just 32
    // bits of 0x100000000 it would print 0 instead of 100000000. In "%5%x" the directive ends at
    // the second percent sign, which gives "%", and the x is plain text. In "%*d|%d" the star
    // takes no value, so 4 goes to the first d and 5 to the second.
    const FormatRow rows[] = {
        {"percent after a number", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%d%% R", 42); }, u"42% R"},
        {"precision on f", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%.2f", 3.14159); }, u"3.14"},
        {"negative d", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%d", -12); }, u"-12"},
        {"i with flags and width", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%+05i", 42); }, u"+0042"},
        {"o", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%o", 8); }, u"10"},
        {"u of the largest 32-bit value",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%u", 4294967295u); }, u"4294967295"},
        {"X", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%X", 255u); }, u"FF"},
        {"ld sign-extends", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%ld|%lld", -1, -2); }, u"-1|-2"},
        {"64-bit hex with two markers",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%016llx", 0x0123456789ABCDEFull); },
         u"0123456789abcdef"},
        {"64-bit argument then the next one",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%llX %d", 0x100000000ull, 7); }, u"100000000 7"},
        {"one marker keeps u at 32 bits",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%lx %d", 0xFFFFFFFFu, 5); }, u"ffffffff 5"},
        {"e", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%e", 12345.678); }, u"1.234568e+04"},
        {"G", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%G", 0.0001); }, u"0.0001"},
        {"F", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%F", 1.5); }, u"1.500000"},
        {"L on a double", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%Lf", 2.5); }, u"2.500000"},
        {"p", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%p", reinterpret_cast<void*>(0x1234)); },
         u"0x1234"},
        {"width ignored on s", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"[%5s]", u"ab"); }, u"[ab]"},
        {"precision ignored on s",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"[%-8.1s]", u"abc"); }, u"[abc]"},
        {"ls is s", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%ls!", u"Fep"); }, u"Fep!"},
        {"s copies non-ASCII units unchanged",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%s", u"\u00e9\u30c6\U0001F3B5"); },
         u"\u00e9\u30c6\U0001F3B5"},
        {"width ignored on c", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"[%5c]", u'Q'); }, u"[Q]"},
        {"c of a non-ASCII unit", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%c", u'\u00e9'); }, u"\u00e9"},
        {"lc is c", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%lc%d", u'x', 3); }, u"x3"},
        {"double percent", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"100%%"); }, u"100%"},
        {"percent inside a directive",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%5%x", 1); }, u"%x"},
        {"empty format", [](char16_t* d, size_t c) { fb_swprintf(d, c, u""); }, u""},
        {"lone percent at the end", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"50%"); }, u"50%"},
        {"unfinished directive at the end",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"x%-5"); }, u"x%-5"},
        {"star width takes no extra argument",
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%*d|%d", 4, 5); }, u"4|5"},
        {"snwprintf", [](char16_t* d, size_t c) { fb_snwprintf(d, c, u"%s=%d", u"n", 9); }, u"n=9"},
        {"vswprintf", [](char16_t* d, size_t c) { CallThroughArgumentList(d, c, u"%s=%u", u"k", 8u); }, u"k=8"},
    };
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        GuardedBuffer buffer(512);
        row.format(buffer.data(), buffer.capacity);
        // Compared twice: the narrow text gives a readable failure, and the units after it catch
        // differences between non-ASCII characters that Narrow turns into the same '?'.
        EXPECT_EQ(Narrow(buffer.Text()), Narrow(row.expected)) << "formatted text differs";
        EXPECT_TRUE(buffer.Text() == row.expected) << "formatted units differ";
        EXPECT_TRUE(buffer.GuardIntact()) << "formatting wrote past the buffer";
    }
}

TEST(FbSwprintfLimit, OutputStopsAt511UnitsWithTerminator) {
    // Both texts are longer than the 511-unit limit but shorter than the 1024-unit buffer used
    // below, so a cut must come from the limit and not from the capacity.
    const std::u16string literal(700, u'a');
    const std::u16string longText(600, u'b');
    struct LimitRow {
        const char* name;
        std::function<void(char16_t*, size_t)> format;
        std::u16string expectedPrefix;
    };
    // The first two callables hold references to the strings above, which outlive the rows. The
    // %-600d row puts the digit first and pads with spaces, so the kept part has to begin with "7
    // ".
    const LimitRow rows[] = {
        {"literal text", [&](char16_t* d, size_t c) { fb_swprintf(d, c, literal.c_str()); }, u"a"},
        {"string argument", [&](char16_t* d, size_t c) { fb_swprintf(d, c, u"%s", longText.c_str()); }, u"b"},
        {"wide numeric field", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%-600d", 7); }, u"7 "},
    };
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        GuardedBuffer buffer(1024);
        row.format(buffer.data(), buffer.capacity);
        // The limit includes the terminator: 510 units of text at indices 0 to 509, then the zero
        // at index 510. Index 511 must still hold its sentinel.
        EXPECT_EQ(buffer.storage[510], 0) << "a capacity of 1024 did not end the text at 510 units";
        EXPECT_EQ(buffer.Text().size(), 510u) << "the text is not cut to 510 units";
        EXPECT_EQ(buffer.Text().compare(0, row.expectedPrefix.size(), row.expectedPrefix), 0)
            << "the kept text is not the start of the output";
        EXPECT_EQ(buffer.storage[511], kSentinel) << "formatting wrote past the 511-unit limit";
    }
}

TEST(FbSwprintfLimit, SmallCapacityKeepsTheTerminatorInside) {
    struct CapacityRow {
        const char* name;
        size_t capacity;
        std::function<void(char16_t*, size_t)> format;
        std::u16string fullText;
    };
    // Each full text is too long for its capacity: 123456789 has nine digits, and a capacity of 8
    // leaves room for seven units and the terminator. With capacity 1 there is room for the
    // terminator alone, so the text must come out empty.
    const CapacityRow rows[] = {
        {"number into 8", 8, [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%d", 123456789); }, u"123456789"},
        {"literal into 8", 8, [](char16_t* d, size_t c) { fb_swprintf(d, c, u"abcdefghij"); }, u"abcdefghij"},
        {"string into 4", 4, [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%s", u"xyzzy"); }, u"xyzzy"},
        {"number after text into 6", 6,
         [](char16_t* d, size_t c) { fb_swprintf(d, c, u"ab%d", 98765); }, u"ab98765"},
        {"capacity 1", 1, [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%d", 5); }, u"5"},
    };
    for (const CapacityRow& row : rows) {
        SCOPED_TRACE(row.name);
        GuardedBuffer buffer(row.capacity);
        row.format(buffer.data(), buffer.capacity);
        const std::u16string text = buffer.Text();
        EXPECT_TRUE(buffer.GuardIntact()) << "formatting wrote past the given capacity";
        // Text without a terminator runs on into the sentinels and is then at least as long as the
        // capacity. The prefix comparison below would mean nothing in that case, so the test stops
        // here.
        ASSERT_LT(text.size(), row.capacity) << "the text has no terminator within the capacity";
        // Accepts a start of any length, an empty one included, so a number may be cut at a
        // different place than plain text.
        EXPECT_EQ(row.fullText.compare(0, text.size(), text), 0) << "the kept text is not the start of the output";
    }
    // Literal and string text is copied unit by unit, so it is cut exactly at capacity - 1.
    GuardedBuffer literal(8);
    fb_swprintf(literal.data(), literal.capacity, u"abcdefghij");
    EXPECT_EQ(Narrow(literal.Text()), "abcdefg") << "literal text was not cut at 7 units";
}

TEST(FbSwprintfLimit, ZeroCapacityWritesNothing) {
    // With capacity 0 the whole storage is guard, so even a lone terminator at index 0 would be
    // noticed.
    GuardedBuffer buffer(0);
    fb_swprintf(buffer.data(), 0, u"abc%d", 1);
    EXPECT_TRUE(buffer.GuardIntact()) << "a zero-capacity destination was written to";
}

TEST(FbSwprintfUnsupported, ShowsMessageOnceAndConsumesOneArgument) {
    struct UnsupportedRow {
        const char* name;
        std::function<void(char16_t*, size_t)> format;
        std::u16string expected;
    };
    // The directive stays in the output as written, flags included, and the value after it shows
    // that exactly one argument was skipped: "%S|%d" with "x" and 17 must give "%S|17". If nothing
    // were skipped, %d would be given the "x". The %n row passes a null pointer, so storing a
    // count through it would crash the test.
    const UnsupportedRow rows[] = {
        {"S", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%S|%d", u"x", 17); }, u"%S|17"},
        {"C", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%C|%d", 65, 18); }, u"%C|18"},
        {"n", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"a%nb|%d", static_cast<int*>(nullptr), 19); },
         u"a%nb|19"},
        {"h before d", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%hd|%d", 3, 20); }, u"%hd|20"},
        {"z with flags", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%-4zu|%d", size_t{4}, 21); },
         u"%-4zu|21"},
        {"j", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%j|%s", 1L, u"s"); }, u"%j|s"},
        {"b", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"%b|%x", 1, 255u); }, u"%b|ff"},
        {"last thing in the format", [](char16_t* d, size_t c) { fb_swprintf(d, c, u"tail%S", u"x"); },
         u"tail%S"},
    };
    for (const UnsupportedRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The count adds up over calls, so it has to start from zero for each row.
        ClearShownMessages();
        GuardedBuffer buffer(128);
        row.format(buffer.data(), buffer.capacity);
        EXPECT_EQ(Narrow(buffer.Text()), Narrow(row.expected))
            << "the unsupported directive was not kept or the next argument was misread";
        EXPECT_EQ(ShownMessageCount(), 1u) << "the unsupported conversion was not reported exactly once";
        EXPECT_TRUE(LastShownMessage() == kUnsupportedMessage) << "the message text is not the expected one";
    }
    // Leaves no messages behind for tests that run later in the same process.
    ClearShownMessages();
}

TEST(FbSwprintfUnsupported, ShowsTheMessageForEachOccurrence) {
    ClearShownMessages();
    char16_t buffer[64];
    // Both text arguments must be passed over for %d to reach the 5, and the message is repeated
    // for the second %S even though it is the same letter.
    fb_swprintf(buffer, 64, u"%S %S %d", u"a", u"b", 5);
    EXPECT_EQ(Narrow(buffer), "%S %S 5") << "two unsupported conversions misread the arguments";
    EXPECT_EQ(ShownMessageCount(), 2u) << "each unsupported conversion should show the message once";
    ClearShownMessages();
}

TEST(FbSwprintfUnsupported, OffTheMainTaskFormatsWithoutAMessage) {
    ClearShownMessages();
    char16_t buffer[64] = {};
    // The buffer is captured by reference, so the thread must be joined before the text is read.
    // The join also makes the worker's writes visible here.
    std::thread worker([&buffer] { fb_swprintf(buffer, 64, u"%S|%d", u"a", 6); });
    worker.join();
    EXPECT_EQ(Narrow(buffer), "%S|6") << "formatting on a worker thread gave a different text";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a message was shown from a worker thread";
}

// Each widened conversion makes the text one unit longer, and the change happens in place, so the
// capacity decides how many conversions can still be changed.
TEST(WidenFormatSpecs, InsertsLBeforeTextConversions) {
    struct WidenRow {
        const char* name;
        std::u16string format;
        size_t capacity;
        std::u16string expected;
    };
    // "%s%s" has four units and capacity 6 allows five, so the first conversion grows and the
    // second stays as it is. "%c%c" with capacity 7 grows to exactly six units. "%5s" is left
    // alone because its letter does not directly follow the percent sign, and in "%%s" the pair is
    // passed over as an escape.
    const WidenRow rows[] = {
        {"s and c", u"%s and %c", 64, u"%ls and %lc"},
        {"numbers untouched", u"%d %5s %s", 64, u"%d %5s %ls"},
        {"escaped percent", u"100%%s %s", 64, u"100%%s %ls"},
        {"stops at capacity - 1", u"%s%s", 6, u"%ls%s"},
        {"no room at all", u"%s", 3, u"%s"},
        {"fills up to capacity - 1", u"%c%c", 7, u"%lc%lc"},
    };
    for (const WidenRow& row : rows) {
        SCOPED_TRACE(row.name);
        GuardedBuffer buffer(row.capacity);
        // The format is copied into the guarded buffer first because WidenFormatSpecs edits its
        // argument, with the capacity as the bound for growth.
        WideCopy(buffer.data(), buffer.capacity, row.format.c_str());
        WidenFormatSpecs(buffer.data(), buffer.capacity);
        EXPECT_EQ(Narrow(buffer.Text()), Narrow(row.expected)) << "the widened format differs";
        EXPECT_TRUE(buffer.GuardIntact()) << "widening wrote past the capacity";
    }
}
