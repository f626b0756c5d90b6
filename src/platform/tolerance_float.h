// ToleranceFloat: a single-precision value whose comparisons treat values within a small epsilon as
// equal. Bar-line detection, the metre and tempo code and the notation layout compare note and bar
// times (in seconds) with it, so two times within 0.0001 s count as the same time.
// A plain value type with no shared state; safe on any thread.
#pragma once

#include <type_traits>

// The comparison tolerance every ToleranceFloat is made with.
constexpr float kToleranceFloatEpsilon = 0.0001f;

// A float compared with a tolerance. Every comparison uses the left operand's epsilon and is done in
// single precision: a == b when b - epsilon <= a <= b + epsilon; a > b when a > b + epsilon;
// a < b when a < b - epsilon; >= and <= are "greater or equal" and "less or equal" in that sense.
// The right operand may be a plain number or another ToleranceFloat (only its value counts).
class ToleranceFloat {
public:
    constexpr ToleranceFloat() = default;
    // Not explicit: a plain float converts to a ToleranceFloat wherever one is expected.
    constexpr ToleranceFloat(float value) : value_(value) {}
    // Copies and assignments take the other's value. Every ToleranceFloat carries the standard epsilon,
    // so copying it along changes nothing and the type stays trivially copyable.
    constexpr ToleranceFloat(const ToleranceFloat& other) = default;
    constexpr ToleranceFloat& operator=(const ToleranceFloat& other) = default;
    // Assigning a plain float changes the value only.
    constexpr ToleranceFloat& operator=(float value) {
        value_ = value;
        return *this;
    }

    constexpr float Value() const { return value_; }
    constexpr float Epsilon() const { return epsilon_; }
    constexpr operator float() const { return value_; }

    // Subtraction: -= keeps this epsilon; - makes a new ToleranceFloat with the standard epsilon.
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr ToleranceFloat& operator-=(Number other) {
        value_ = value_ - static_cast<float>(other);
        return *this;
    }
    constexpr ToleranceFloat& operator-=(const ToleranceFloat& other) { return *this -= other.value_; }
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr ToleranceFloat operator-(Number other) const {
        return ToleranceFloat(value_ - static_cast<float>(other));
    }
    constexpr ToleranceFloat operator-(const ToleranceFloat& other) const { return *this - other.value_; }

    // The comparisons, each for a plain number and for another ToleranceFloat.
    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr bool operator==(Number other) const {
        return IsEqualTo(static_cast<float>(other));
    }
    constexpr bool operator==(const ToleranceFloat& other) const { return IsEqualTo(other.value_); }

    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr bool operator!=(Number other) const {
        return !IsEqualTo(static_cast<float>(other));
    }
    constexpr bool operator!=(const ToleranceFloat& other) const { return !IsEqualTo(other.value_); }

    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr bool operator>(Number other) const {
        return IsGreaterThan(static_cast<float>(other));
    }
    constexpr bool operator>(const ToleranceFloat& other) const { return IsGreaterThan(other.value_); }

    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr bool operator<(Number other) const {
        return IsLessThan(static_cast<float>(other));
    }
    constexpr bool operator<(const ToleranceFloat& other) const { return IsLessThan(other.value_); }

    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr bool operator>=(Number other) const {
        const float otherValue = static_cast<float>(other);
        return IsGreaterThan(otherValue) || IsEqualTo(otherValue);
    }
    constexpr bool operator>=(const ToleranceFloat& other) const { return *this >= other.value_; }

    template <typename Number>
        requires std::is_arithmetic_v<Number>
    constexpr bool operator<=(Number other) const {
        const float otherValue = static_cast<float>(other);
        return IsLessThan(otherValue) || IsEqualTo(otherValue);
    }
    constexpr bool operator<=(const ToleranceFloat& other) const { return *this <= other.value_; }

private:
    constexpr bool IsEqualTo(float other) const {
        return other - epsilon_ <= value_ && value_ <= other + epsilon_;
    }
    constexpr bool IsGreaterThan(float other) const { return value_ > other + epsilon_; }
    constexpr bool IsLessThan(float other) const { return value_ < other - epsilon_; }

    float value_ = 0.0f;
    float epsilon_ = kToleranceFloatEpsilon;
};
static_assert(std::is_trivially_copyable_v<ToleranceFloat>, "ToleranceFloat must copy like a plain pair of floats");
