// Whether the current Fep's source video can be shown: the current track must belong to a Fep (not a
// FepCut) whose FepList entry names a copied source file, and that file must exist. Playback, the video
// window and the document's activation ask before they seek or show the video. Main thread.
#pragma once

// Whether the current track belongs to a Fep (not a FepCut) that has a video file and that file exists.
bool FepSourceFileExists();
