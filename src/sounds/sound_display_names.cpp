// Display names of sounds and instrument glyphs (see sound_display_names.h).
#include "sounds/sound_display_names.h"

#include <initializer_list>

#include "platform/collation.h"
#include "platform/wide_string.h"
#include "recognition/instrument_definitions.h"
#include "document/effects/palette_entry.h"

namespace {

// One renaming rule: category and sample together form the key and shown is the replacement. The
// rows point at string literals, so nothing is owned or freed.
struct DisplayRow {
    const char16_t* category;
    const char16_t* sample;
    const char16_t* shown;
};

// The FepCut names of the shipped category Feps that are shown under another name.
constexpr DisplayRow kDisplayRows[] = {
    {u"#Instrument One Shots#", u"65_Fm_Bass_SP_33_01", u"Bass FM Distorted - G1"},
    {u"#Instrument One Shots#", u"78_GuitarWahPluck_SP_269_01", u"Guitar Wah Wah - Bb3"},
    {u"#Instrument One Shots#", u"115_C_ShaftWahGuitar_725", u"Guitar Wah Wah - Chords"},
    {u"#Instrument One Shots#", u"180_Gm_Violin7-8_SP_197_01", u"Violin Solo"},
    {u"#Instrument One Shots#", u"C_Retroguitarbass_326_01", u"Bass Guitar - C2"},
    {u"#Instrument One Shots#", u"Cm_Cm7SombreElGuitar_01_577", u"Guitar Electric 1 - Chord C3"},
    {u"#Instrument One Shots#", u"Em_Minor7Short1Guitar_725", u"Guitar Electric 2 - Chord B4"},
    {u"#Instrument One Shots#", u"F#_OrchyPad_95_SP", u"Bass Pad - F#1"},
    {u"#Instrument One Shots#", u"Fm_XLeadHit_SP_199_01", u"Synth Lead - C6"},
    {u"#Instrument One Shots#", u"G#m_ChordAcGuitar_01_577", u"Guitar Acoustic - Chord Eb2"},
    {u"#Instrument One Shots#", u"GrandPianoLong_55_F#6_78_SP", u"Piano Grand  - F#5"},
    {u"#Kicks#", u"36_909Kick_820", u"Kick 909 1"},
    {u"#Kicks#", u"41_909Kick_820 6", u"Kick 909 2"},
    {u"#Kicks#", u"Fm_TubeSubKick_02_801 3", u"Kick 1"},
    {u"#Kicks#", u"TubeKick_04_801", u"Kick 2"},
    {u"#Kicks#", u"TubeKick_05_801", u"Kick 3"},
    {u"#Snares#", u"38_909Snare_820", u"Snare 909 1"},
    {u"#Snares#", u"38_Tube808Snare_801", u"Snare 808 1"},
    {u"#Snares#", u"909Snare_820", u"Snare 909 2"},
    {u"#Snares#", u"Tube808Snare_04_801", u"Snare 808 2"},
    {u"#Snares#", u"TubeSnare_01_801", u"Snare 808 3"},
    {u"#Toms#", u"45_Tube808MidTom_801", u"Tom 808 - Mid"},
    {u"#Toms#", u"48_Tube808MidConga_801", u"Conga 808 - Mid"},
    {u"#Toms#", u"50_909HiTom_820", u"Tom 909 - Hi"},
    {u"#Toms#", u"50_Tube808HiConga_801", u"Conga 808 - Hi "},
    {u"#Toms#", u"909MidTom_02_820", u"Tom 909 1 - Mid"},
    {u"#Toms#", u"909MidTom_03_820", u"Tom 909 2 - Mid"},
    {u"#Hi-Hats & Cymbals#", u"42_909CHiHat_820", u"Hi-Hat 909 - Closed"},
    {u"#Hi-Hats & Cymbals#", u"44_909CHiHat_820", u"Hi-Hat 909 1 - Open"},
    {u"#Hi-Hats & Cymbals#", u"46_909OHiHat_820", u"Hi-Hat 909 2 - Open"},
    {u"#Hi-Hats & Cymbals#", u"909Ride_02_820", u"Ride 909"},
    {u"#Hi-Hats & Cymbals#", u"Tube808Cymbal_02_801", u"Cymbal 808"},
    {u"#Hi-Hats & Cymbals#", u"Tube808HiHat_01_801", u"Hi-Hat 808 - Closed"},
    {u"#Claps#", u"39_909Clap_820", u"Clap 909"},
    {u"#Claps#", u"39_Tube808Clap_801", u"Clap 808"},
    {u"#Percussion One Shots#", u"00_BongoHiClosed_SP_10_01", u"Snare Filtered"},
    {u"#Percussion One Shots#", u"38_MinimalSnare_847", u"Snare Decay"},
    {u"#Percussion One Shots#", u"48_BoogieHConga_02_771", u"Snare Electronic 1"},
    {u"#Percussion One Shots#", u"BoogieClave_01_771", u"Clave 1"},
    {u"#Percussion One Shots#", u"BowHitWaterphone_05_598", u"Snare Cymbal"},
    {u"#Percussion One Shots#", u"CircSlitHead1LogDrum_02_598", u"Snare Electronic 2"},
    {u"#Percussion One Shots#", u"DampeningThunderDrum_02_598", u"Snare Air"},
    {u"#Percussion One Shots#", u"Darbuka_47_76_SP", u"Darbuka 1"},
    {u"#Percussion One Shots#", u"Darbuka_92_76_SP", u"Darbuka 2"},
    {u"#Percussion One Shots#", u"KlakSticks_730", u"Sticks Hit"},
    {u"#Percussion One Shots#", u"OrangeGalaxyShaker_02_598", u"Shaker Hit"},
    {u"#Percussion One Shots#", u"Rattles_83_76_SP", u"Rattle Hit 1"},
    {u"#Percussion One Shots#", u"Rattles_126_76_SP", u"Rattle Hit 2"},
    {u"#Percussion One Shots#", u"RIQ_13_76_SP", u"Rim Shot Electronic 1"},
    {u"#Percussion One Shots#", u"SqrSlitHead5LogDrum_02_598", u"Rim Shot Electronic 2"},
    {u"#Percussion One Shots#", u"ToneTambourinDjembe_02_730", u"Djembe Tambourine"},
    {u"#SFX One Shots#", u"25_LongRiser_SP_356_37", u"Riser Mini 1"},
    {u"#SFX One Shots#", u"25_Percussion_SP_356_64", u"Percussion Electronic 1"},
    {u"#SFX One Shots#", u"AlienVoice_05_SP", u"Voice Alien 1"},
    {u"#SFX One Shots#", u"Am_AlienBrownVox_01_679", u"Voice Alien 2"},
    {u"#SFX One Shots#", u"BustedRiser_01_658", u"Riser Mini 2"},
    {u"#SFX One Shots#", u"Dm_GhostInTheMachineFx_01_660", u"Percussion Electronic 2"},
    {u"#SFX One Shots#", u"EngineStartRiser_01_658", u"Riser Mini 3"},
    {u"#SFX One Shots#", u"EventHorizon_04_312_SP", u"Riser Mini 4"},
    {u"#SFX One Shots#", u"FuturisticMovements_82_342", u"Riser Mini 5"},
    {u"#SFX One Shots#", u"Granulator_FX_09_SP", u"Riser Mini 6"},
    {u"#SFX One Shots#", u"HeavyWhooshes_15_342", u"Whoosh Mini 1"},
    {u"#SFX One Shots#", u"HybridFX_14_335_SP", u"Air Crackle"},
    {u"#SFX One Shots#", u"InsightLament_400", u"Tone Noise"},
    {u"#SFX One Shots#", u"Interference_12_SP", u"Whoosh Low Quiet"},
    {u"#SFX One Shots#", u"OldPaperOpenHiHat_01_623", u"Snare Tear"},
    {u"#SFX One Shots#", u"SpeedRiser_01_658", u"Riser Mini 7"},
    {u"#SFX One Shots#", u"SweepDark_28_SP", u"Whoosh Mini 2"},
    {u"#SFX One Shots#", u"VinylStopFX_01_661", u"Vinyl Spin Back Alien"},
    {u"#SFX One Shots#", u"Watery_FX_06_SP", u"Riser Mini 8"},
    {u"#SFX One Shots#", u"WindyImpact_01_545", u"Impact Wind"},
    {u"#Classic Drum Kit#", u"Bass Drum", u"Kick"},
    {u"#Classic Drum Kit#", u"Snare Drum", u"Snare"},
    {u"#Classic Drum Kit#", u"Tom Tom - Hi", u"Tom - Hi"},
    {u"#Classic Drum Kit#", u"Tom Tom - Low", u"Tom - Low"},
    {u"#Classic Drum Kit#", u"Hi Hat - Closed", u"Hi-Hat - Closed"},
    {u"#Classic Drum Kit#", u"Hi Hat - Open", u"Hi-Hat - Open"},
    {u"]Downtempo & Ambient[", u"60_Beat_08_80_SP", u"Downtempo 1 - 60 BPM"},
    {u"]Downtempo & Ambient[", u"80_Fm_HushBassDrums_851", u"Downtempo 2 - 80 BPM"},
    {u"]Downtempo & Ambient[", u"120_SlowmovePercussion_01_584", u"Downtempo 3 - 120 BPM"},
    {u"]Downtempo & Ambient[", u"F#m_Thin_Rice_332_SP", u"Ambient Reverb 1 - Chord G#3"},
    {u"]Downtempo & Ambient[", u"Fs_Hypnotic_CakeDust_332_SP", u"Ambient Reverb 2 - Chord Bb2"},
    {u"]Drum & Bass[", u"150_ScissorsDrums_02_649", u"Drum & Bass 1 - 150 BPM"},
    {u"]Drum & Bass[", u"174_DepthsDrums_08_846", u"Drum & Bass 2 - 174 BPM"},
    {u"]Drum & Bass[", u"174_DrumLoop_29_161_SP", u"Drum & Bass 3 - 174 BPM"},
    {u"]Drum & Bass[", u"175_IronBreak_03_178_SP", u"Drum & Bass 4 - 175 BPM"},
    {u"]Drum & Bass[", u"175_RollersBeats_SP_60_34", u"Drum & Bass 5 - 175 BPM"},
    {u"]Hip Hop[", u"74_RockWitMeBeat_03_595", u"Hip Hop 1 - 74 BPM"},
    {u"]Hip Hop[", u"77_Perc_01_90_SP", u"Hip Hop 2 - 77 BPM"},
    {u"]Hip Hop[", u"90_Robotic_01_90_SP", u"Hip Hop 3 - 90 BPM"},
    {u"]Hip Hop[", u"91_VinylDrums_01_685", u"Hip Hop 4 - 91 BPM"},
    {u"]Hip Hop[", u"95_ClapYourhands_SP_52_01", u"Hip Hop 5 - 95 BPM"},
    {u"]House & Techno[", u"118_DubTechnoDrums_06_715", u"House & Techno 1 - 118 BPM"},
    {u"]House & Techno[", u"120_DrumFul_02_480", u"House & Techno 2 - 120 BPM"},
    {u"]House & Techno[", u"122_Pumpit_01_20_SP", u"House & Techno 3 - 122 BPM"},
    {u"]House & Techno[", u"125_HR16CstmDrms_10_14_SP", u"House & Techno 4 - 125 BPM"},
    {u"]House & Techno[", u"126_TribalShotDrums_27_SP", u"House & Techno 5 - 126 BPM"},
    {u"]Reggae Dub[", u"130_DrumsExample_SP_88_01", u"Reggae Dub 1 - 130 BPM"},
    {u"]Reggae Dub[", u"130_SteppaDrums_SP_222_05", u"Reggae Dub 2 - 130 BPM"},
    {u"]Reggae Dub[", u"170_GrimeBeater_01_149_SP", u"Grime 1 - 170 BPM"},
    {u"]Reggae Dub[", u"175_RootsDrums_01_87_SP", u"Reggae Dub 3 - 175 BPM"},
    {u"]Reggae Dub[", u"DubstepBeats_250_20c", u"Dubstep 1 - 140 BPM"},
    {u"]Rock & Pop[", u"107_DawnDrumsFull_319_SP_01", u"Rock & Pop 1 - 107 BPM"},
    {u"]Rock & Pop[", u"110_Drums_10_724", u"Rock & Pop 2 - 110 BPM"},
    {u"]Rock & Pop[", u"111_PeppyAcousticBeat_01_577", u"Rock & Pop 3 - 111 BPM"},
    {u"]Rock & Pop[", u"117_BoxyDrums_829", u"Rock & Pop 4 - 117 BPM"},
    {u"]Rock & Pop[", u"160_RockGod_SP_01", u"Rock & Pop 5 - 160 BPM"},
    {u"]World Music[", u"60_TablaRoom_13_239_SP", u"Tabla 1 - 60 BPM"},
    {u"]World Music[", u"92_Tabla_319_SP_01", u"Tabla 2 - 92 BPM"},
    {u"]World Music[", u"94_Percussion_20_76_SP", u"Percussion 1 - 94 BPM"},
    {u"]World Music[", u"110_Break_18_12_SP", u"Breakbeat 1 - 110 BPM"},
    {u"]World Music[", u"120_AfroPerc_SP_9_25", u"Percussion 2 - 120 BPM"},
    {u"]Soul Jazz Funk Disco[", u"80_RAndBBeat_01_614", u"RnB 1 - 80 BPM"},
    {u"]Soul Jazz Funk Disco[", u"84_OneMoreTimeDrums_01_687", u"Funk 1 - 84 BPM"},
    {u"]Soul Jazz Funk Disco[", u"95_SpritelyAcDrums_01_575", u"Jazz 1 - 95 BPM"},
    {u"]Soul Jazz Funk Disco[", u"100_ShortAcDrums_01_575", u"Funk 2 - 100 BPM"},
    {u"]Soul Jazz Funk Disco[", u"125_DiscoDrums_028_172_SP", u"Disco 1 - 125 BPM"},
};

// Matches anywhere in the name, not only at word boundaries, so a short word also hits inside
// longer ones. The order of the tests in DLInstrumentIconGlyph depends on this.
bool Has(const char16_t* name, const char16_t* word) { return FindWideSubstring(name, word, 0, 0, nullptr) != 0; }

bool HasAny(const char16_t* name, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words) {
        if (Has(name, word)) return true;
    }
    return false;
}

}  // namespace

// Scans the table from the top and takes the first row whose two keys match. For example, category
// "#kicks#" with sample "36_909kick_820" gives "Kick 909 1", while the same sample under
// "#Snares#" keeps its own name.
void DLSampleDisplayName(char16_t* out, const char16_t* category, const char16_t* sample) {
    if (out == nullptr) return;
    // Terminating out before the sample test makes a null sample give an empty name instead of
    // leaving old text behind. It also means that out must not be the buffer holding category or
    // sample, because that text would be wiped before it is compared.
    out[0] = 0;
    if (sample == nullptr) return;
    // The fallback, which stays in place when category is null or no row matches.
    const char16_t* shown = sample;
    for (const DisplayRow& row : kDisplayRows) {
        // The null test comes first, so the comparison never receives a null category. Both keys
        // must match, since a sample name alone does not select a row.
        if (category != nullptr && _wcsicoll(category, row.category) == 0 && _wcsicoll(sample, row.sample) == 0) {
            shown = row.shown;
            break;
        }
    }
    WideCopy(out, kPaletteNameCapacity, shown);
}

// A chain of tests in which the first match returns, so moving a line can change the glyph of any
// name that holds two of the words. Names with a guitar word take a separate branch at the end.
// The examples below assume that neither the drum nor the percussion words match.
uint16_t DLInstrumentIconGlyph(const char16_t* name) {
    if (name == nullptr) return 0xF8D5;
    // Drum words, then percussion words, outrank every instrument word: a name that holds one of
    // them and also "piano" or "guitar" never reaches the tests below.
    if (NameHasDrumWord(name)) return 0xF569;
    if (NameHasPercussionWord(name)) return 0xF8E2;
    // Must stay ahead of the bass test, because "bassoon" contains "bass" and would otherwise get
    // 0xF8BE.
    if (HasAny(name, {u"clarinet", u"bassoon", u"oboe"})) return 0xF8AD;
    // Guitar names skip this whole block, so "12-String Guitar" is not taken for a bowed
    // instrument by "string" and "Bass Guitar" does not reach the bass test.
    if (!HasAny(name, {u"guitar", u"lespaul", u"strat"})) {
        // "Double Bass" shares 0xF8ED with the violin family below, while "Synth Bass" gets
        // 0xF8BE, the glyph also used in the guitar branch.
        if (Has(name, u"bass")) return Has(name, u"double") ? 0xF8ED : 0xF8BE;
        // Comes before the piano test, so "Acoustic Piano" gives 0xF7A6 and not 0xF8D4.
        if (Has(name, u"acoustic")) return 0xF7A6;
        if (HasAny(name, {u"trumpet", u"trombone"})) return 0xF8E3;
        if (HasAny(name, {u"violin", u"cello", u"viola", u"string"})) return 0xF8ED;
        if (Has(name, u"sax")) return 0xF8DC;
        if (Has(name, u"piano")) return 0xF8D4;
        // The same glyph as the fallback, yet the test matters: it stops "Keyboard Loop" from
        // going on to the loop test and getting 0xF8A5.
        if (Has(name, u"keyboard")) return 0xF8D5;
        if (Has(name, u"mandolin")) return 0xF6F9;
        if (Has(name, u"kazoo")) return 0xF8C7;
        if (Has(name, u"flute")) return 0xF8B9;
        if (Has(name, u"banjo")) return 0xF8A3;
        // These words match inside others: "male" also covers "female", and "sing" also hits
        // "Single", so "Single Note" gets 0xF8EB.
        if (HasAny(name, {u"voice", u"vocal", u"male", u"sing", u"vox"})) return 0xF8EB;
        // Tested last, so that a named instrument wins over the word: "Flute Loop" gives 0xF8B9,
        // and only a name with no earlier match gives 0xF8A5.
        if (Has(name, u"loop")) return 0xF8A5;
        return 0xF8D5;
    }
    // The fragments stand for longer words: "Electric Guitar" matches through "el", "Bass Guitar"
    // through "ba". They also hit by chance, as "el" does in "Steel Guitar". A name with "lespaul"
    // or "strat" always returns here, since it contains "les" or "strat" itself, so only names
    // with "guitar" go further.
    if (HasAny(name, {u"el", u"di", u"ba", u"wa", u"les", u"strat"})) return 0xF8BE;
    // Reached only when no fragment matched: "Acoustic Guitars" gives 0xF8BF, but "Electric
    // Guitars" has already returned 0xF8BE.
    if (Has(name, u"guitars")) return 0xF8BF;
    // What remains is a single guitar without any of the fragments. "Acoustic Guitar" ends here
    // with 0xF7A6, the same glyph that the acoustic test gives to names without a guitar word.
    return 0xF7A6;
}
