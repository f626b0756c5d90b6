// The inharmonicity threshold (see inharmonicity_threshold.h).
#include "document/harmonics/inharmonicity_threshold.h"

float DLInharmonicityThreshold(float basis) { return 24.0f * basis / 4433.1914f / (575.0f * basis); }
