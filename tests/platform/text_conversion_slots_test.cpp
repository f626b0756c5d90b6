// Text conversion: each thread's two result slots hold its own results, however many threads convert
// at once; UTF-8 and Windows Latin-1 are read correctly, and the single-buffer variants behave.
// The converting threads are platform tasks (platform/task.h) released together by one flag.
#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>

#include "platform/system_string.h"
#include "platform/task.h"
#include "platform/text_conversion.h"

namespace {

// A null result becomes a visible marker, because building a std::u16string from a null pointer is
// undefined. The return is a copy, so the checks below may reuse slot 0 from one line to the next.
std::u16string Wide(const char16_t* text) { return text == nullptr ? u"<null>" : std::u16string(text); }

// In TextToUnicode the second argument picks the encoding, 0 for UTF-8 and 1 for Windows Latin-1,
// and the third picks the slot. UnicodeToText takes only the slot, since its output is UTF-8.
TEST(TextConversion, ReadsUtf8AndWindowsLatin1) {
    // One two-byte and one three-byte sequence: C3 A9 carries the bits of U+00E9, and E6 BC A2
    // gives 6000 + F00 + 22 = U+6F22.
    EXPECT_EQ(Wide(TextToUnicode("caf\xC3\xA9 \xE6\xBC\xA2", 0, 0)), u"caf\u00E9 \u6F22")
        << "UTF-8 text was read wrongly";
    // Bytes 80, 93 and 94 tell Windows Latin-1 from ISO 8859-1, which has control codes there
    // instead of the euro sign and the curly quotes.
    EXPECT_EQ(Wide(TextToUnicode("caf\xE9 \x80 \x93x\x94", 1, 0)), u"caf\u00E9 \u20AC \u201Cx\u201D")
        << "Windows Latin-1 text was read wrongly";
    // FF can't occur anywhere in UTF-8. The one bad byte must give exactly one U+FFFD, and the
    // text after it must still be read.
    EXPECT_EQ(Wide(TextToUnicode("bad \xFF byte", 0, 0)), u"bad \uFFFD byte")
        << "a byte that is not UTF-8 should become the replacement character";
    EXPECT_EQ(Wide(TextToUnicode(nullptr, 0, 1)), u"") << "a null text should give an empty string";
    EXPECT_STREQ(UnicodeToText(u"caf\u00E9 \u6F22", 0), "caf\xC3\xA9 \xE6\xBC\xA2") << "UTF-16 to UTF-8 failed";
    const char16_t loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    // EF BF BD is U+FFFD in UTF-8. The literal is split before "b" because b is a hex digit and
    // would otherwise be read as part of the \xBD escape.
    EXPECT_STREQ(UnicodeToText(loneSurrogate, 1), "a\xEF\xBF\xBD" "b")
        << "a lone surrogate should become the replacement character";
    EXPECT_STREQ(UnicodeToText(nullptr, 0), "") << "a null text should give an empty string";
    EXPECT_EQ(GetSystemTextEncoding(), kTextEncodingUTF8) << "the system text encoding should be UTF-8";
}

// All four pointers are taken before the first one is read. Both directions use slot numbers 0 and
// 1, so this also shows that a wide and a narrow result with the same number do not share storage.
TEST(TextConversion, TwoSlotsOfOneThreadStayValid) {
    char16_t* first = TextToUnicode("first", 0, 0);
    char16_t* second = TextToUnicode("second", 0, 1);
    char* third = UnicodeToText(u"third", 0);
    char* fourth = UnicodeToText(u"fourth", 1);
    EXPECT_EQ(Wide(first), u"first") << "converting into slot 1 spoiled slot 0";
    EXPECT_EQ(Wide(second), u"second") << "slot 1 holds the wrong text";
    EXPECT_STREQ(third, "third") << "the other direction spoiled slot 0";
    EXPECT_STREQ(fourth, "fourth") << "the other direction spoiled slot 1";
}

// One converting thread's work and findings.
struct ConverterTask {
    // Goes into the converted text, so that no two threads ever expect the same result.
    int index = 0;
    // Borrowed from the test, which owns the one flag shared by every task.
    std::atomic<bool>* go = nullptr;
    // Shared by all the tasks, each of which signals it once when its rounds are over.
    SemaphoreId done = nullptr;
    // Needs no lock: only the owning thread writes it, and the test reads it after waiting for the
    // threads' signals.
    int mismatches = 0;
};

// Sizes the task array, the semaphore and the number of waits, which have to agree: one signal and
// one wait for each thread.
constexpr int kConvertingThreads = 40;
constexpr int kRoundsPerThread = 300;

// Runs on a platform task. It counts mismatches instead of using test macros, and the main test
// thread reports them per thread afterwards.
void ConvertAndCheck(void* parameter) {
    ConverterTask* task = static_cast<ConverterTask*>(parameter);
    // Spins until the test sets the flag. Without this the first threads could finish their rounds
    // before the last ones start, and the conversions would hardly overlap.
    while (!task->go->load()) {
    }
    for (int round = 0; round < kRoundsPerThread; ++round) {
        // Thread 7 in round 12 gets "7/12". A result left over from another thread or from an
        // earlier round therefore never equals the expected text.
        const std::string tag = std::to_string(task->index) + "/" + std::to_string(round);
        const std::string utf8 = "thread " + tag + " caf\xC3\xA9";
        // The same text as utf8 with the accented letter as the single byte E9, so both encodings
        // must lead to expectedWide.
        const std::string latin1 = "thread " + tag + " caf\xE9";
        const std::u16string expectedWide = Utf8ToWide(utf8);
        const std::u16string wideInput = Utf8ToWide("wide " + tag + " \xE6\xBC\xA2");
        const std::string expectedNarrow = "wide " + tag + " \xE6\xBC\xA2";

        char16_t* slot0 = TextToUnicode(utf8.c_str(), 0, 0);
        char16_t* slot1 = TextToUnicode(latin1.c_str(), 1, 1);
        char* narrow0 = UnicodeToText(wideInput.c_str(), 0);
        // Converts the expected wide text back, so the result must equal the UTF-8 input that the
        // round began with.
        char* narrow1 = UnicodeToText(expectedWide.c_str(), 1);
        // Every result is checked after all four conversions, so a result freed or overwritten by
        // another thread, or by the other slot, is caught.
        if (std::u16string(slot0) != expectedWide || std::u16string(slot1) != expectedWide ||
            std::string(narrow0) != expectedNarrow || std::string(narrow1) != utf8) {
            // Goes up by at most one per round, however many of the four results are wrong, so it
            // ends between 0 and kRoundsPerThread.
            ++task->mismatches;
        }
    }
    // Has to stay the last use of task: once every signal has arrived, the test goes on to destroy
    // the semaphore and free the task array.
    SignalSemaphore(task->done);
}

TEST(TextConversion, FortyThreadsConvertingAtOnceKeepTheirOwnResults) {
    std::atomic<bool> go{false};
    // Starts at 0 with room for one signal per thread, so a wait can only succeed after some
    // thread has finished.
    SemaphoreId done = CreateTaskSemaphore(kConvertingThreads, 0);
    ASSERT_NE(done, nullptr) << "the test could not make its semaphore";
    // One allocation that is never resized, because each thread keeps a pointer to its own
    // element.
    std::unique_ptr<ConverterTask[]> tasks(new ConverterTask[kConvertingThreads]);
    int started = 0;
    for (int i = 0; i < kConvertingThreads; ++i) {
        tasks[i].index = i;
        tasks[i].go = &go;
        tasks[i].done = done;
        TaskHandle handle;
        CreateTask(&handle, &ConvertAndCheck, &tasks[i], nullptr, false, 0);
        // A taskId of 0 marks a task that was not created.
        started += handle.taskId != 0 ? 1 : 0;
    }
    ASSERT_EQ(started, kConvertingThreads) << "not every converting thread could be started";
    // Set only after every task was created, which lets all of them begin converting together.
    go.store(true);
    for (int i = 0; i < kConvertingThreads; ++i) {
        // The waits are not tied to particular threads. It takes all of them to know that every
        // thread is done and that the counts below are final.
        ASSERT_EQ(WaitOnSemaphore(done, 120000), 0) << "a converting thread did not finish";
    }
    for (int i = 0; i < kConvertingThreads; ++i) {
        EXPECT_EQ(tasks[i].mismatches, 0) << "thread " << i << " found its conversion results changed";
    }
    DestroyTaskSemaphore(done);
}

// The three pointers are read only after all three conversions, so a buffer shared between
// variants would show. The null calls come last because they give up the buffers that wide, narrow
// and narrow2 point to.
TEST(TextConversion, SingleBufferVariantsKeepTheirLastResult) {
    char16_t* wide = TextToUnicodeStatic("static \xC3\xA9");
    char* narrow = UnicodeToTextStatic(u"one");
    char* narrow2 = UnicodeToTextStatic2(u"two");
    EXPECT_EQ(Wide(wide), u"static \u00E9") << "TextToUnicodeStatic converted wrongly";
    EXPECT_STREQ(narrow, "one") << "UnicodeToTextStatic converted wrongly";
    EXPECT_STREQ(narrow2, "two") << "UnicodeToTextStatic2 spoiled the other buffer";
    EXPECT_EQ(TextToUnicodeStatic(nullptr), nullptr) << "null should free and return null";
    EXPECT_EQ(UnicodeToTextStatic(nullptr), nullptr) << "null should free and return null";
    EXPECT_EQ(UnicodeToTextStatic2(nullptr), nullptr) << "null should free and return null";
}

TEST(TextConversion, Utf8StaticCopyIsCutBetweenCharacters) {
    // 300 characters need 600 bytes, more than the static copy holds, which forces a cut.
    std::u16string longText(300, u'\u00E9');  // two bytes each in UTF-8
    const char* copy = WideToUTF8Static(longText.c_str());
    // Each character takes two bytes, so a cut inside one would leave an odd length; 510 is 255 x
    // 2.
    EXPECT_EQ(std::strlen(copy), 510u) << "the copy should hold 255 whole characters (510 bytes)";
    EXPECT_EQ(Utf8ToWide(copy), std::u16string(255, u'\u00E9')) << "the copy was cut inside a character";
    EXPECT_STREQ(WideToUTF8Static(nullptr), "") << "null should give an empty string";
}

TEST(TextConversion, LatinToMacRomanMatchesTheMacRomanCodePage) {
    // The Mac OS Roman code page as ICU knows it is the reference; the eight letters it lacks (and the
    // division sign, shown as "/") are the documented look-alikes.
    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the converter on every way out of the test, including a failed assertion.
    std::unique_ptr<UConverter, void (*)(UConverter*)> macRoman(ucnv_open("macintosh", &status), &ucnv_close);
    ASSERT_TRUE(U_SUCCESS(status)) << "ICU has no Mac OS Roman converter";
    // One byte for the quote case and 64 for the codes 192 to 255. The array has no terminator, so
    // LatinToMacRoman goes by the length it is given and converts in place.
    uint8_t bytes[65];
    bytes[0] = 145;
    for (int i = 0; i < 64; ++i) {
        // Code 192 + i sits at index i + 1, so 192 is in bytes[1] and 255 in bytes[64].
        bytes[i + 1] = static_cast<uint8_t>(192 + i);
    }
    LatinToMacRoman(bytes, sizeof bytes);
    EXPECT_EQ(bytes[0], '\'') << "byte 145 should become an apostrophe";
    const char lookAlikes[][2] = {{'\xD0', 'D'}, {'\xD7', 'x'}, {'\xDD', 'Y'}, {'\xDE', 'P'},
                                  {'\xF0', '8'}, {'\xF7', '/'}, {'\xFD', 'y'}, {'\xFE', 'p'}};
    for (int i = 0; i < 64; ++i) {
        const int latin1 = 192 + i;
        SCOPED_TRACE(latin1);
        char expected = 0;
        for (const auto& pair : lookAlikes) {
            // Char may be signed, and then '\xD0' is negative. The cast turns it back into 208
            // before it is compared with the int.
            if (static_cast<uint8_t>(pair[0]) == latin1) {
                expected = pair[1];
            }
        }
        // Zero means that the code is not among the look-alikes, since none of them maps to a zero
        // byte. ICU then supplies the answer.
        if (expected == 0) {
            // Latin-1 codes 192 to 255 have the same numbers in Unicode, so a cast is the whole
            // conversion to UTF-16.
            const UChar unit = static_cast<UChar>(latin1);
            char out[4] = {};
            // ICU functions return at once when the status they are given already holds an error,
            // so it is cleared before each call.
            status = U_ZERO_ERROR;
            ucnv_fromUChars(macRoman.get(), out, sizeof out, &unit, 1, &status);
            expected = out[0];
        }
        EXPECT_EQ(bytes[i + 1], static_cast<uint8_t>(expected)) << "wrong Mac OS Roman byte";
    }
}

}  // namespace
