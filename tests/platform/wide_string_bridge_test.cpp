// The 32-bit bridge temporaries around C library wide-character calls, and the plain 16-bit helpers:
// widening, narrowing back into the caller's buffer (always terminated within its capacity), inert
// temporaries on null targets, and sentinel units past each capacity that must survive.
#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/wide_string.h"

namespace {

// Must not be zero, so that a stray terminator written past the capacity changes it just as stray
// text does.
constexpr char16_t kWideStringBridgeSentinel = 0xBEEF;

// A 16-bit buffer of the given capacity followed by sentinel units.
struct GuardedWideBuffer {
    // An overrun is noticed as far as these eight units reach beyond the capacity.
    static constexpr size_t kGuardUnits = 8;
    std::u16string storage;
    size_t capacity;

    // Fills everything with the sentinel, then lays the text and its terminator over the start if
    // both fit. Capacity 16 with "abc" replaces four units; capacity 0 with the empty text
    // replaces none, as 0 > 0 is false. The replacement has the same length, so the storage never
    // changes size.
    explicit GuardedWideBuffer(size_t capacityUnits, const std::u16string& text = u"")
        : storage(capacityUnits + kGuardUnits, kWideStringBridgeSentinel), capacity(capacityUnits) {
        if (capacityUnits > text.size()) {
            storage.replace(0, text.size() + 1, text.c_str(), text.size() + 1);
        }
    }

    char16_t* data() { return storage.data(); }
    int32_t capacity32() const { return static_cast<int32_t>(capacity); }
    // Reads up to the first zero. If a result were left unterminated, the read would run on
    // through the sentinels to the string's own terminator, stay within bounds, and make the
    // comparison fail.
    std::u16string Text() const { return std::u16string(storage.c_str()); }
    // Checks the units from capacity to the end of storage; units inside the capacity are free to
    // change.
    bool GuardIntact() const {
        for (size_t index = capacity; index < storage.size(); ++index) {
            if (storage[index] != kWideStringBridgeSentinel) return false;
        }
        return true;
    }
};

}  // namespace

TEST(Wchar32InWidening, EmptyStringGivesOnlyTheTerminator) {
    Wchar32In wide(u"");
    ASSERT_NE(wide.c_str(), nullptr) << "an empty string produced no 32-bit copy";
    EXPECT_EQ(wide.c_str()[0], L'\0') << "an empty string did not widen to a lone terminator";
    // The temporary lives until the end of the full expression, so its pointer is still valid
    // while wcslen reads it.
    EXPECT_EQ(std::wcslen(Wchar32In(u"").c_str()), 0u) << "the length of an empty string is not 0";
}

TEST(Wchar32InWidening, ZeroExtendsEveryUnitUpToTheTerminator) {
    // D83C DFB5 is a surrogate pair that must stay two units and not be joined into one character.
    // FFFF would turn into -1 if units were sign-extended instead of zero-extended.
    const char16_t text[] = {0x41, 0xE9, 0xD83C, 0xDFB5, 0xFFFF, 0};
    Wchar32In wide(text);
    EXPECT_EQ(std::wcslen(wide.c_str()), 5u) << "the widened length differs from the 16-bit length";
    const wchar_t expected[] = {0x41, 0xE9, 0xD83C, 0xDFB5, 0xFFFF, 0};
    // Six steps for five units, so the terminator is compared as well.
    for (size_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(wide.data()[index], expected[index]) << "a unit was not zero-extended on its own";
    }
}

TEST(Wchar32InWidening, GivenLengthWidensExactlyThatManyUnits) {
    Wchar32In wide(u"abcdef", 3);
    // Compares three units only and makes no claim about what follows them.
    EXPECT_EQ(std::wcsncmp(wide.c_str(), L"abc", 3), 0) << "the first three units were not widened";
}

TEST(Wchar32OutNarrowing, CopyReachesTheTarget) {
    GuardedWideBuffer target(16);
    // wcscpy fills the 32-bit buffer, and the text is narrowed into the target when the Wchar32Out
    // temporary is destroyed at the end of this statement. Only after that can the target be
    // checked.
    std::wcscpy(Wchar32Out(target.data(), target.capacity32()).data(), Wchar32In(u"Fep \u00e9").c_str());
    EXPECT_TRUE(target.Text() == u"Fep \u00e9") << "the copied text did not reach the 16-bit target";
    EXPECT_TRUE(target.GuardIntact()) << "narrowing wrote past the capacity";
}

TEST(Wchar32OutNarrowing, FilledCapacityStillEndsWithATerminator) {
    GuardedWideBuffer target(10);
    // The source has 13 characters, so wcsncpy writes ten and no terminator. Narrowing must then
    // put a zero in unit 9 in place of the '9', which leaves "012345678".
    std::wcsncpy(Wchar32Out(target.data(), target.capacity32()).data(), L"0123456789ABC", 10);
    EXPECT_EQ(target.storage[9], u'\0') << "a result filling the capacity was left unterminated";
    EXPECT_TRUE(target.Text() == u"012345678") << "the kept text is not the first capacity - 1 units";
    EXPECT_TRUE(target.GuardIntact()) << "narrowing wrote past the capacity";
}

TEST(Wchar32OutNarrowing, DefaultCapacityNarrowsAtMost2048Units) {
    GuardedWideBuffer target(2048);
    {
        // A capacity of 0 selects the default of 2048 units, so a caller with a smaller target has
        // to pass its real size. The inner block ends the object's life, and thereby narrows the
        // text, before the checks.
        Wchar32Out out(target.data(), 0);
        std::wmemset(out.data(), L'x', 2048);
    }
    EXPECT_EQ(target.storage[2047], u'\0') << "the default capacity did not end the text at 2047 units";
    EXPECT_EQ(target.Text().size(), 2047u) << "the default capacity is not 2048 units";
    EXPECT_TRUE(target.GuardIntact()) << "narrowing wrote past the default capacity";
}

TEST(Wchar32OutNarrowing, KeepsTheLow16BitsOfEachValue) {
    GuardedWideBuffer target(4);
    {
        Wchar32Out out(target.data(), target.capacity32());
        EXPECT_EQ(out.data()[0], L'\0') << "a new output buffer does not start as an empty string";
        // 0x1F600 does not fit in 16 bits. Narrowing keeps 0xF600 and does not make a surrogate
        // pair of it.
        out.data()[0] = static_cast<wchar_t>(0x1F600);
        out.data()[1] = 0;
    }
    EXPECT_EQ(target.storage[0], 0xF600) << "narrowing did not keep the low 16 bits";
    EXPECT_EQ(target.storage[1], 0) << "the terminator was not narrowed";
}

// With a null target there is nowhere to narrow to, so the destructors at the end of this test
// also have to leave the pointer alone.
TEST(Wchar32NullTargets, AreInert) {
    Wchar32Out out(nullptr, 16);
    EXPECT_EQ(out.data(), nullptr) << "a null target got a buffer";
    Wchar32InOut inOut(nullptr, 16);
    EXPECT_EQ(inOut.data(), nullptr) << "a null target got a buffer";
    Wchar32InOut inOutDefault(nullptr, 0);
    EXPECT_EQ(inOutDefault.data(), nullptr) << "a null target got a buffer";
}

TEST(Wchar32InOutRoundTrip, AppendReachesTheTarget) {
    GuardedWideBuffer target(16, u"abc");
    // wcscat looks for the end of the existing text, so the buffer must begin with "abc" already
    // widened. Wchar32Out would not do here, because it begins as an empty string.
    std::wcscat(Wchar32InOut(target.data(), target.capacity32()).data(), Wchar32In(u"def").c_str());
    EXPECT_TRUE(target.Text() == u"abcdef") << "the appended text did not reach the target";
    EXPECT_TRUE(target.GuardIntact()) << "narrowing wrote past the capacity";
}

TEST(Wchar32InOutRoundTrip, GivenCapacityWidensPastTheTerminator) {
    GuardedWideBuffer target(6, u"ab");
    // The target now reads a, b, terminator, X, Y, Z. With a capacity given, all six units are
    // widened, not just the string.
    target.storage[3] = u'X';
    target.storage[4] = u'Y';
    target.storage[5] = u'Z';
    {
        Wchar32InOut wide(target.data(), target.capacity32());
        EXPECT_EQ(wide.data()[4], L'Y') << "units after the terminator were not widened";
        wide.data()[0] = L'A';
    }
    EXPECT_TRUE(target.Text() == u"Ab") << "the changed text did not come back";
    EXPECT_EQ(target.storage[4], u'Y') << "narrowing went on past the terminator";
}

TEST(Wchar32InOutRoundTrip, DefaultCapacityWidensTheStringAndItsTerminator) {
    GuardedWideBuffer target(8, u"hello");
    {
        // Without a capacity, only the string and its terminator are widened, here six units. The
        // caller may change the text in place but has no stated room to make it longer.
        Wchar32InOut wide(target.data());
        EXPECT_EQ(wide.data()[5], L'\0') << "the terminator was not widened";
        for (size_t index = 0; index < 5; ++index) {
            wide.data()[index] = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wide.data()[index])));
        }
    }
    EXPECT_TRUE(target.Text() == u"HELLO") << "the changed text did not come back";
    EXPECT_TRUE(target.GuardIntact()) << "narrowing went on past the terminator";
}

TEST(Wchar32InOutRoundTrip, FilledCapacityStillEndsWithATerminator) {
    GuardedWideBuffer target(8, u"abc");
    // Eight characters fill the buffer without a terminator, so narrowing keeps seven and ends the
    // text in the eighth unit.
    std::wcsncpy(Wchar32InOut(target.data(), target.capacity32()).data(), L"12345678", 8);
    EXPECT_TRUE(target.Text() == u"1234567") << "a result filling the capacity was not cut to capacity - 1";
    EXPECT_TRUE(target.GuardIntact()) << "narrowing wrote past the capacity";
}

TEST(WideStringHelpers, LengthCopyAppendCompare) {
    EXPECT_EQ(WideLength(u""), 0u) << "the empty string has a length";
    EXPECT_EQ(WideLength(u"\u00e9t\u00e9"), 3u) << "the length counts units wrongly";

    GuardedWideBuffer copy(4);
    // The capacity counts the terminator: four units hold "abc" and the zero.
    WideCopy(copy.data(), copy.capacity, u"abcdef");
    EXPECT_TRUE(copy.Text() == u"abc") << "a long copy was not cut to capacity - 1";
    EXPECT_TRUE(copy.GuardIntact()) << "the copy wrote past the capacity";

    GuardedWideBuffer append(6, u"ab");
    // The capacity is that of the whole buffer, not the room left after "ab". Six units hold
    // "abcde" and the terminator, so two of the five added letters are dropped.
    WideAppend(append.data(), append.capacity, u"cdefg");
    EXPECT_TRUE(append.Text() == u"abcde") << "an append was not cut to capacity - 1";
    EXPECT_TRUE(append.GuardIntact()) << "the append wrote past the capacity";

    // With capacity 0 the guard starts at the first unit, so even a lone terminator would be
    // noticed.
    GuardedWideBuffer untouched(0);
    WideCopy(untouched.data(), 0, u"x");
    EXPECT_TRUE(untouched.GuardIntact()) << "a zero-capacity copy wrote something";

    struct CompareRow {
        const char16_t* left;
        const char16_t* right;
        int sign;
    };
    const CompareRow rows[] = {
        {u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"ab", u"abc", -1},
        {u"\u00e9", u"z", 1}, {u"\uFFFF", u"\u0001", 1}, {u"", u"", 0},
    };
    for (const CompareRow& row : rows) {
        const int result = WideCompare(row.left, row.right);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before it is
        // compared.
        const int sign = (result > 0) - (result < 0);
        EXPECT_EQ(sign, row.sign) << "comparison ordered two strings wrongly (row " << (&row - rows) << ")";
    }
}
