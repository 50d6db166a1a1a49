// The answer in one municipality, filled from the town record chosen (resolve/AddressText.h).
#include "resolve/AddressText.h"

#include <algorithm>

#include "resolve/Trace.h"

void AnswerWith(const CTownChooser& chooser, const CTownCandidate& choice,
                const CAddressText& address, std::size_t from, const std::string& put,
                std::size_t putCompared, CAddressResolution& out, std::string* pTrace) {
    if (!choice.Found()) return;
    const CDetail& record = chooser.Records()[choice.nRecord];
    const std::vector<FoldGap>& gaps = address.aGaps;
    out.nMatchLevel = MatchLevelOf(choice);
    out.strPostCode = FormatPostCode(record.m_strCode);
    for (const int k : chooser.UndecidedRecords(choice)) {
        const CDetail& r = chooser.Records()[k];
        out.aCandidates.push_back({FormatPostCode(r.m_strCode), r.m_strTown, r.m_strNote});
    }
    if (!out.aCandidates.empty()) {
        out.nMatchLevel = MATCH_UNDECIDED;
        TraceLine(pTrace, [&] {
            std::string line = "undecided:";
            for (const CAddressCandidate& c : out.aCandidates)
                line += " " + c.strCode + " " + c.strTown + "(" + c.strNote + ")";
            return line;
        });
    }
    std::string& szAddress2 = out.strAddress2;
    szAddress2 = put + address.strText.substr(TextOffsetOf(gaps, from));
    const std::string& street = chooser.Street();
    if (choice.IsTownLevel() && (choice.nTownEnd != 0 || !street.empty())) {
        // The candidate's positions count from the town part, after a street designation (which
        // alone names the place when a note lists it and no town follows), in the rest: `put`,
        // then the address from `from`.
        const std::size_t end = street.size() + choice.nTownEnd;
        const std::size_t townEnd =
            end <= putCompared ? std::min(end, put.size())
                               : put.size() + TextOffsetOf(gaps, from + end - putCompared) -
                                     TextOffsetOf(gaps, from);
        out.nTownEnd = std::min(townEnd, szAddress2.size());
        TraceLine(pTrace,
                  [&] { return "after the town name: " + szAddress2.substr(out.nTownEnd); });
    }
}
