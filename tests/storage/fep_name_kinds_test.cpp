// What a Fep's name says about it: palette and loop category names, the two Classic palettes and the
// origin tags of Feps handed over by other applications.
#include <gtest/gtest.h>

#include "document/feps/fep_name_kinds.h"
#include "fep_list_fixture.h"

namespace {

struct DelimitedRow {
    const char16_t* name;
    bool alsoLoops;
    bool isPalette;
};

TEST(FepNameKinds, HashDelimitedNamesAndTheirFileNames) {
    // The closing '#' may be followed by an extension, as in "#Classic#.fep", but a '.' with no
    // '#' before it does not close the name. "]World Music[" appears twice so that only alsoLoops
    // can account for the different results.
    const DelimitedRow rows[] = {
        {u"#Classic#", false, true},
        {u"#Classic#.fep", false, true},       // the palette's file name
        {u"#a#", false, true},                 // shortest palette name
        {u"##", false, false},                 // too short
        {u"#abc", false, false},               // never closed
        {u"abc#", false, false},               // not opened
        {u"#ab.c", false, false},              // a '.' without a '#' before it
        {u"]World Music[", true, true},        // loop category, asked for
        {u"]World Music[", false, false},      // loop category, not asked for
        {u"]Downtempo & Ambient[.fep", true, true},
        {u"", true, false},
    };
    for (const DelimitedRow& row : rows) {
        SCOPED_TRACE(Label(row.name));
        EXPECT_EQ(IsHashDelimitedName(row.name, row.alsoLoops), row.isPalette)
            << "a Fep name was taken for the wrong kind of document";
    }
    // Null is valid input and gives false, even with loop categories asked for.
    EXPECT_FALSE(IsHashDelimitedName(nullptr, true)) << "a missing name counted as a palette";
    EXPECT_TRUE(IsBracketDelimitedName(u"]Lo-Fi[")) << "a loop category name was not recognised";
    EXPECT_FALSE(IsBracketDelimitedName(u"#Lo-Fi#")) << "a palette name was taken for a loop category";
}

class BuiltInPaletteNames : public FepListFixture {};

struct PaletteRow {
    const char16_t* name;
    bool isPalette;
    bool isClassic;
};

TEST_F(BuiltInPaletteNames, OnlyTheTwoClassicPalettesAreClassic) {
    // "#Classic Drums#" shares its beginning with "#Classic Drum Kit#" and must still not be
    // Classic, so matching a prefix is not enough. "Classic" without the '#' marks is not even a
    // palette.
    const PaletteRow rows[] = {
        {u"#Classic#", true, true},
        {u"#Classic Drum Kit#", true, true},
        {u"#classic drum kit#", true, true},  // compared without regard to case
        {u"#Strings#", true, false},
        {u"#Classic Drums#", true, false},
        {u"Classic", false, false},
    };
    for (const PaletteRow& row : rows) {
        SCOPED_TRACE(Label(row.name));
        // Entries pile up over the loop, so the index runs from 0 to 5; the list is emptied again
        // only in TearDown.
        int32_t index = AddFep(row.name);
        // Starts as the opposite of the expected value, so a call that leaves the output unwritten
        // fails the row. For "#Strings#" it starts true and must come back false.
        bool isClassic = !row.isClassic;
        EXPECT_EQ(FepListIsBuiltInPalette(index, &isClassic, false), row.isPalette)
            << "a built-in palette was not told from an ordinary Fep";
        EXPECT_EQ(isClassic, row.isClassic) << "the Classic palettes were not told from the others";
    }
    // Six entries are in the list, so 999 names none. Starting from true shows that the output is
    // cleared for a missing entry too, not left as it was.
    bool isClassic = true;
    EXPECT_FALSE(FepListIsBuiltInPalette(999, &isClassic, false)) << "a missing entry counted as a palette";
    EXPECT_FALSE(isClassic) << "a missing entry was reported as a Classic palette";
}

TEST_F(BuiltInPaletteNames, LoopCategoriesArePalettesOnlyWhenAskedFor) {
    int32_t loops = AddFep(u"]Downtempo & Ambient[");
    // FepListEntryIsPalette has no switch for loops and accepts the category as it is, while
    // FepListIsBuiltInPalette accepts it only when its last argument is true. The null output
    // pointer is allowed when the caller does not need the Classic answer.
    EXPECT_TRUE(FepListEntryIsPalette(loops)) << "a loop category entry was not seen as one";
    EXPECT_FALSE(FepListIsBuiltInPalette(loops, nullptr, false)) << "loops counted without being asked for";
    EXPECT_TRUE(FepListIsBuiltInPalette(loops, nullptr, true)) << "loops were left out when asked for";
}

struct OriginRow {
    const char16_t* name;
    bool proTools;
    bool fepLink;
    bool traktor;
};

TEST_F(BuiltInPaletteNames, OriginTagsAreReadFromTheStartOfTheName) {
    // Each name goes through all three readers, so a tag must be recognised by its own reader and
    // refused by the other two. Case is ignored and text may follow the closing bracket directly,
    // as in "[from pro tools]mix".
    const OriginRow rows[] = {
        {u"[From Pro Tools]", true, false, false},
        {u"[From Pro Tools] Vocal take", true, false, false},
        {u"[from pro tools]mix", true, false, false},
        {u"[From Pro Tool", false, false, false},  // tag cut short
        {u"Mix [From Pro Tools]", false, false, false},
        {u"[From FepLink] Bass", false, true, false},
        {u"[From Traktor] Set 2", false, false, true},
        {u"", false, false, false},
    };
    for (const OriginRow& row : rows) {
        SCOPED_TRACE(Label(row.name));
        int32_t index = AddFep(row.name);
        EXPECT_EQ(OriginTagProTools(index), row.proTools) << "the Pro Tools origin was misread";
        EXPECT_EQ(OriginTagFepLink(index), row.fepLink) << "the FepLink origin was misread";
        EXPECT_EQ(OriginTagTraktor(index), row.traktor) << "the Traktor origin was misread";
    }
    // The list still holds the eight entries from the rows, so the false result comes from the
    // index -1 and not from an empty list.
    EXPECT_FALSE(OriginTagProTools(-1)) << "no current entry still reported an origin";
}

}  // namespace
