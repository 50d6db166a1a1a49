// Address resolution: from a free-text address to prefecture, municipality, town record and
// postal code, reading the town records' notes (number ranges, lists, exclusions, buildings and
// floors, "その他") and testing the address's house numbers against them.
//
// An address goes in and a resolution value comes out (resolve/AddressResolution.h). The stages
// are folders: head/ (which municipality the head names, former names), notes/ (a note read into
// groups and conditions, and how a rest falls under them), town/ (the town record of one
// municipality, CTownChooser), former/ (an address written with a former name).
#pragma once

#include <cstdint>
#include <string>

#include "dictionary/DictionaryStore.h"
#include "resolve/AddressResolution.h"
#include "resolve/AddressText.h"
#include "resolve/head/FormerNames.h"
#include "resolve/head/HeadReading.h"
#include "resolve/town/TownChooser.h"

class CAddressResolver {
public:
    // Resolves szFullAddress against the open dictionary: strAddress1 as far as the prefecture
    // and municipality are certain, and on success strAddress2 and strPostCode; nMatchLevel says
    // how far it matched. The prefecture may be written without its suffix or left out, the
    // district left out, a designated city written without its ward: a form that fits several
    // municipalities takes the one whose towns fit the rest, and otherwise stays at the level
    // they share. A postal code written before the address and a telephone number after it are
    // set aside first (text/PastedAddress.h): the code into strWrittenCode, where it decides
    // between readings that the address alone leaves open; the number is in no result. A ward
    // name of a designated city that the dictionary does not know is set aside and the town
    // looked for in the city's wards; such an answer stays at the municipality level. When pTrace
    // is set, the steps taken are appended to it, one line each (tavesk --explain). Raises
    // CFileException when the data file cannot be read.
    CAddressResolution Resolve(const CDictionaryStore& dic, std::string szFullAddress,
                               std::string* pTrace = nullptr);

private:
    // Several municipalities have a town that fits: when every one of them gives one code and
    // decides it, that is the answer, strAddress1 as far as their names agree (岡山市北区 and
    // 岡山市南区 both have 西市, 700-0953: 「岡山県岡山市」).
    void AnswerSharedCode(const CDictionaryStore& dic, const std::vector<CHeadReading>& fitting,
                          CAddressText& address, CAddressResolution& out, std::string* pTrace);
    // The former names of the store's image (null with no image).
    static const CImageFormerNames* FormerNamesFor(const CDictionaryStore& dic);

    // Kept across resolutions: the chooser's scratch (the tables derived from the dictionary are
    // kept by its store).
    CTownChooser m_chooser;
};
