// Row codings of note bodies (see note_data_codings.h). The writers follow the codings' byte layouts
// exactly; the readers never store outside the array they are given, whatever the bytes say.
#include "document/notes/note_data_codings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/byte_order_io.h"
#include "platform/record_fields.h"

namespace {

// Curve bytes, by their top two bits.
constexpr uint32_t kCurveStep = 0;      // one position, (b & 31) steps, down when b & 32
constexpr uint32_t kCurveRun = 1;       // (b & 63) + 1 positions on the anchor
constexpr uint32_t kCurveFull = 2;      // byte 128: an f32 follows for this position
constexpr uint32_t kCurvePair = 3;      // two positions of 1-4 and 0-3 steps
constexpr uint32_t kFullValueByte = 128;
constexpr uint32_t kMaxRun = 64;        // positions one run byte covers
constexpr uint16_t kPanRunMarker = 0x8000;
constexpr uint32_t kMaxPanRun = 255;

// Steps between the anchor and c, as a fraction of kCurveStepRatio before rounding: 0 when both are 0,
// 128 (a full value) when one of them is not positive or the ratio is out of reach. A value that is
// not positive after a positive anchor is therefore always written in full; it could not be reached by
// a ratio and would read back as the anchor.
double CurveSteps(double anchor, double c) {
    if (anchor > 0 && c > 0) {
        const double steps = (std::max(anchor, c) / std::min(anchor, c) - 1.0) / 0.12;
        return steps < 128 ? steps : 128;  // also catches NaN and infinity
    }
    if (anchor == 0 && c == 0) return 0;
    return 128;
}

int32_t RoundedSteps(double steps, double half) { return static_cast<int32_t>(steps * 1024 + half); }

// Stores decoded curve positions: in single-slot mode only full values, into slot 0; otherwise each
// position below the capacity.
struct CurveSink {
    float* values;
    uint32_t capacity;
    bool singleSlot;
    uint32_t position = 0;

    void Coded(double value) {
        if (!singleSlot && position < capacity) values[position] = static_cast<float>(value);
        ++position;
    }
    void Full(float value) {
        if (singleSlot) {
            values[0] = value;
        } else if (position < capacity) {
            values[position] = value;
        }
        ++position;
    }
};

double CurveStepped(double anchor, uint32_t steps, bool down) {
    const double factor = 1.0 + steps * kCurveStepRatio;
    return down ? anchor / factor : anchor * factor;
}

uint16_t ClampAmplitude(int64_t value) { return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535)); }

// Encoder side of the amplitude coding: q = |anchor - a| * 255 / m, integer division.
uint32_t AmplitudeSteps(uint32_t anchor, uint32_t a, uint32_t m) {
    const uint32_t distance = anchor > a ? anchor - a : a - anchor;
    return distance * 255 / m;
}

}  // namespace

int WritePitchCurve(FILE* file, const float* values, uint32_t count, int32_t flagsWord) {
    FieldWriter out{file};
    if ((flagsWord & kNoteDataCodedCurves) == 0) {
        out.Bytes(values, uint64_t{count} * sizeof(float));
        return out.Result();
    }
    double anchor = -1;
    uint32_t i = 0;
    auto writeFull = [&](float value) {
        out.F32(value);
        anchor = std::max(0.0, static_cast<double>(value));
        ++i;
    };
    while (i < count) {
        if (anchor < 0) {
            writeFull(values[i]);
            continue;
        }
        const double c = values[i];
        const int32_t q = RoundedSteps(CurveSteps(anchor, c), 0.5);
        const bool down = c < anchor;
        if (q >= 32) {
            out.U8(kFullValueByte);
            writeFull(values[i]);
            continue;
        }
        if (q >= 1 && q <= 4 && i + 1 < count) {
            const double next = values[i + 1];
            const int32_t q2 = RoundedSteps(CurveSteps(anchor, next), 0.5001);
            if (q2 <= 3) {
                out.U8(192 + (q - 1) + 4 * (down ? 1 : 0) + 8 * q2 + 32 * (next < anchor ? 1 : 0));
                i += 2;
                continue;
            }
        }
        if (q >= 1) {
            out.U8(static_cast<uint32_t>(q) + (down ? 32 : 0));
            ++i;
            continue;
        }
        // A run of positions on the anchor (of zeros after a zero anchor), this one included.
        uint32_t k = 1;
        while (i + k < count && k < kMaxRun) {
            const double later = values[i + k];
            const bool onAnchor = anchor > 0 ? RoundedSteps(CurveSteps(anchor, later), 0.5001) == 0 : later == 0;
            if (!onAnchor) break;
            ++k;
        }
        out.U8(64 + (k - 1));
        i += k;
    }
    return out.Result();
}

void ReadPitchCurve(FILE* file, float* values, uint32_t count, int32_t flagsWord, bool singleSlot,
                    uint32_t capacity) {
    CurveSink sink{values, std::min(count, capacity), singleSlot};
    if (count == 0) return;
    if ((flagsWord & kNoteDataCodedCurves) == 0) {
        for (uint32_t i = 0; i < count; ++i) sink.Full(ReadFloat32(file));
        return;
    }
    // The anchor follows the writer's: a full value that is not positive leaves an anchor of 0.
    double anchor = 0;
    auto readFull = [&]() {
        const float value = ReadFloat32(file);
        sink.Full(value);
        anchor = std::max(0.0, static_cast<double>(value));
    };
    readFull();
    while (sink.position < count) {
        const uint32_t b = ReadFieldByte(file);
        switch (b >> 6) {
            case kCurveStep:
                sink.Coded(CurveStepped(anchor, b & 31, (b & 32) != 0));
                break;
            case kCurveRun:
                for (uint32_t j = 0; j <= (b & 63) && sink.position < count; ++j) sink.Coded(anchor);
                break;
            case kCurveFull:
                readFull();
                break;
            case kCurvePair:
                sink.Coded(CurveStepped(anchor, (b & 3) + 1, (b & 4) != 0));
                if (sink.position < count) sink.Coded(CurveStepped(anchor, (b >> 3) & 3, (b & 32) != 0));
                break;
        }
    }
}

int WriteAmplitudeRow(FILE* file, const uint16_t* row, uint32_t count) {
    FieldWriter out{file};
    const uint32_t m = count == 0 ? 0 : *std::max_element(row, row + count);
    out.U16(static_cast<uint16_t>(m));
    if (m == 0) return out.Result();
    bool hasAnchor = false;
    uint32_t anchor = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t a = row[i];
        if (hasAnchor) {
            const uint32_t q = AmplitudeSteps(anchor, a, m);
            if (q == 0) {
                uint32_t k = 0;
                while (k < 63 && i + 1 + k < count && AmplitudeSteps(anchor, row[i + 1 + k], m) == 0) ++k;
                out.U8(64 + k);
                i += k;
                continue;
            }
            if (q < 32) {
                out.U8(q + (a < anchor ? 32 : 0));
                continue;
            }
            out.U8(kFullValueByte);
        }
        out.U8(a * 255 / m);
        anchor = a;
        hasAnchor = true;
    }
    return out.Result();
}

void ReadAmplitudeRow(FILE* file, uint16_t* row, uint32_t stored, uint32_t capacity) {
    const uint32_t m = ReadUInt16(file);
    uint32_t position = 0;
    auto put = [&](int64_t value) {
        if (position < capacity) row[position] = ClampAmplitude(value);
        ++position;
    };
    if (m >= 1) {
        bool hasAnchor = false;
        int64_t anchor = 0;
        auto readFull = [&]() {
            anchor = std::min<int64_t>(65535, int64_t{ReadFieldByte(file)} * m / 255);
            hasAnchor = true;
            put(anchor);
        };
        while (position < stored) {
            if (!hasAnchor) {
                readFull();
                continue;
            }
            const uint32_t b = ReadFieldByte(file);
            switch (b >> 6) {
                case 0: {
                    const int64_t step = int64_t{b & 31} * m / 255;
                    put((b & 32) != 0 ? anchor - step : anchor + step);
                    break;
                }
                case 1:
                    for (uint32_t j = 0; j <= (b & 63) && position < stored; ++j) put(anchor);
                    break;
                case 2:
                    readFull();
                    break;
                case 3: {
                    const auto first = static_cast<int64_t>(((b & 3) + 1) * m / 255.0);
                    const auto second = static_cast<int64_t>(m * ((b >> 3) & 3) / 255.0);
                    put((b & 4) != 0 ? anchor - first : anchor + first);
                    if (position < stored) put((b & 32) != 0 ? anchor - second : anchor + second);
                    break;
                }
            }
        }
    }
    for (uint32_t i = std::min(position, capacity); i < capacity; ++i) row[i] = 0;
}

int WritePanRow(FILE* file, const int16_t* row, uint32_t count) {
    FieldWriter out{file};
    bool hasPrevious = false;
    uint16_t previous = 0;
    uint32_t i = 0;
    while (i < count) {
        // -32768 shares its bits with the run marker, so it is stored as the centre.
        const uint16_t value = row[i] == -32768 ? uint16_t{0} : static_cast<uint16_t>(row[i]);
        if (hasPrevious && value == previous) {
            uint32_t run = 1;
            while (i + run < count && run < kMaxPanRun) {
                const uint16_t later = row[i + run] == -32768 ? uint16_t{0} : static_cast<uint16_t>(row[i + run]);
                if (later != previous) break;
                ++run;
            }
            if (run >= 3) {
                out.U16(kPanRunMarker);
                out.U8(run);
                i += run;
                continue;
            }
        }
        out.U16(value);
        previous = value;
        hasPrevious = true;
        ++i;
    }
    return out.Result();
}

void ReadPanRow(FILE* file, int16_t* row, uint32_t count) {
    uint16_t previous = 0;
    uint32_t i = 0;
    while (i < count) {
        const uint16_t value = ReadUInt16(file);
        if (value != kPanRunMarker) {
            row[i++] = static_cast<int16_t>(value);
            previous = value;
            continue;
        }
        const uint32_t run = ReadFieldByte(file);
        for (uint32_t j = 0; j < run && i < count; ++j) row[i++] = static_cast<int16_t>(previous);
    }
}
