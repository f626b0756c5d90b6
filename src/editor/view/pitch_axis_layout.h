// The editing view's pitch axis: its layout for the current view height and frequency range, and the
// mappings between frequency and pixel rows (logarithmic; in edit mode 64 the mean of the logarithmic
// and the linear mapping, inverted through a table of one frequency per row). Rows count down from the
// view's top; every mapping adds ViewTopMargin. Reads ViewFreqRange, FullFreqRange (the track's own
// bounds), EditMode and the view's stored bounds (platform/window_changes.h). Main thread; the inverse
// table belongs to the main thread.
#pragma once

#include <cstdint>

// The axis as laid out for one frame or one pointer event.
struct PitchAxis {
    int32_t height;    // pixel height of the axis, 120 .. 65536
    float fLow;        // Hz at the bottom of the axis
    float fHigh;       // Hz at the top
    float logScale;    // pixels per unit of natural logarithm of frequency: height / (ln fHigh - ln fLow)
    float logLow;      // ln fLow
    uint8_t stepLow;   // staff step of the note nearest fLow
    uint8_t stepHigh;  // staff step of the note nearest fHigh
};

extern int32_t ViewTopMargin;     // pixels from the view's top to the axis' top; 67
extern int32_t ViewBottomMargin;  // pixels from the lower pane's bottom to the view's bottom; 40
extern int32_t LowerPaneHeight;   // height of the pane between the axis and the bottom margin; 0 at start
extern float PitchZoomFactor;     // factor of the minimum axis height; 3.0
// Set by the note drawing when the axis changed, so that the next inverse look-up in edit mode 64
// builds its table again.
extern uint8_t PitchAxisTableStale;

// Lays the axis out: bounds from ViewFreqRange (-1 takes FullFreqRange's), height = view height - 67 -
// the lower pane (0 when the first track is the only one and its flags' top bit is set) - 40, raised
// outside edit mode 64 to 1.5 pixels a staff step, then held to 120 .. 65536.
PitchAxis PitchAxisLayout();

// The four plain mappings. FreqToYLog gives -1 for a frequency not above 0. YToFreqLinear is one row
// lower than the exact inverse of FreqToYLinear.
int32_t FreqToYLog(int32_t height, float f, float logScale, float logLow);
float YToFreqLog(int32_t y, int32_t height, float logScale, float logLow);
int32_t FreqToYLinear(int32_t height, float f, float fLow, float fHigh);
float YToFreqLinear(int32_t y, int32_t height, float fLow, float fHigh);

// The row of a frequency and the frequency of a row as the editor uses them: logarithmic, or in edit
// mode 64 the mean of both mappings, whose inverse is a table built for the current ViewFreqRange (rows
// above or below the axis read its top or bottom row; the mean of both inverses when the table cannot
// be made).
int32_t FreqToY(const PitchAxis& axis, float f);
float YToFreq(int32_t y, const PitchAxis& axis);
// FreqToYLog of MidiNoteToFreq(note, 440).
int32_t MidiNoteToY(uint32_t note, const PitchAxis& axis);

// -1 for a value of 0, else (value - origin) x scale + 0.5.
inline float ValueToPixel(float value, float scale, float origin) {
    if (value == 0.0f) return -1.0f;
    return (value - origin) * scale + 0.5f;
}
// Multiplies *value by min(2, the span of FullPitchRange / the span of ViewPitchRange).
void ScaleByPitchZoom(float* value);

inline float FloatMax(float a, float b) { return a > b ? a : b; }
inline float FloatMin(float a, float b) { return a < b ? a : b; }
inline int32_t IntMax(int32_t a, int32_t b) { return a > b ? a : b; }
inline int32_t IntMin(int32_t a, int32_t b) { return a < b ? a : b; }
