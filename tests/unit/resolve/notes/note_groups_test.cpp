// The note reader: entries of a note grouped under their place words, with the numbers and quoted
// conditions that apply after each.
#include <gtest/gtest.h>

#include "resolve/notes/NoteGroups.h"
#include "support/TestSupport.h"

namespace {

// A parsed condition list as "kind(chome,banchi,go)…;…", "!" first when it excludes.
std::string Render(const CConditionList& list) {
    std::string out = list.bExcluding ? "!" : "";
    for (const CCondition& c : list.aConditions) {
        out += std::to_string(c.nKind);
        for (const RangeEntry& e : c.aRanges) {
            out += "(" + std::to_string(e.nChome) + "," + std::to_string(e.nBanchi) + "," +
                   std::to_string(e.nGo) + ")";
        }
        out += ";";
    }
    return out;
}

// Groups as "word[qualifier]*{numbers|restrict|…}…", joined by " / "; * marks 「その他」. Numbers
// and restricts are their parsed conditions.
std::string Render(const std::vector<CNoteGroup>& groups) {
    std::string out;
    for (const CNoteGroup& g : groups) {
        if (!out.empty()) out += " / ";
        out += Utf8(g.strWord);
        if (!g.strQualifier.empty()) out += "[" + Utf8(g.strQualifier) + "]";
        if (g.bAnything) out += "*";
        for (const CNoteNumbers& n : g.aNumbers) {
            out += "{" + (n.bNumbers ? Render(n.condition) : std::string());
            for (const CConditionList& r : n.aRestrictConditions) out += "|" + Render(r);
            out += "}";
        }
    }
    return out;
}

// The expected groups, written with each condition as the text whose plain reading it is: every
// {…} and |… part of `groups` replaced by the parsed condition of its text.
std::string Expected(std::string_view groups) {
    std::string out, text;
    bool inside = false;
    for (char c : groups) {
        if (inside && (c == '|' || c == '}')) {
            if (!text.empty()) out += Render(ReadConditionList(Sj(text.c_str())));
            text.clear();
            out += c;
            inside = c == '|';
        } else if (inside) {
            text += c;
        } else {
            out += c;
            inside = c == '{';
        }
    }
    return out;
}

const struct {
    const char* note;
    const char* groups;
} kNotes[] = {
    // Numbers alone stay one list, so that a unit at its end applies to all of it.
    {"１、３、５番地", "{１、３、５番地}"},
    {"３５～３８、４１、４２丁目", "{３５～３８丁目、４１、４２丁目}"},
    {"２丁", "{２丁目}"},
    // Items after a chome's banchi that closes with its unit word keep the chome; a 「・」 after
    // the unit word lists like 「、」. A list without a unit word of its own is left as written.
    {"４丁目１～２番・１０～２７番、５丁目", "{４丁目１～２番、４丁目１０～２７番、５丁目}"},
    {"２丁目１番１～２３号、２番", "{２丁目１番１～２３号、２丁目２番}"},
    {"３丁目５、１３－４、２０番地", "{３丁目５、１３－４、２０番地}"},
    // Place words, and a word with its numbers written on.
    {"宮下", "宮下"},
    {"下川原１９０－１", "下川原{１９０－１}"},
    {"稲崎平３０２番地・３１５番地、トクサ沢", "稲崎平{３０２番地、３１５番地} / トクサ沢"},
    // Plain numbers continue a word that had numbers of its own, else belong to the town.
    {"新田１７－２、３７番地、東火行１番地", "新田{１７－２、３７番地} / 東火行{１番地}"},
    {"油駒、南東洋、１３２～１５６、３６７番地", "油駒 / 南東洋 / {１３２～１５６、３６７番地}"},
    // Numbers followed by other text are part of a place name; kanji in a name are no number.
    {"本幸、北１３号沢", "本幸 / 北１３号沢"},
    {"七百、中一里山", "七百 / 中一里山"},
    // Quotes: a word qualifies, numbers restrict; after numbers a word is a remark.
    {"渡戸沢「筍沢温泉」", "渡戸沢[筍沢温泉]"},
    {"下久保「１７４を除く」、下淋代", "下久保{|１７４を除く} / 下淋代"},
    {"１丁目「１１を除く」", "{１丁目|１１を除く}"},
    {"２丁目「６５１、６６２番地」以外、３丁目５", "{２丁目|６５１、６６２番地を除く}{３丁目５}"},
    {"１～５００「２１１番地を除く」「古町」", "{１～５００|２１１番地を除く}"},
    {"長尾山「その他」", "長尾山*"},
    {"山田その他", "山田*"},
    // The span layout stays whole for the parser.
    {"第２地割「７０～１３６」～第４地割「３～１１」",
     "{第２地割「７０～１３６」～第４地割「３～１１」}"},
    // Range towns drop their repeated word; 以降 and an open end are lower bounds.
    {"左草１地割～左草６地割", "左草{１地割～６地割}"},
    {"６６４番地以降", "{６６４番地以上}"},
    {"細原２２５９～", "細原{２２５９番地以上}"},
    // 「及び」 lists; 〔…〕 remarks go.
    {"１０４７～１２６８及び下平", "{１０４７～１２６８} / 下平"},
    {"前川原２３２～２４４番地〔東京電力福島第二原子力発電所構内〕", "前川原{２３２～２４４番地}"},
    {"", ""},
};

}  // namespace

TEST(NoteGroups, EntriesUnderTheirWords) {
    for (const auto& c : kNotes) {
        EXPECT_EQ(Render(ReadNoteGroups(Sj(c.note))), Expected(c.groups)) << c.note;
    }
}

TEST(NoteGroups, SplitTownNotes) {
    EXPECT_EQ(ReadSplitTownNote(Sj("丁目")), SPLIT_CHOMES);
    EXPECT_EQ(ReadSplitTownNote(Sj("番地")), SPLIT_REST);
    EXPECT_EQ(ReadSplitTownNote(Sj("大字")), SPLIT_REST);
    EXPECT_EQ(ReadSplitTownNote(Sj("大字、番地")), SPLIT_REST);
    EXPECT_EQ(ReadSplitTownNote(Sj("１丁目")), SPLIT_NONE);
}
