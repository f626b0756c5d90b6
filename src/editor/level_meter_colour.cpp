// The level meters' bar colour (see level_meter_colour.h).
#include "editor/level_meter_colour.h"

namespace {

struct Rgb8 {
    float red;
    float green;
    float blue;
};

constexpr Rgb8 kGreen{82.0f, 182.0f, 154.0f};
constexpr Rgb8 kAmber{255.0f, 184.0f, 153.0f};
constexpr Rgb8 kRed{255.0f, 32.0f, 48.0f};
constexpr float kBlendWidth = 0.09f;

RGBColor Solid(const Rgb8& c) {
    return MakeRGBColor(static_cast<uint32_t>(c.red), static_cast<uint32_t>(c.green), static_cast<uint32_t>(c.blue));
}

// t of from plus 1 - t of to, each component truncated.
RGBColor Blend(const Rgb8& from, const Rgb8& to, float t) {
    const auto mix = [t](float a, float b) { return static_cast<uint32_t>(t * a + (1.0f - t) * b); };
    return MakeRGBColor(mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue));
}

}  // namespace

RGBColor LevelMeterColour(uint32_t compact, float level) {
    if (level == 0.0f) return MakeRGBColor(0, 0, 0);
    // a is where amber is reached and b where red is; each blend fills the 0.09 below its
    // threshold. The normal variant is green below 0.7222, amber from 0.8122 to 0.91 and red from
    // 1.
    const float a = compact != 0 ? 0.6598f : 0.8122f;
    const float b = compact != 0 ? 0.8122f : 1.0f;
    if (level < a - kBlendWidth) return Solid(kGreen);
    // t falls from 1 to 0 across the blend, so the colours join without a step. At a normal level
    // of 0.7672, t is 0.5 and red is 168.5, cut to 168.
    if (level < a) return Blend(kGreen, kAmber, (a - level) / kBlendWidth);
    if (level < b - kBlendWidth) return Solid(kAmber);
    if (level < b) return Blend(kAmber, kRed, (b - level) / kBlendWidth);
    return Solid(kRed);
}
