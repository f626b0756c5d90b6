// The smallest common inharmonicity a note's harmonic series keeps: below it the series counts as
// exactly harmonic. A pure function of its basis; any thread.
#pragma once

// 24 x basis / 4433.1914 / (575 x basis): about 9.415e-6 for any non-zero basis, not a number for 0
// (so that no value reaches it).
float DLInharmonicityThreshold(float basis);
