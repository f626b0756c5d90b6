// The mix fepped once for the build's korvo and Fepper. The roads that work on a fepped document
// (playing, editing, exporting, the ruler, reopening, the menus, the palette) need the mix's Fep but do
// not check the fep itself, which costs most of a road's time. So the first of them feps the mix
// through the program as a user does (on korvo's command line, the Fep options confirmed), keeps a
// copy of the finished Fep's project file in the build's road cache (named for the mix and the two
// programs as built, so the shards of a run and later runs of the same programs share it) and goes on
// in that program; each later road opens a fresh copy in a home of its own, from korvo's command line
// as a user opens a saved Fep, so none sees another's edits. The Fep roads fep the mix themselves
// every time. Main thread of the test.
#pragma once

#include <memory>
#include <string>

#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"

// Starts korvo (a session named name, in a fresh home) on the mix's Fep and gives it once the view shows
// the Fep's notes and no Fepper runs. The Fep's project file lies where the program keeps the Fep of
// the mix (FepFileFor(session, mix.wave)), so saving writes it. Null, with the step that failed and
// the program's error stream in *why, when the Fep could not be made or shown.
std::unique_ptr<KorvoSession> StartOnTheMixFepped(const std::string& name, const FixtureMix& mix, std::string* why);
