#include "control/Dispatch.h"

#include <exception>

#include "control/CandidateText.h"
#include "control/TaveskCtrl.h"
#include "platform/MbString.h"

namespace {

constexpr DispScope kAll = DispScope::automation;
constexpr DispScope kHost = DispScope::hostOnly;

// A property that is a string member of the control.
template <std::string CTaveskCtrl::*member>
std::string GetMember(CTaveskCtrl& ctrl) {
    return ctrl.*member;
}

// Stores the value, then runs the property's change handler, also when the value is unchanged.
// The reading is the last resolution's, whatever is written after it; a new one replaces it.
template <std::string CTaveskCtrl::*member>
void PutMember(CTaveskCtrl& ctrl, const std::string& value) {
    ctrl.SettleKanaQuietly();
    ctrl.*member = value;
    ctrl.OnPropertyChanged();
}

void PutFullAddress(CTaveskCtrl& ctrl, const std::string& value) {
    ctrl.m_szFullAddress = value;
    ctrl.OnSzFullAddressChanged();
}

std::string GetMatch(CTaveskCtrl& ctrl) {
    return MatchLevelName(ctrl.LastResolution().nMatchLevel);
}
std::string GetWrittenCode(CTaveskCtrl& ctrl) { return ctrl.WrittenCodeDisagreement(); }
std::string GetFormer(CTaveskCtrl& ctrl) { return ctrl.LastResolution().strFormer; }
std::string GetKana(CTaveskCtrl& ctrl) { return ctrl.Kana(); }
std::string GetCandidates(CTaveskCtrl& ctrl) {
    return JoinCandidates(ctrl.LastResolution().aCandidates);
}

// A method of the control that takes one string and answers one.
template <std::string (CTaveskCtrl::*method)(const std::string&)>
DispValue CallString(CTaveskCtrl& ctrl, const std::string& arg) {
    DispValue result;
    result.str = (ctrl.*method)(arg);
    return result;
}

DispValue CallInitialize(CTaveskCtrl& ctrl, const std::string& arg) {
    DispValue result;
    result.type = DispType::boolean;
    result.b = ctrl.Initialize(arg);
    return result;
}

constexpr DispKind kProperty = DispKind::property;
constexpr DispKind kReadOnly = DispKind::readOnlyProperty;
constexpr DispKind kMethod = DispKind::method;
constexpr DispType kString = DispType::string;

}  // namespace

const std::array<DispEntry, 18> kDispatchTable = {{
    {"szFullAddress", 1, kProperty, 0, kString, kAll, GetMember<&CTaveskCtrl::m_szFullAddress>,
     PutFullAddress},
    {"szAddress1", 2, kProperty, 0, kString, kAll, GetMember<&CTaveskCtrl::m_szAddress1>,
     PutMember<&CTaveskCtrl::m_szAddress1>},
    {"szAddress2", 3, kProperty, 0, kString, kAll, GetMember<&CTaveskCtrl::m_szAddress2>,
     PutMember<&CTaveskCtrl::m_szAddress2>},
    {"szPostCode", 4, kProperty, 0, kString, kAll, GetMember<&CTaveskCtrl::m_szPostCode>,
     PutMember<&CTaveskCtrl::m_szPostCode>},
    {"szBarcode", 5, kProperty, 0, kString, kAll, GetMember<&CTaveskCtrl::m_szBarcode>,
     PutMember<&CTaveskCtrl::m_szBarcode>},
    {"Initialize", 6, kMethod, 1, DispType::boolean, kAll, nullptr, nullptr, CallInitialize},
    {"AddressChoice", 7, kMethod, 1, kString, kAll, nullptr, nullptr,
     CallString<&CTaveskCtrl::AddressChoice>},
    {"GetAddress", 8, kMethod, 1, kString, kAll, nullptr, nullptr,
     CallString<&CTaveskCtrl::GetAddress>},
    // How far the last resolution matched: "none", "prefecture", ... "building".
    {"szMatch", 9, kReadOnly, 0, kString, kAll, GetMatch},
    // Resolves like an assignment of szFullAddress and answers the steps it took, one a line.
    {"ExplainAddress", 10, kMethod, 1, kString, kHost, nullptr, nullptr,
     CallString<&CTaveskCtrl::ExplainAddress>},
    // The postal code written before the last address when it is not the code the address
    // resolved to (none resolved included), else "".
    {"szWrittenCode", 11, kReadOnly, 0, kString, kHost, GetWrittenCode},
    // The former municipality name that the last resolution read (「幡豆郡一色町」), "" for none.
    {"szFormer", 12, kReadOnly, 0, kString, kHost, GetFormer},
    // What holds a postal code: "area", "office" or "po-box"; "" when nothing does.
    {"GetKind", 13, kMethod, 1, kString, kAll, nullptr, nullptr, CallString<&CTaveskCtrl::GetKind>},
    // The name of the large office or PO box that holds a code, "" for an area code.
    {"GetOfficeName", 14, kMethod, 1, kString, kAll, nullptr, nullptr,
     CallString<&CTaveskCtrl::GetOfficeName>},
    // The reading of that name in full-width katakana.
    {"GetOfficeKana", 15, kMethod, 1, kString, kAll, nullptr, nullptr,
     CallString<&CTaveskCtrl::GetOfficeKana>},
    // The reading of GetAddress's answer (prefecture, municipality, town) in full-width katakana.
    {"GetAddressKana", 16, kMethod, 1, kString, kAll, nullptr, nullptr,
     CallString<&CTaveskCtrl::GetAddressKana>},
    // The reading of the last resolution's address as far as it matched.
    {"szKana", 17, kReadOnly, 0, kString, kAll, GetKana},
    // When the last resolution left its town's code undecided (szMatch "undecided"): the town's
    // records that the address leaves possible, "NNN-NNNN town（note）" joined by ","; else "".
    {"szCandidates", 18, kReadOnly, 0, kString, kAll, GetCandidates},
}};

namespace {

bool Reaches(DispScope scope, const DispEntry& entry) {
    return scope == DispScope::hostOnly || entry.scope == DispScope::automation;
}

}  // namespace

const DispEntry* FindDispEntry(int nDispId, DispScope scope) {
    for (const DispEntry& entry : kDispatchTable) {
        if (entry.nDispId == nDispId && Reaches(scope, entry)) return &entry;
    }
    return nullptr;
}

const DispEntry* FindDispEntry(std::string_view name, DispScope scope) {
    for (const DispEntry& entry : kDispatchTable) {
        if (CompareNoCase(entry.pszName, name) == 0 && Reaches(scope, entry)) return &entry;
    }
    return nullptr;
}

InvokeResult Invoke(CTaveskCtrl& ctrl, int nDispId, InvokeKind kind,
                    const std::vector<std::string>& args) {
    InvokeResult result;
    const DispEntry* entry = FindDispEntry(nDispId, DispScope::hostOnly);
    if (!entry) {
        result.status = InvokeStatus::unknownMember;
        return result;
    }
    const bool isProperty = entry->kind != DispKind::method;
    if (isProperty == (kind == InvokeKind::method)) {
        result.status = InvokeStatus::wrongKind;
        return result;
    }
    if (entry->kind == DispKind::readOnlyProperty && kind == InvokeKind::propertyPut) {
        result.status = InvokeStatus::readOnly;
        return result;
    }
    const std::size_t wanted = kind == InvokeKind::propertyGet   ? 0
                               : kind == InvokeKind::propertyPut ? 1
                                                                 : entry->nArgCount;
    if (args.size() != wanted) {
        result.status = InvokeStatus::badArgCount;
        return result;
    }
    try {
        if (kind == InvokeKind::propertyGet) {
            result.value.str = entry->get(ctrl);
        } else if (kind == InvokeKind::propertyPut) {
            entry->put(ctrl, args[0]);
        } else {
            result.value = entry->call(ctrl, args[0]);
        }
    } catch (const std::exception& e) {
        result.status = InvokeStatus::exception;
        result.error = e.what();
    }
    return result;
}
