// Bar references (see bar_ref.h): a bar's times read from the track's bar lines when the value is
// made. Main thread.
#include "notation/score/bar_ref.h"

#include "document/timing/bar_lines.h"
#include "document/tracks/track_table.h"

BarRef::BarRef(uint32_t bar, int32_t track)
    : track_(track < 0 ? DLCurrentTrack : track),
      startTime_(DLBarStart(bar, track)),
      endTime_(DLBarLineTime(bar, track)),
      previousBar_(bar > 0 ? bar - 1 : 0),
      bar_(bar),
      barNumber_(bar) {}
