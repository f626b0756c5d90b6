// Wide strings: the application's text is zero-terminated 16-bit units (char16_t, UTF-16), while the C
// library's wide-character functions work on 32-bit wchar_t. Wchar32In, Wchar32InOut and Wchar32Out are
// short-lived 32-bit copies that carry a 16-bit string into such a call and (for the last two) carry the
// result back when the temporary dies at the end of the statement. A few plain 16-bit helpers cover the
// commonest cases without a 32-bit copy. Surrogate pairs are not treated specially anywhere: widening
// zero-extends each unit, narrowing keeps the low 16 bits. Nothing here keeps shared state: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Capacity, in units, that the bound temporaries assume when the caller gives none (0 or less).
constexpr int32_t kWideDefaultCapacity = 2048;

// A read-only 32-bit copy of a 16-bit string, for a C library call that only reads it:
//   wcslen(Wchar32In(text).c_str())
class Wchar32In {
public:
    // length < 1: widens source up to and including its terminator. length >= 1: widens exactly
    // length units and adds no terminator. source must not be null.
    explicit Wchar32In(const char16_t* source, int32_t length = 0);
    ~Wchar32In() = default;
    Wchar32In(const Wchar32In&) = delete;
    Wchar32In& operator=(const Wchar32In&) = delete;

    const wchar_t* c_str() const { return buffer_.get(); }
    const wchar_t* data() const { return buffer_.get(); }

private:
    std::unique_ptr<wchar_t[]> buffer_;
};

// A 32-bit copy of a 16-bit buffer that the call reads and changes:
//   wcscat(Wchar32InOut(target, 256).data(), Wchar32In(tail).c_str())
// The changed text is narrowed back into target when the temporary is destroyed.
class Wchar32InOut {
public:
    // capacity < 1: capacity becomes kWideDefaultCapacity and target is widened up to and including its
    // terminator. capacity >= 1: all capacity units of target are widened, whatever follows its
    // terminator. A null target makes the temporary inert: data() is null and nothing is written back.
    explicit Wchar32InOut(char16_t* target, int32_t capacity = 0);
    // Narrows the buffer back into target (see NarrowInto).
    ~Wchar32InOut();
    Wchar32InOut(const Wchar32InOut&) = delete;
    Wchar32InOut& operator=(const Wchar32InOut&) = delete;

    wchar_t* data() const { return buffer_.get(); }

private:
    std::unique_ptr<wchar_t[]> buffer_;
    char16_t* target_;
    int32_t capacity_;
};

// A 32-bit buffer that the call fills, narrowed into the 16-bit target when the temporary is destroyed:
//   wcscpy(Wchar32Out(target, 512).data(), Wchar32In(source).c_str())
class Wchar32Out {
public:
    // The buffer holds capacity units (kWideDefaultCapacity when capacity < 1) and starts as an empty
    // string. A null target makes the temporary inert: data() is null and nothing is written back.
    explicit Wchar32Out(char16_t* target, int32_t capacity = 0);
    // Narrows the buffer into target (see NarrowInto).
    ~Wchar32Out();
    Wchar32Out(const Wchar32Out&) = delete;
    Wchar32Out& operator=(const Wchar32Out&) = delete;

    wchar_t* data() const { return buffer_.get(); }

private:
    std::unique_ptr<wchar_t[]> buffer_;
    char16_t* target_;
    int32_t capacity_;
};

// Copies source into target unit by unit (the low 16 bits of each value) up to and including the first
// zero, writing at most capacity units. When the text fills the capacity, the last unit written is a
// zero, so target is always terminated within its capacity. Does nothing when either pointer is null or
// capacity < 1.
void NarrowInto(char16_t* target, const wchar_t* source, int32_t capacity);

// Number of units before the terminator. text must not be null.
size_t WideLength(const char16_t* text);

// Copies source into target, keeping at most capacity - 1 units and always terminating within capacity
// (nothing is written when capacity is 0). Returns target. source and target must not overlap.
char16_t* WideCopy(char16_t* target, size_t capacity, const char16_t* source);

// Appends source to the string in target, keeping the result within capacity units with its terminator;
// text that does not fit is dropped. A target with no terminator within capacity is left unchanged.
// Returns target.
char16_t* WideAppend(char16_t* target, size_t capacity, const char16_t* source);

// Compares two strings unit by unit as unsigned 16-bit values: negative, 0 or positive, like wcscmp.
int WideCompare(const char16_t* left, const char16_t* right);
