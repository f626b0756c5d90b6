// A Feps panel row dropped onto the editor (see fep_row_drop.h). Main task.
#include "gui/fep_row_drop.h"

#include <vector>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_name_kinds.h"
#include "document/tracks/layer_panel_marks.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_group_display.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_groups_refresh.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/selection/range_copy.h"
#include "document/selection/selection.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "editor/view/view_pitch_span.h"
#include "editor/drag/drag_by_kind.h"
#include "gui/side_panel_pointer.h"
#include "document/effects/palette_entry.h"
#include "sounds/sound_display_names.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"

namespace {

// Copies the notes behind a dragged panel row into the current document as one named, selected
// group. FepCreateFromSelection loads the source if necessary, collects its notes into a set,
// works out name, tempo and drop time, and makes a document when none is current. The copy then
// runs under the edit lock, after which the panel drag gives way to a note drag. Note sets are
// held by id and have to be removed here, and everything read from the source is taken before a
// new document is created.
constexpr size_t kGroupNameLimit = 254;
// The layer mode of copies from a Sound Palette sound.
constexpr uint16_t kPaletteCopyLayer = 44;

// A negative cut means the Fep's own track; a cut without a record gives -1.
int32_t TrackOf(int32_t entry, int32_t cut) {
    if (cut < 0) return FepListEntries[entry].track;
    const FepCutEntry* record = FepListCutAt(entry, cut);
    return record != nullptr ? record->track : -1;
}

// With no current track a Fep is made with the source's time signature and tempo as the defaults.
void CreateFepLike(int32_t sourceTrack, float tempo) {
    const DLTrack* source = DLTrackRecord(sourceTrack);
    // The global defaults are borrowed for the FepCreate call and put back afterwards, so the
    // source's values do not leak into Feps made later.
    const uint8_t top = DefaultTimeSigTop;
    const uint8_t bottom = DefaultTimeSigBottom;
    const float defaultTempo = DefaultTempo;
    // A zero in either half means no usable time signature, and the user's defaults then stay in
    // force. The tempo is replaced in either case.
    if (source != nullptr && source->timeSigNumerator != 0 && source->timeSigDenominator != 0) {
        DefaultTimeSigTop = static_cast<uint8_t>(source->timeSigNumerator);
        DefaultTimeSigBottom = static_cast<uint8_t>(source->timeSigDenominator);
    }
    DefaultTempo = tempo;
    FepCreate(nullptr, 1, 0, 0);
    DefaultTimeSigTop = top;
    DefaultTimeSigBottom = bottom;
    DefaultTempo = defaultTempo;
}

}  // namespace

std::u16string DroppedGroupName(const char16_t* fepName, const char16_t* const* layerNames, uint32_t layerCount) {
    std::u16string name = fepName;
    // Without layers the Fep's name stands alone; this also guards the read of layerNames[0].
    if (layerCount == 0) return name;
    name += u" - ";
    name += layerNames[0];
    for (uint32_t k = 1; k < layerCount; ++k) {
        const std::u16string more = std::u16string(u", ") + layerNames[k];
        // The limit is tested with the separator included, before each further layer; the Fep's
        // name and first layer go in unchecked. At 250 characters, a 4-character layer adds 6 and
        // would reach 256, so an ellipsis is added instead and the name ends at 251. Later layers
        // are not tried, even if shorter.
        if (name.size() + more.size() > kGroupNameLimit) {
            name += u"\u2026";
            break;
        }
        name += more;
    }
    return name;
}

int32_t FepCreateFromSelection(int32_t x, int32_t y, uint32_t fepId, int32_t layer) {
    int32_t entry = -1;
    int32_t cut = -1;
    // The last step hands over a running panel drag, so without one nothing is loaded or copied.
    if (PanelDrag == nullptr) return 0;
    FepListFindById(fepId, &entry, &cut);
    if (entry < 0) return 0;
    if (FepListEntries[entry].track < 0 && !FepListEnsureLoaded(entry, nullptr, 0)) return 0;
    // Read after the load, because an unloaded Fep has no track before it.
    const int32_t track = TrackOf(entry, cut);
    DLTrack* source = DLTrackRecord(track);
    if (source == nullptr) return 0;
    const bool palette = cut >= 0 && FepListIsBuiltInPalette(entry, nullptr, true);

    uint16_t group[kMaxTrackLayers];
    uint32_t count = layer >= 0 ? LayerPickedList(track, group, static_cast<uint32_t>(layer)) : 0;
    // Stopping here means a null layer list below stands for the whole source and never for an
    // empty choice of layers.
    if (layer >= 0 && count == 0) return 0;
    const uint16_t* layers = count != 0 ? group : nullptr;
    float start = 0.0f;
    float end = 0.0f;
    if (!DLNotesTimeExtent(track, &start, &end, layers, count)) return 0;
    const uint32_t collected = NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, false, 0, false, false,
                                                         false, false, layers, count, start, end);
    // From here on the collected set belongs to this method: it is removed when no document can be
    // made, and otherwise straight after the copy.
    if (collected == kNoteSetNoId) return 0;

    // The names the group takes, read before any new Fep moves the list.
    std::u16string name;
    char16_t displayName[kPaletteNameCapacity] = {};
    const FepCutEntry* cutRecord = cut >= 0 ? FepListCutAt(entry, cut) : nullptr;
    if (palette && cutRecord != nullptr) {
        DLSampleDisplayName(displayName, FepListEntries[entry].name, cutRecord->name);
        name = displayName;
    } else if (count != 0 && source->tables != nullptr) {
        // These pointers borrow the layer names from the source's tables and are used up at once
        // in building the name.
        std::vector<const char16_t*> names;
        for (uint32_t k = 0; k < count; ++k) names.push_back(source->tables->layers[group[k]].name);
        name = DroppedGroupName(FepListEntries[entry].name, names.data(), count);
    } else {
        name = cutRecord != nullptr ? cutRecord->name : FepListEntries[entry].name;
    }
    // A palette sound's tempo is taken from its display name, and other sources give the tempo of
    // their track.
    const float tempo = palette ? TempoFromName(displayName) : DLTrackTempo(track);

    float time = 0.0f;
    // The drop time is taken from the view as it was when the row was dropped, before a new Fep
    // can replace it.
    ViewPitchSpan(static_cast<float>(x), static_cast<float>(y), &time, nullptr);
    if (DLCurrentTrack < 0) CreateFepLike(track, tempo);
    // Creating a Fep can fail to leave a current track, so the test is repeated before anything is
    // copied.
    if (DLCurrentTrack < 0) {
        NoteSetRemove(collected);
        return 0;
    }

    EditLock();
    // The undo step comes before the selection is cleared and the notes are added, so that it
    // holds the state before the drop.
    TrackCommandStoreUndoStep();
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
    const uint32_t copied = NoteSetCopyToTrack(collected, DLCurrentTrack, true,
                                               palette ? kPaletteCopyLayer : kKeepLayerId, false, time, -1.0f);
    NoteSetRemove(collected);
    NoteSet* copies = NoteSetFind(copied);
    // A copy that yields no set leaves the panel drag running, but the edit lock must still be
    // released.
    if (copies == nullptr) {
        EditUnlock();
        return 0;
    }
    // Palette copies are ungrouped first, so that the new named group is made from notes without
    // that grouping.
    if (palette) NoteGroupUngroup(copies, 1);
    if (NoteGroupNode* made = NoteGroupCreate(copies, 12, 0, name.c_str())) NoteGroupSelectNotes(made, 0, 0, 1);
    // The set can go once the group exists; until then the copies pointer refers to it.
    NoteSetRemove(copied);
    NoteGroupsRefresh(DLCurrentTrack, false);
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
    EditUnlock();
    // The panel's drag hands over to a move of the new notes, which the pointer carries until the release.
    EndPanelDrag(false);
    BeginNoteDragAt(x, y);
    return 1;
}
