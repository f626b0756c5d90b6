// Naming and making layers (see layer_naming.h). Sections: the steps they share, the prompts, the
// instrument entry of a name, the recent list, making a layer. Main thread.
#include "editor/layer_naming.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "document/document_changes.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/tracks/layer_operations.h"
#include "document/tracks/layer_record.h"
#include "document/tracks/track_command_hooks.h"
#include "document/tracks/track_table.h"
#include "editor/side_panels.h"
#include "platform/message_box.h"
#include "platform/wide_string.h"
#include "recognition/layer_changes.h"
#include "recognition/layer_new_mark.h"
#include "sounds/instrument_entries.h"

namespace {

// ---- The steps they share ----

constexpr const char16_t* kLayerNameRefusal =
    u"Please enter a name between 1 and 127 characters long which does not include the following characters: "
    u"<>:/\\|?*#[]";
constexpr const char16_t* kNameLengthRefusal = u"Please enter a name between 1 and 127 characters long";
constexpr const char16_t* kLayerExists = u"That layer already exists.";

// The name of instrument entry id; empty for a free entry or one past the table.
std::u16string EntryName(uint16_t id) {
    // The id test stands first, so InstrumentEntryRead is not asked for an id past the table. A
    // free entry and a bad id both come back as an empty string, and the callers must tell that
    // apart from a real name.
    InstrumentEntryValues values{};
    if (id >= kLayerIdCount || !InstrumentEntryRead(id, &values) || values.name == nullptr) return {};
    return values.name;
}

// Compares exactly, case included, and a track without tables counts as having no such layer.
bool TrackHasLayerNamed(const std::u16string& name) {
    DLTrack* record = DLTrackRecord(-1);
    for (uint32_t k = 0; record != nullptr && record->tables != nullptr && k < record->layerCount; ++k) {
        if (name == record->tables->layers[k].name) return true;
    }
    return false;
}

// Free entries read as empty names, so an empty name would match the first free one;
// InstrumentNamePrompt refuses empty answers before it asks.
bool TableHasEntryNamed(const std::u16string& name) {
    for (uint16_t id = 0; id < kLayerIdCount; ++id) {
        if (EntryName(id) == name) return true;
    }
    return false;
}

std::u16string Numbered(const char16_t* base, uint32_t n) {
    // Sixteen characters hold any 32-bit number, at most ten digits and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%u", n);
    std::u16string out = base;
    out += u" (";
    for (const char* c = digits; *c != 0; ++c) out += static_cast<char16_t>(*c);
    out += u")";
    return out;
}

// The default offered for a new name: the text itself, else "text (n)" with the first n from 2 that
// taken() does not refuse.
template <typename Taken>
std::u16string FreeDefault(const char16_t* text, Taken taken) {
    if (!taken(std::u16string(text))) return text;
    // With "New Layer" and "New Layer (2)" both taken, n = 2 is refused and n = 3 gives "New Layer
    // (3)". When every number is taken the loop ends and the plain text is offered, leaving the
    // decision to the prompt's own checks.
    for (uint32_t n = 2; n < kLayerIdCount; ++n) {
        const std::u16string candidate = Numbered(text, n);
        if (!taken(candidate)) return candidate;
    }
    return text;
}

bool HasRefusedCharacter(const std::u16string& text) {
    static const std::u16string refused = u"\"*/:<>?\\|#[]";
    for (char16_t c : text) {
        if (c < 32 || refused.find(c) != std::u16string::npos) return true;
    }
    return false;
}

// The prompt loop shared by the three name prompts. refusal(text) gives the message that refuses the
// text, or null to accept.
template <typename Refusal>
bool AskName(const char16_t* prompt, const std::u16string& offered, char16_t* name, Refusal refusal) {
    // The edit buffer is larger than a valid name, so an answer that is too long arrives whole
    // enough to be refused by its length instead of being cut to fit.
    char16_t text[kLayerPromptUnits] = {};
    WideCopy(text, kLayerPromptUnits, offered.c_str());
    for (;;) {
        // Cancel leaves before name is written, so the caller's buffer keeps what it held.
        if (!FepCutServicePromptForText(prompt, text, kLayerPromptUnits)) return false;
        const std::u16string answer = text;
        const char16_t* message = refusal(answer);
        if (message == nullptr) {
            WideCopy(name, kLayerNameUnits, answer.c_str());
            return true;
        }
        ShowMessage(0, message, 0);
        // The refused text is cleared, so the next round opens with an empty field; the offered
        // default is shown only once.
        text[0] = 0;
    }
}

}  // namespace

// ---- The prompts ----

bool LayerNamePrompt(const char16_t* prompt, const char16_t* defaultText, int32_t id, bool checkDuplicates,
                     char16_t* name) {
    const std::u16string offered =
        id < 0 ? FreeDefault(defaultText, [](const std::u16string& n) { return TrackHasLayerNamed(n); })
               : std::u16string(defaultText);
    const std::u16string ownName = id >= 0 ? EntryName(static_cast<uint16_t>(id)) : std::u16string();
    return AskName(prompt, offered, name, [&](const std::u16string& answer) -> const char16_t* {
        // The limit counts the terminator, so 127 characters pass and 128 are refused.
        if (answer.empty() || answer.size() >= kLayerNameUnits || HasRefusedCharacter(answer)) return kLayerNameRefusal;
        // An entry's own name is accepted before the duplicate test; otherwise confirming a rename
        // without a change would find the layer itself and be refused.
        if (id >= 0 && answer == ownName) return nullptr;
        if (checkDuplicates && TrackHasLayerNamed(answer)) return kLayerExists;
        return nullptr;
    });
}

bool InstrumentNamePrompt(const char16_t* prompt, const char16_t* defaultText, int32_t id, bool checkDuplicates,
                          char16_t* name) {
    const std::u16string offered =
        id < 0 ? FreeDefault(defaultText, [](const std::u16string& n) { return TableHasEntryNamed(n); })
               : std::u16string(defaultText);
    const std::u16string ownName = id >= 0 ? EntryName(static_cast<uint16_t>(id)) : std::u16string();
    return AskName(prompt, offered, name, [&](const std::u16string& answer) -> const char16_t* {
        if (answer.empty() || answer.size() >= kLayerNameUnits) return kNameLengthRefusal;
        if (id >= 0 && answer == ownName) return nullptr;
        // The empty answer is already gone here, so a free entry cannot pass for a duplicate.
        if (checkDuplicates && TableHasEntryNamed(answer)) return kLayerExists;
        return nullptr;
    });
}

bool StemNamePrompt(const char16_t* prompt, const char16_t* defaultText, char16_t* name) {
    return AskName(prompt, defaultText, name, [](const std::u16string& answer) -> const char16_t* {
        return answer.empty() || answer.size() >= kStemNameUnits ? kNameLengthRefusal : nullptr;
    });
}

// ---- The instrument entry of a name ----

int32_t LayerEntryForName(const char16_t* name) {
    // First pass: reuse an entry of this name. One already used by a layer of the current track is
    // skipped, so a second layer of the same name gets an id of its own. The name must not be
    // empty, because a free entry reads as empty and would match here.
    for (uint16_t id = 0; id < kLayerIdCount; ++id) {
        if (EntryName(id) == name && DLLayerById(id, -1) == nullptr) return id;
    }
    // Second pass: only user entries are filled, so a free id below kFirstUserLayerId is left
    // alone.
    for (uint16_t id = kFirstUserLayerId; id < kLayerIdCount; ++id) {
        InstrumentEntryValues values{};
        if (InstrumentEntryRead(id, &values) && values.name != nullptr) continue;
        // The undo step is stored before the table changes, and only on this path; reusing an
        // entry in the first pass stores none.
        TrackCommandStoreUndoStep();
        // A failed definition ends the search; later free entries are not tried.
        if (!InstrumentEntryDefine(id, name)) return -1;
        return id;
    }
    return -1;
}

// ---- The recent list ----

void RecentLayersPush(uint16_t id) {
    const std::u16string name = EntryName(id);
    uint16_t kept[kRecentLayerSlots] = {};
    uint16_t count = 0;
    for (uint16_t k = 0; k < RecentLayers.count; ++k) {
        const uint16_t other = RecentLayers.ids[k];
        // Two ids can share a type name, so the name is compared as well as the id. The empty test
        // keeps unnamed entries from all counting as the same one.
        if (other == id || (!name.empty() && EntryName(other) == name)) continue;
        kept[count++] = other;
    }
    RecentLayers.ids[0] = id;
    // One slot is kept for id itself. With five slots full and no match, count is 5 and moved is
    // 4, so the oldest entry drops off; if id was already listed, count is 4 and nothing else is
    // lost.
    const uint16_t moved = std::min<uint16_t>(count, kRecentLayerSlots - 1);
    for (uint16_t k = 0; k < moved; ++k) RecentLayers.ids[k + 1] = kept[k];
    RecentLayers.count = static_cast<uint16_t>(moved + 1);
}

// ---- Making a layer ----

int32_t LayerCreateNamed(const char16_t* name, bool addToRecent) {
    // Tested before the prompt, so the user is not asked for a name that no track could take.
    if (DLTrackRecord(-1) == nullptr) return -1;
    char16_t asked[kLayerNameUnits] = {};
    if (name == nullptr) {
        // Duplicates are allowed here, since LayerEntryForName gives a repeated name another
        // entry.
        if (!LayerNamePrompt(u"Enter name for new layer:", u"New Layer", -1, false, asked)) return -1;
        name = asked;
    }
    const int32_t id = LayerEntryForName(name);
    if (id < 0) return -1;
    // The layer has to exist before the reveal request below, which refers to it by id, and before
    // the panels are rebuilt from the track.
    DLAddLayer(static_cast<uint16_t>(id), false, DLCurrentTrack, -1, false);
    if (addToRecent) RecentLayersPush(static_cast<uint16_t>(id));
    LayerRequestRevealById(static_cast<uint16_t>(id));
    SidePanelsRebuild();
    AnnounceDocumentChange({DocumentChange::TrackChanged, DLCurrentTrack});
    return id;
}
