// Rendered instrument samples (see rendered_samples.h). Main thread.
#include "app/fepper/rendered_samples.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/feps/fep_cuts.h"
#include "document/feps/fep_loading.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_list.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/notes/note_set_collect.h"
#include "document/notes/note_set_of_group.h"
#include "document/notes/note_sorting.h"
#include "document/notes/note_splitting.h"
#include "document/selection/range_copy.h"
#include "document/tracks/track_table.h"
#include "editor/notes/note_join.h"
#include "platform/file_operations.h"
#include "platform/main_queue.h"
#include "platform/path_strings.h"
#include "sounds/quiet_layers.h"
#include "sounds/sound_groups.h"
#include "sounds/sound_library.h"
#include "scripting/instruments/vst_instrument_render.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_lookup.h"
#include "document/feps/fep_list_marks.h"
#include "storage/project_save.h"

namespace {

// The next '.'-separated field of text from *at; false when none is left.
bool NextDotField(const std::u16string& text, size_t* at, std::u16string* field) {
    // A position equal to the text's length still yields one last, empty field; only the position
    // one past it ends the walk. "a.b" gives "a" (position 2), then "b" (position 4), then false
    // because 4 > 3. An empty text therefore gives a single empty field.
    if (*at > text.size()) return false;
    const size_t dot = text.find(u'.', *at);
    const size_t end = dot == std::u16string::npos ? text.size() : dot;
    *field = text.substr(*at, end - *at);
    *at = end + 1;
    return true;
}

// The field as a number of that base within [low, high]; false for anything else.
bool ReadNumber(const std::u16string& field, int base, uint32_t low, uint32_t high, uint32_t* value) {
    // Eight digits is the most that cannot overflow the 32-bit sum below: FFFFFFFF in base 16 just
    // fits. Leading zeros count towards the eight.
    if (field.empty() || field.size() > 8) return false;
    uint32_t number = 0;
    for (char16_t unit : field) {
        uint32_t digit = 0;
        if (unit >= u'0' && unit <= u'9') {
            digit = unit - u'0';
        } else if (base == 16 && unit >= u'a' && unit <= u'f') {
            digit = unit - u'a' + 10;
        } else if (base == 16 && unit >= u'A' && unit <= u'F') {
            digit = unit - u'A' + 10;
        } else {
            return false;
        }
        // Each digit moves the earlier ones up one place: "1F" in base 16 goes 1, then 1 * 16 + 15
        // = 31.
        number = number * static_cast<uint32_t>(base) + digit;
    }
    // The range is checked before *value is written, so a refused field leaves the caller's number
    // as it was.
    if (number < low || number > high) return false;
    *value = number;
    return true;
}

// A name that does not fit becomes empty rather than cut short, so a shortened name cannot match
// some other Fep or FepCut. 127 units still fit, as the terminator takes the last place; copy()
// writes none, hence the explicit zero.
void CopyName(const std::u16string& field, char16_t* target) {
    if (target == nullptr) return;
    const std::u16string kept = field.size() < kRenderedSampleNameUnits ? field : std::u16string();
    kept.copy(target, kept.size());
    target[kept.size()] = 0;
}

}  // namespace

// The fields are taken strictly in order, so "#Synth#.Pad.36.60.12.40.1F.wav" gives the names
// "#Synth#" and "Pad", pitches 36 to 60 in steps of 12, 40 blocks and setting 31. A dot inside a
// name shifts everything after it: in "#Synth#.Pad.v2.36..." the field "v2" is read as the lowest
// pitch and the parse fails.
bool DLParseRenderedSampleName(const char16_t* path, char16_t* pluginName, char16_t* instrumentName,
                               RenderedSampleNumbers* numbers, uint16_t* setting) {
    if (path == nullptr) return false;
    char16_t name[kSplitPathPartCapacity] = {};
    _wsplitpath(path, nullptr, nullptr, name, nullptr);
    const std::u16string text(name);
    size_t at = 0;
    std::u16string field;
    if (!NextDotField(text, &at, &field)) return false;
    CopyName(field, pluginName);
    if (!NextDotField(text, &at, &field)) return false;
    CopyName(field, instrumentName);
    uint32_t values[5] = {};
    // The upper bounds keep the casts below lossless: 127 fits the 8-bit pitch fields, 65535 the
    // 16-bit ones. The lower bound is 1 for all but the setting; for the pitch step this matters
    // most, since a step of 0 would keep the slot loops in GroupSlots from ending.
    constexpr uint32_t kHighest[5] = {127, 127, 127, 65535, 0xFFFF};
    for (int i = 0; i < 5; ++i) {
        if (!NextDotField(text, &at, &field)) return false;
        if (!ReadNumber(field, i == 4 ? 16 : 10, i == 4 ? 0 : 1, kHighest[i], &values[i])) return false;
    }
    if (numbers != nullptr) {
        numbers->lowestPitch = static_cast<uint8_t>(values[0]);
        numbers->highestPitch = static_cast<uint8_t>(values[1]);
        numbers->pitchStep = static_cast<uint8_t>(values[2]);
        numbers->slotBlocks = static_cast<uint16_t>(values[3]);
    }
    if (setting != nullptr) *setting = static_cast<uint16_t>(values[4]);
    return true;
}

bool DLIsRenderedSampleName(const char16_t* path) {
    return DLParseRenderedSampleName(path, nullptr, nullptr, nullptr, nullptr);
}

namespace {

// Both passes of GroupSlots use this one threshold, first for the pitched notes and then for all
// notes of a slot.
constexpr float kQuietLayerDecibels = -50.0f;
// The slot's last stretch that the per-pitch collection leaves out, seconds.
constexpr float kSlotEndMargin = 0.025f;

// The notes of list 0 of a track, and their count.
DLNote* NotesOf(int32_t track, uint32_t* count) {
    // The pointer is meant for short use: GroupSlots asks for it again after splitting, joining
    // and sorting instead of keeping the one from before.
    DLTrack* record = DLTrackRecord(track);
    if (record == nullptr) {
        *count = 0;
        return nullptr;
    }
    *count = record->noteLists[0].count;
    return record->noteLists[0].notes;
}

// The pitch of the group's first valid member (the first member naming a note); 0 when it has none.
float FirstMemberPitch(int32_t track, const NoteGroupNode* group) {
    // Members that are negative as signed numbers are passed over, but the first other member
    // decides: if it lies beyond the note count the result is 0, with no look at later members.
    uint32_t count = 0;
    const DLNote* notes = NotesOf(track, &count);
    for (uint32_t m = 0; m < group->memberCount; ++m) {
        const uint32_t member = group->members[m];
        if (static_cast<int32_t>(member) < 0) continue;
        return member < count ? notes[member].part.pitch : 0.0f;
    }
    return 0.0f;
}

// The notes of the slot [start, start + slot - margin): the pitched ones (pitchedOnly) or all. The id of
// a new linked set, or kNoteSetNoId.
uint32_t CollectSlot(int32_t track, bool pitchedOnly, float start, float slot) {
    // With slots of 2 seconds, the slot at 2.0 is collected from 2.0 to 3.975. The caller owns the
    // set behind the returned id and has to give it back with NoteSetRemove.
    return NoteSetCollectInTimeRange(static_cast<uint32_t>(track), false, pitchedOnly, 0, false, true, true, false,
                                     nullptr, 0, start, start + slot - kSlotEndMargin);
}

// Step 2 and 3: one group per slot at the slot's pitch.
void GroupSlots(int32_t track, const RenderedSampleNumbers& numbers, float slot) {
    // Old groups go first and each note's group fields are cleared below, so that later in this
    // function a nonzero groupId can only mean that a slot of this run has claimed the note.
    DLRemoveTrackGroups(track);
    {
        // The guard covers just this block and is released before the split and sort calls.
        EditLockGuard guard;
        uint32_t count = 0;
        DLNote* notes = NotesOf(track, &count);
        for (uint32_t i = 0; i < count; ++i) {
            notes[i].placementStart = notes[i].start;
            notes[i].placementEnd = notes[i].end;
            notes[i].groupId = 0;
            notes[i].groupNode = nullptr;
            if (notes[i].part.body != nullptr) notes[i].part.body->layerBlock[0].layerId = 1;
        }
    }
    // The parser checks each pitch by itself, not their order, so a name with lowest 60 and
    // highest 36 gets this far. Its notes are sorted but no group is made, which leaves
    // AddNewPitches nothing to copy.
    if (numbers.lowestPitch > numbers.highestPitch) {
        DLSortNotes(0, track, 0, 0, 0, true);
        return;
    }
    int slots = 0;
    // The pitch is counted in an int, so stepping past 127 cannot wrap round and loop again as an
    // 8-bit value could. Pitches 36 to 60 in steps of 12 give 36, 48 and 60: three slots.
    for (int p = numbers.lowestPitch; p <= numbers.highestPitch; p += numbers.pitchStep) ++slots;
    // A note that sounds across a slot border is cut there, so each piece can go to its own slot.
    // Three slots of 2 seconds are cut at 2, 4 and 6; the last cut parts the final slot from
    // whatever follows it. Sorting comes after all cuts, before notes are collected by index.
    for (int i = 1; i <= slots; ++i) DLSplitNotesAtTime(track, nullptr, 0, nullptr, nullptr, slot * i);
    DLSortNotes(0, track, 0, 0, 0, true);

    int i = 0;
    for (int p = numbers.lowestPitch; p <= numbers.highestPitch; p += numbers.pitchStep, ++i) {
        const float start = slot * i;
        const uint32_t pitchedId = CollectSlot(track, true, start, slot);
        // The first pass works on the pitched notes alone and tries to join them into one. Joining
        // and sorting can change what an index refers to, so this set is dropped afterwards and
        // the slot is collected afresh for the second pass.
        if (NoteSet* pitched = NoteSetFind(pitchedId)) {
            {
                EditLockGuard guard;
                DLRemoveQuietLayers(pitched, kQuietLayerDecibels);
            }
            // Joining needs two notes or more, and the track is sorted again only when the join
            // reports success.
            if (pitched->count >= 2 && JoinSelectedNotes(pitched, 0, true) >= 0) DLSortNotes(0, track, 0, 0, 0, true);
            NoteSetRemove(pitchedId);
        }
        const uint32_t allId = CollectSlot(track, false, start, slot);
        NoteSet* all = NoteSetFind(allId);

        if (all == nullptr) continue;
        if (all->count > 0) {
            EditLockGuard guard;
            DLRemoveQuietLayers(all, kQuietLayerDecibels);
            uint32_t count = 0;
            DLNote* notes = NotesOf(track, &count);
            // The set is compacted in place: kept cannot run ahead of k, so no index is
            // overwritten before it is read. Notes already in a group are left out, so the first
            // slot to claim a note keeps it.
            uint32_t kept = 0;
            for (uint32_t k = 0; k < all->count; ++k) {
                const uint32_t index = all->indexes[k];
                if (index >= count || notes[index].groupId != 0) continue;
                // The slot's pitch replaces the detected one, and the frequency must follow it.
                // Equal temperament puts 440 Hz at 69, so p = 57 gives 440 * 2^(-12/12) = 220 Hz.
                notes[index].part.pitch = static_cast<float>(p);
                notes[index].part.frequency = static_cast<float>(440.0 * std::pow(2.0, (p - 69) / 12.0));
                all->indexes[kept++] = index;
            }
            all->count = kept;
            if (kept > 0) {
                if (NoteGroupNode* group = NoteGroupCreate(all, 0, 0, nullptr)) {
                    // The group spans its whole slot, not just its notes. CopyGroup later uses
                    // scriptStart as the time the copies are placed at.
                    group->scriptStart = start;
                    group->scriptEnd = start + slot;
                    group->placementStart = start;
                    group->placementEnd = start + slot;
                }
            }
        }
        NoteSetRemove(allId);
    }
}

// Copies the group's notes into the destination track, shifted so that the earliest starts at the
// group's start.
void CopyGroup(int32_t track, const NoteGroupNode* group, int32_t destination) {
    // Two sets are in play: this one is private and ends with NoteSetFree, while the linked one
    // exists because NoteSetCopyToTrack takes a set by its id, and ends with NoteSetRemove.
    NoteSet* members = NoteSetFromGroup(track, group);
    if (members == nullptr) return;
    uint32_t count = 0;
    const DLNote* notes = NotesOf(track, &count);
    float earliest = group->scriptStart;
    bool any = false;
    for (uint32_t k = 0; k < members->count; ++k) {
        if (members->indexes[k] >= count) continue;
        // The first usable note seeds the minimum, not the group's start, which would otherwise
        // win as the smaller value. For a group at 4.0 with notes at 4.12 and 4.30 the earliest is
        // 4.12, so the copies move 0.12 earlier.
        earliest = any ? std::min(earliest, notes[members->indexes[k]].start) : notes[members->indexes[k]].start;
        any = true;
    }
    EditLockGuard guard;
    NoteSet* linked = any ? NoteSetAppendNew(static_cast<int16_t>(track), members->count, false) : nullptr;
    if (linked != nullptr) {
        std::copy(members->indexes, members->indexes + members->count, linked->indexes);
        linked->count = members->count;
        linked->start = earliest;
        linked->end = members->end;
        const uint32_t copies = NoteSetCopyToTrack(linked->id, destination, false, kKeepLayerId, false,
                                                   group->scriptStart, -1.0f);
        if (copies != kNoteSetNoId) NoteSetRemove(copies);
        NoteSetRemove(linked->id);
    }
    NoteSetFree(members);
}

// Step 6: the rendered track's groups of pitches the FepCut lacks go into the FepCut's track.
void AddNewPitches(int32_t track, int32_t category, int32_t cut) {
    // Without both tracks the function ends here, and nothing is copied, saved or announced.
    const int32_t cutTrack = FepListEntries[category].cuts[cut].track;
    DLTrack* rendered = DLTrackRecord(track);
    DLTrack* target = DLTrackRecord(cutTrack);
    if (cutTrack < 0 || rendered == nullptr || target == nullptr) return;
    // The pitches present before this import, so that the copies of one import do not hide each other.
    std::vector<float> present;
    for (const NoteGroupNode* group = target->groupHead; group != nullptr; group = group->next) {
        present.push_back(FirstMemberPitch(cutTrack, group));
    }
    for (const NoteGroupNode* group = rendered->groupHead; group != nullptr; group = group->next) {
        const float pitch = FirstMemberPitch(track, group);
        // 0 means that the group has no usable member. It cannot be confused with a rendered
        // pitch, as those start at 1.
        if (pitch == 0.0f) continue;
        // The tolerance is there because pitches already in the FepCut need not be whole numbers:
        // a group at 60.3 counts as 60 being there, one at 60.6 does not.
        const bool there = std::any_of(present.begin(), present.end(),
                                       [pitch](float known) { return std::fabs(known - pitch) <= 0.5f; });
        if (!there) CopyGroup(track, group, cutTrack);
    }
    DLNormaliseSoundGroups(category, cut);
    FepListEntries[category].cuts[cut].fingerprint = 0;
    const FepListEntry& entry = FepListEntries[category];
    DLSaveProject(entry.documentPath, category, true, false, false, entry.track, false, 0);
    FepListSetChanged(category, false, -1);
    DLBuildSoundPalette();
    // The panel is told last, once the Fep is saved and the palette rebuilt.
    DocumentChangeRecord reveal;
    reveal.change = DocumentChange::FepShownInPanel;
    reveal.fep = category;
    reveal.value = cut;
    AnnounceDocumentChange(reveal);
}

// Step 7: the rendered file and the rendered Fep go. The Fep is found again by its id, as saving and
// the palette rebuild may have changed the list, and removed at once: unloading it first would ask
// whether to save the temporary Fep this import changed.
void RemoveRendered(uint32_t fepId, const std::u16string& sourcePath) {
    DeleteFileChecked(sourcePath.c_str());
    int32_t index = -1;
    FepListFindById(fepId, &index, nullptr);
    if (index >= 0) FepListRemoveFep(index, true, true, 0, true);
}

}  // namespace

bool DLImportRenderedSamples(int32_t fepIndex) {
    // The sign is checked before the cast, which would turn a negative index into a huge unsigned
    // one.
    if (fepIndex < 0 || static_cast<uint32_t>(fepIndex) >= FepListCount) return false;
    if (!FepListEnsureLoaded(fepIndex, nullptr, 0)) return false;
    char16_t pluginName[kRenderedSampleNameUnits];
    char16_t instrumentName[kRenderedSampleNameUnits];
    RenderedSampleNumbers numbers{};
    // A copy, not a reference into the entry: RemoveRendered needs the path after the list may
    // have changed.
    const std::u16string sourcePath = FepListEntries[fepIndex].sourcePath;
    if (sourcePath.empty() ||
        !DLParseRenderedSampleName(sourcePath.c_str(), pluginName, instrumentName, &numbers, nullptr)) {
        return false;
    }
    const int32_t track = FepListEntries[fepIndex].track;
    if (track < 0 || DLTrackRecord(track) == nullptr) return false;
    // The id is noted while fepIndex is still good. After FepCreate and the save, the rendered Fep
    // is reached through this id instead.
    const uint32_t renderedId = FepListEntries[fepIndex].fepId;

    const float slot = static_cast<float>(VstRenderedSlotSeconds(nullptr));
    GroupSlots(track, numbers, slot);

    int32_t category = FepListFindByName(pluginName);
    if (category < 0) {
        // If the category Fep cannot be created, the rendered Fep and its file still go and the
        // result is true: it tells that the import is over, not that notes were taken.
        category = FepCreate(pluginName, 0, 0, 1);
        if (category < 0) {
            RemoveRendered(renderedId, sourcePath);
            return true;
        }
    } else if (!FepListEnsureLoaded(category, nullptr, 0)) {
        FepListRemoveFep(fepIndex, true, true, 0, true);
        return false;
    }
    // An instrument seen before reuses its FepCut and gains only the missing pitches; a new one
    // gets a FepCut whose index is written to cut. If cut is still negative after that, the
    // copying is skipped but the clean-up below runs all the same.
    int32_t cut = FepCutFindByName(category, instrumentName);
    if (cut < 0) FepCutAdd(category, instrumentName, 0, &cut, 0, 1);
    // Making the category Fep may have moved the rendered Fep's document; find its track again.
    const int32_t renderedTrack = TrackOfFepId(renderedId, true);
    if (cut >= 0 && renderedTrack >= 0) AddNewPitches(renderedTrack, category, cut);
    RemoveRendered(renderedId, sourcePath);
    return true;
}

void DLQueueRenderedSampleImport(uint32_t fepId) {
    // The id is captured rather than an index, because the list may change before the queue runs
    // this; the index is looked up at that moment.
    PostToMainQueue([fepId] {
        int32_t index = -1;
        FepListFindById(fepId, &index, nullptr);
        if (index >= 0) DLImportRenderedSamples(index);
    });
}
