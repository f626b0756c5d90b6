// The 16-bit formatter: fb_swprintf, fb_snwprintf, fb_vswprintf over FormatWideV, and WidenFormatSpecs.
// Numeric conversions go to the C library's swprintf on a 32-bit copy of their directive; text is
// copied as 16-bit units. Keeps no shared state; the unsupported-conversion message goes through
// ShowMessage (platform/message_box.h), which shows it on the main task only.
#include "platform/wide_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/message_box.h"
#include "platform/wide_string.h"

namespace {

// The output of one formatting call: units go in while there is room for them and the terminator.
class FormatOutput {
public:
    FormatOutput(char16_t* destination, size_t limit) : destination_(destination), limit_(limit) {}

    void Put(char16_t unit) {
        if (length_ + 1 < limit_) {
            destination_[length_++] = unit;
        }
    }

    void Put(const char16_t* text, size_t count) {
        for (size_t index = 0; index < count; ++index) {
            Put(text[index]);
        }
    }

    void Terminate() { destination_[length_] = 0; }

    size_t limit() const { return limit_; }

private:
    char16_t* destination_;
    size_t limit_;
    size_t length_ = 0;
};

// A conversion directive found in the format: "%" through the conversion letter.
struct FormatSpec {
    const char16_t* text;
    size_t length;
    char16_t conversion;
    int lengthMarkers;  // "l" and "L" together
    bool hasCapitalL;
};

bool IsAsciiLetter(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// The directive as the C library gets it, widened to wchar_t. A "*" would make the library read a
// second argument and a "N$" position another argument than the one passed, so both are left out.
std::wstring SystemSpec(const FormatSpec& spec) {
    std::wstring wide;
    wide.reserve(spec.length);
    size_t start = 1;
    const char16_t* dollar = std::find(spec.text + 1, spec.text + spec.length, u'$');
    if (dollar != spec.text + spec.length) {
        start = static_cast<size_t>(dollar - spec.text) + 1;
    }
    wide.push_back(L'%');
    for (size_t index = start; index < spec.length; ++index) {
        if (spec.text[index] != u'*') {
            wide.push_back(static_cast<wchar_t>(spec.text[index]));
        }
    }
    return wide;
}

// Formats one value with the C library and appends the narrowed result. The library gets the same
// output capacity as the whole call and may leave a cut-off result unterminated, so the last unit of
// its buffer is forced to zero.
template <typename Value>
void AppendSystemFormatted(FormatOutput& output, const FormatSpec& spec, Value value) {
    wchar_t formatted[kWideFormatLimit + 1] = {};
    const std::wstring systemSpec = SystemSpec(spec);
    std::swprintf(formatted, output.limit(), systemSpec.c_str(), value);
    formatted[output.limit() - 1] = 0;
    for (size_t index = 0; formatted[index] != 0; ++index) {
        output.Put(static_cast<char16_t>(static_cast<uint32_t>(formatted[index]) & 0xFFFFu));
    }
}

// A signed 32-bit argument, handed on in the width the written length markers ask of the library.
void AppendSigned(FormatOutput& output, const FormatSpec& spec, int32_t value) {
    if (spec.lengthMarkers == 0) {
        AppendSystemFormatted(output, spec, static_cast<int>(value));
    } else if (spec.lengthMarkers == 1 && !spec.hasCapitalL) {
        AppendSystemFormatted(output, spec, static_cast<long>(value));
    } else {
        AppendSystemFormatted(output, spec, static_cast<long long>(value));
    }
}

// An unsigned argument (64-bit when taken with two markers), likewise in the width the markers ask.
void AppendUnsigned(FormatOutput& output, const FormatSpec& spec, uint64_t value) {
    if (spec.lengthMarkers == 0) {
        AppendSystemFormatted(output, spec, static_cast<unsigned>(value));
    } else if (spec.lengthMarkers == 1 && !spec.hasCapitalL) {
        AppendSystemFormatted(output, spec, static_cast<unsigned long>(value));
    } else {
        AppendSystemFormatted(output, spec, static_cast<unsigned long long>(value));
    }
}

void AppendConversion(FormatOutput& output, const FormatSpec& spec, va_list& arguments) {
    switch (spec.conversion) {
        case u'd':
        case u'i':
        case u'o':
            AppendSigned(output, spec, va_arg(arguments, int32_t));
            return;
        case u'u':
        case u'x':
        case u'X':
            if (spec.lengthMarkers >= 2) {
                AppendUnsigned(output, spec, va_arg(arguments, unsigned long long));
            } else {
                AppendUnsigned(output, spec, va_arg(arguments, uint32_t));
            }
            return;
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G': {
            const double value = va_arg(arguments, double);
            if (spec.hasCapitalL) {
                AppendSystemFormatted(output, spec, static_cast<long double>(value));
            } else {
                AppendSystemFormatted(output, spec, value);
            }
            return;
        }
        case u'p':
            AppendSystemFormatted(output, spec, va_arg(arguments, void*));
            return;
        case u'c':
            output.Put(static_cast<char16_t>(va_arg(arguments, int)));
            return;
        case u's': {
            const char16_t* text = va_arg(arguments, const char16_t*);
            if (text != nullptr) {
                output.Put(text, WideLength(text));
            }
            return;
        }
        default:
            // The argument's type is unknown; every argument the callers pass with these letters takes
            // one pointer-sized slot.
            (void)va_arg(arguments, void*);
            ShowMessage(0, u"Unsupported Format passed in to fb_swprintf", 0);
            output.Put(spec.text, spec.length);
            return;
    }
}

}  // namespace

void FormatWideV(char16_t* destination, size_t capacity, const char16_t* format, va_list arguments) {
    const size_t limit = std::min(capacity, kWideFormatLimit);
    if (destination == nullptr || limit == 0) {
        return;
    }
    FormatOutput output(destination, limit);
    if (format == nullptr) {
        output.Terminate();
        return;
    }
    // A copy, so the argument list can be handed on by reference to the helpers.
    va_list remaining;
    va_copy(remaining, arguments);
    size_t index = 0;
    while (format[index] != 0) {
        if (format[index] != u'%') {
            output.Put(format[index]);
            ++index;
            continue;
        }
        FormatSpec spec{format + index, 0, 0, 0, false};
        size_t end = index + 1;
        bool isPercent = false;
        for (; format[end] != 0; ++end) {
            const char16_t unit = format[end];
            if (unit == u'%') {
                isPercent = true;
                break;
            }
            if (unit == u'l' || unit == u'L') {
                ++spec.lengthMarkers;
                spec.hasCapitalL = spec.hasCapitalL || unit == u'L';
                continue;
            }
            if (IsAsciiLetter(unit)) {
                spec.conversion = unit;
                break;
            }
        }
        if (isPercent) {
            output.Put(u'%');
            index = end + 1;
            continue;
        }
        if (spec.conversion == 0) {
            // The format ended inside a directive: its text is kept as written.
            output.Put(format + index, end - index);
            index = end;
            continue;
        }
        spec.length = end - index + 1;
        AppendConversion(output, spec, remaining);
        index = end + 1;
    }
    va_end(remaining);
    output.Terminate();
}

int fb_vswprintf(char16_t* destination, size_t capacity, const char16_t* format, va_list arguments) {
    FormatWideV(destination, capacity, format, arguments);
    return 0;
}

int fb_swprintf(char16_t* destination, size_t capacity, const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatWideV(destination, capacity, format, arguments);
    va_end(arguments);
    return 0;
}

int fb_snwprintf(char16_t* destination, size_t capacity, const char16_t* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    FormatWideV(destination, capacity, format, arguments);
    va_end(arguments);
    return 0;
}

void WidenFormatSpecs(char16_t* format, size_t capacity) {
    if (format == nullptr) {
        return;
    }
    size_t length = WideLength(format);
    for (size_t index = 0; format[index] != 0; ++index) {
        if (format[index] != u'%') {
            continue;
        }
        if (format[index + 1] == u'%') {
            ++index;
            continue;
        }
        if (format[index + 1] != u's' && format[index + 1] != u'c') {
            continue;
        }
        if (capacity == 0 || length >= capacity - 1) {
            return;
        }
        // Units index+1 .. length (the terminator included) move right by one.
        std::memmove(format + index + 2, format + index + 1, (length - index) * sizeof(char16_t));
        format[index + 1] = u'l';
        ++length;
        index += 2;
    }
}
