// Help > Credits: shows the credits box over the main view until the next click in it. Main thread.
#pragma once

// Shows the credits box from now: CreditsShownAt (gui/frame_readouts.h) becomes the hundredths clock and
// the last GUI activity the millisecond clock, so that frames are drawn at full pace at once; asks for a
// redraw of the main view.
void StartCreditsDisplay();
