// Level and pitch conversions of the analysis: the perceptual (compressed) amplitude curve used for
// stored note data and band records. Pure functions, safe on any thread.
#pragma once

// 32767 (a / 32767)^0.6020599913 (log10 4), the power taken in double precision; 0 for a <= 0.
// The inverse of the expansion curve that raises to 1.6609640475208238.
float DLCompressAmplitude(float a);
