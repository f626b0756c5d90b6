// Finding the tempo suffix " BPM" in a name (a Fep or loop named "Groove 120 BPM"), so that the tempo
// written before it can be read. A pure function.
#pragma once

// The position of the first " BPM" in the terminated text, or null (also for a null text).
const char* FindBPMSuffix(const char* text);
