// The 32-bit bridge temporaries (Wchar32In, Wchar32InOut, Wchar32Out) and the plain 16-bit string
// helpers. Each temporary owns its 32-bit buffer for one statement; the bound ones write their result
// back into the caller's 16-bit buffer from their destructor. No shared state: any thread.
#include "platform/wide_string.h"

#include <algorithm>

namespace {

// Zero-extends count units of source into target.
void Widen(wchar_t* target, const char16_t* source, size_t count) {
    for (size_t index = 0; index < count; ++index) {
        target[index] = static_cast<wchar_t>(source[index]);
    }
}

}  // namespace

void NarrowInto(char16_t* target, const wchar_t* source, int32_t capacity) {
    if (target == nullptr || source == nullptr || capacity < 1) {
        return;
    }
    for (int32_t index = 0; index < capacity; ++index) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint32_t>(source[index]) & 0xFFFFu);
        target[index] = unit;
        if (source[index] == 0) {
            return;
        }
    }
    // The text filled the whole capacity: give up its last unit so the target stays terminated.
    target[capacity - 1] = 0;
}

Wchar32In::Wchar32In(const char16_t* source, int32_t length) {
    if (length >= 1) {
        buffer_ = std::make_unique<wchar_t[]>(static_cast<size_t>(length));
        Widen(buffer_.get(), source, static_cast<size_t>(length));
        return;
    }
    const size_t withTerminator = WideLength(source) + 1;
    buffer_ = std::make_unique<wchar_t[]>(withTerminator);
    Widen(buffer_.get(), source, withTerminator);
}

Wchar32InOut::Wchar32InOut(char16_t* target, int32_t capacity) : target_(target), capacity_(capacity) {
    if (target == nullptr) {
        return;
    }
    if (capacity >= 1) {
        buffer_ = std::make_unique<wchar_t[]>(static_cast<size_t>(capacity));
        Widen(buffer_.get(), target, static_cast<size_t>(capacity));
        return;
    }
    capacity_ = kWideDefaultCapacity;
    // The whole string is widened even when it is longer than the assumed capacity, so the copy never
    // runs past its buffer; only kWideDefaultCapacity units are narrowed back.
    const size_t withTerminator = WideLength(target) + 1;
    const size_t size = std::max(withTerminator, static_cast<size_t>(kWideDefaultCapacity));
    buffer_ = std::make_unique<wchar_t[]>(size);
    Widen(buffer_.get(), target, withTerminator);
}

Wchar32InOut::~Wchar32InOut() {
    NarrowInto(target_, buffer_.get(), capacity_);
}

Wchar32Out::Wchar32Out(char16_t* target, int32_t capacity)
    : target_(target), capacity_(capacity < 1 ? kWideDefaultCapacity : capacity) {
    if (target == nullptr) {
        return;
    }
    // Value-initialised: the buffer starts as an empty string and holds no stray units.
    buffer_ = std::make_unique<wchar_t[]>(static_cast<size_t>(capacity_));
}

Wchar32Out::~Wchar32Out() {
    NarrowInto(target_, buffer_.get(), capacity_);
}

size_t WideLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

char16_t* WideCopy(char16_t* target, size_t capacity, const char16_t* source) {
    if (capacity == 0) {
        return target;
    }
    size_t index = 0;
    for (; index + 1 < capacity && source[index] != 0; ++index) {
        target[index] = source[index];
    }
    target[index] = 0;
    return target;
}

char16_t* WideAppend(char16_t* target, size_t capacity, const char16_t* source) {
    size_t length = 0;
    while (length < capacity && target[length] != 0) {
        ++length;
    }
    if (length == capacity) {
        return target;
    }
    WideCopy(target + length, capacity - length, source);
    return target;
}

int WideCompare(const char16_t* left, const char16_t* right) {
    size_t index = 0;
    while (left[index] != 0 && left[index] == right[index]) {
        ++index;
    }
    return static_cast<int>(left[index]) - static_cast<int>(right[index]);
}
