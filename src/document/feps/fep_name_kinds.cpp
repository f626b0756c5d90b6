// Name tests for built-in palettes, loop categories and origin tags. Relies on platform/collation.h
// for comparisons without regard to case and on document/feps/fep_list_table.h for the entries.
// See document/feps/fep_name_kinds.h.
#include "document/feps/fep_name_kinds.h"

#include "document/feps/fep_list_table.h"
#include "platform/collation.h"
#include "platform/wide_string.h"

namespace {

// A name that opens with `open` and either closes with `close` or has `close` after its first
// character followed directly by '.' (the same name as a file: #Classic#.fep).
bool IsDelimitedName(const char16_t* name, char16_t open, char16_t close) {
    if (name == nullptr) {
        return false;
    }
    size_t length = WideLength(name);
    if (length < 3 || name[0] != open) {
        return false;
    }
    if (name[length - 1] == close) {
        return true;
    }
    for (size_t at = 1; at + 1 < length; ++at) {
        if (name[at] == close && name[at + 1] == u'.') {
            return true;
        }
    }
    return false;
}

// The entry's name begins with tag, compared without regard to case over the tag's length.
bool NameBeginsWithTag(int32_t index, const char16_t* tag) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) {
        return false;
    }
    size_t tagLength = WideLength(tag);
    // A shorter name cannot carry the tag (the collator would compare the name's whole length).
    if (WideLength(entry->name) < tagLength) {
        return false;
    }
    return _wcsnicoll(entry->name, tag, tagLength) == 0;
}

}  // namespace

bool IsHashDelimitedName(const char16_t* name, bool alsoLoops) {
    if (alsoLoops && IsBracketDelimitedName(name)) {
        return true;
    }
    return IsDelimitedName(name, u'#', u'#');
}

bool IsBracketDelimitedName(const char16_t* name) {
    return IsDelimitedName(name, u']', u'[');
}

bool FepListIsBuiltInPalette(int32_t index, bool* isClassic, bool alsoLoops) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (isClassic != nullptr) {
        *isClassic = false;
    }
    if (entry == nullptr || !IsHashDelimitedName(entry->name, alsoLoops)) {
        return false;
    }
    if (isClassic != nullptr) {
        *isClassic = _wcsicoll(entry->name, u"#Classic#") == 0 ||
                     _wcsicoll(entry->name, u"#Classic Drum Kit#") == 0;
    }
    return true;
}

bool FepListEntryIsPalette(int32_t index) {
    const FepListEntry* entry = FepListEntryAt(index);
    return entry != nullptr && IsBracketDelimitedName(entry->name);
}

bool OriginTagProTools(int32_t index) {
    return NameBeginsWithTag(index, u"[From Pro Tools]");
}

bool OriginTagFepLink(int32_t index) {
    return NameBeginsWithTag(index, u"[From FepLink]");
}

bool OriginTagTraktor(int32_t index) {
    return NameBeginsWithTag(index, u"[From Traktor]");
}
