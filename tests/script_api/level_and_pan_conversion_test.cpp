// Decibels to gain (exact at whole multiples of 5 dB, silence at -200 dB, computed elsewhere), shifts by
// semitones, and the pan value to panning angle conversions at the centre and both sides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "document/tracks/level_pan_conversions.h"

namespace {

// Compares floats by their stored bits, so a difference in the last place fails. Copying the bytes
// avoids reading a float through an integer pointer, which C++ does not allow.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(DecibelGain, WholeFiveDecibelStepsAreExactAndTheRestComputed) {
    struct Row {
        float decibels;
        uint32_t bits;  // of the expected f32 gain
    };
    // The row for -200 dB must be exactly zero, where the power formula would give 1e-10.
    const Row exact[] = {
        {-30.0f, 0x3D0186E2}, {-25.0f, 0x3D6655C3}, {-20.0f, 0x3DCCCCCD}, {-15.0f, 0x3E361887},
        {-10.0f, 0x3EA1E89B}, {-5.0f, 0x3F0FF59A},  {0.0f, 0x3F800000},   {5.0f, 0x3FE39EA9},
        {10.0f, 0x404A62C2},  {15.0f, 0x40B3F300},  {20.0f, 0x41200000},  {-200.0f, 0x00000000},
    };
    for (const Row& row : exact) {
        EXPECT_EQ(Bits(DecibelsToGain(row.decibels)), row.bits) << row.decibels << " dB is not the exact gain";
    }
    // -35 is a multiple of five below the exact rows and must match the computed power; -199.5
    // must not yet be silence.
    for (float decibels : {-31.0f, 2.5f, -35.0f, 6.0f, -199.5f}) {
        const float computed = static_cast<float>(std::pow(10.0, decibels / 20.0));
        EXPECT_EQ(Bits(DecibelsToGain(decibels)), Bits(computed)) << decibels << " dB is not the computed power";
    }
}

TEST(SemitoneShift, OctavesAreExactAndStepsUseTheSinglePrecisionPower) {
    EXPECT_EQ(ShiftBySemitones(440.0f, 12.0f), 880.0f) << "an octave up is not twice the value";
    EXPECT_EQ(ShiftBySemitones(440.0f, 0.0f), 440.0f) << "no shift changed the value";
    EXPECT_EQ(ShiftBySemitones(440.0f, -24.0f), 110.0f) << "two octaves down is not a quarter";
    for (float semitones : {1.0f, -7.0f, 0.5f}) {
        // The float overload of exp2 is meant: a double power rounded afterwards can differ in the
        // last bit.
        EXPECT_EQ(Bits(ShiftBySemitones(261.6f, semitones)), Bits(261.6f * std::exp2(semitones / 12.0f)))
            << semitones << " semitones is not the f32 power";
    }
}

TEST(PanAngle, SidesAndCentreMeetTheirAngles) {
    struct Row {
        int32_t pan;
        double angle;
    };
    // The curve is not linear: 23170 is about 32767 times the sine of 45 degrees and gives half
    // the full angle.
    const Row rows[] = {{32767, 45.0}, {-32767, -45.0}, {0, 0.0}, {23170, 22.5}};
    for (const Row& row : rows) {
        EXPECT_NEAR(PanToAngle(row.pan), row.angle, 1e-3) << "pan " << row.pan << " has the wrong angle";
    }
    EXPECT_EQ(AngleToPan(-45.0), -32767) << "full left is not pan -32767";
    EXPECT_EQ(AngleToPan(45.0), 32767) << "full right is not pan 32767";
    EXPECT_EQ(AngleToPan(0.0), 0) << "the centre is not pan 0";
    // The angle is a rounded double, so the way back must still land on the same integer.
    EXPECT_EQ(AngleToPan(PanToAngle(-12345)), -12345) << "a pan did not survive the round trip";
}

}  // namespace
