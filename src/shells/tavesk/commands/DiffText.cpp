/*
 * Turns a list of code changes into tab-separated text under a heading, and counts the changes by
 * kind. Both functions only read the list, so they can be called in either order.
 */
#include "commands/DiffText.h"

#include "dictionary/Records.h"

namespace {

// The addresses of a code as one field: " / " between them.
std::string JoinAddresses(const std::vector<std::string>& addresses) {
    std::string joined;
    for (const std::string& address : addresses) {
        // Two addresses A and B give "A / B"; a code without addresses on one side gives an empty
        // field.
        if (!joined.empty()) joined += " / ";
        joined += address;
    }
    return joined;
}

}  // namespace

std::string CodeChangesText(const std::vector<CCodeChange>& changes, TextEncoding encoding) {
    std::string text = "change\tcode\told\tnew\n";
    // Indexed by m_kind, so the words must stand in the order of the enumerators' values.
    static const char* const kKinds[] = {"added", "removed", "changed"};
    for (const CCodeChange& change : changes) {
        text += std::string(kKinds[change.m_kind]) + "\t" + FormatPostCode(change.m_strCode) +
                "\t" + FromControlText(JoinAddresses(change.m_old), encoding) + "\t" +
                FromControlText(JoinAddresses(change.m_new), encoding) + "\n";
    }
    return text;
}

CChangeCounts CountCodeChanges(const std::vector<CCodeChange>& changes) {
    CChangeCounts counts;
    for (const CCodeChange& change : changes) {
        if (change.m_kind == CCodeChange::added) ++counts.nAdded;
        if (change.m_kind == CCodeChange::removed) ++counts.nRemoved;
        if (change.m_kind == CCodeChange::changed) ++counts.nChanged;
    }
    return counts;
}
