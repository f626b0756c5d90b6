// The detection's rebuild hook for the notation tests (see layout_rebuild_hook.h).
#include "layout_rebuild_hook.h"

#include "notation/score/score_layout.h"
#include "recognition/rhythm_hooks.h"
#include "support/scoped_hook.h"

namespace {

RhythmHooks Saved;

void RebuildLayout() { ScoreLayout::Instance().RebuildBars(); }

}  // namespace

void InstallLayoutRebuildHook() {
    Saved = InstalledHook(SetRhythmHooks);
    RhythmHooks hooks = Saved;
    hooks.rebuildBars = RebuildLayout;
    SetRhythmHooks(hooks);
}

void RestoreRhythmHooks() { SetRhythmHooks(Saved); }
