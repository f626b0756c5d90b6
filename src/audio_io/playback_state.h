// What the mixer and the render-body bookkeeping read of the running playback: whether a preview is
// playing, and whether the block being rendered is the first or the last of its playback (so that
// the mixer can fade the very edges). Written by the output side; read without locks by the mixer on
// the playback thread and by edits on the main thread (single bytes, one writer).
#pragma once

// Interim: nothing plays yet, so all three stay false outside tests.
extern bool PreviewPlaying;      // a preview (not the transport's playback) is sounding
extern bool PlaybackFirstBlock;  // the block being rendered is the first of its playback
extern bool PlaybackLastBlock;   // the block being rendered is the last of its playback
