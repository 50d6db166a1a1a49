#include "control/Dispatch.h"

#include <exception>

#include "control/TaveskCtrl.h"
#include "platform/MbString.h"

constexpr DispScope kAll = DispScope::automation;
constexpr DispScope kHost = DispScope::hostOnly;

const std::array<DispEntry, 17> kDispatchTable = {{
    {"szFullAddress", 1, DispKind::property, 0, DispType::string, kAll},
    {"szAddress1", 2, DispKind::property, 0, DispType::string, kAll},
    {"szAddress2", 3, DispKind::property, 0, DispType::string, kAll},
    {"szPostCode", 4, DispKind::property, 0, DispType::string, kAll},
    {"szBarcode", 5, DispKind::property, 0, DispType::string, kAll},
    {"Initialize", 6, DispKind::method, 1, DispType::boolean, kAll},
    {"AddressChoice", 7, DispKind::method, 1, DispType::string, kAll},
    {"GetAddress", 8, DispKind::method, 1, DispType::string, kAll},
    // How far the last resolution matched: "none", "prefecture", ... "building".
    {"szMatch", 9, DispKind::readOnlyProperty, 0, DispType::string, kAll},
    // Resolves like an assignment of szFullAddress and answers the steps it took, one a line.
    {"ExplainAddress", 10, DispKind::method, 1, DispType::string, kHost},
    // The postal code written before the last address when it is not the code the address
    // resolved to (none resolved included), else "".
    {"szWrittenCode", 11, DispKind::readOnlyProperty, 0, DispType::string, kHost},
    // The former municipality name that the last resolution read (「幡豆郡一色町」), "" for none.
    {"szFormer", 12, DispKind::readOnlyProperty, 0, DispType::string, kHost},
    // What holds a postal code: "area", "office" or "po-box"; "" when nothing does.
    {"GetKind", 13, DispKind::method, 1, DispType::string, kAll},
    // The name of the large office or PO box that holds a code, "" for an area code.
    {"GetOfficeName", 14, DispKind::method, 1, DispType::string, kAll},
    // The reading of that name in full-width katakana.
    {"GetOfficeKana", 15, DispKind::method, 1, DispType::string, kAll},
    // The reading of GetAddress's answer (prefecture, municipality, town) in full-width katakana.
    {"GetAddressKana", 16, DispKind::method, 1, DispType::string, kAll},
    // The reading of the last resolution's address as far as it matched.
    {"szKana", 17, DispKind::readOnlyProperty, 0, DispType::string, kAll},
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

namespace {

std::string* PropertyMember(CTaveskCtrl& ctrl, int nDispId) {
    switch (nDispId) {
        case 1:
            return &ctrl.m_szFullAddress;
        case 2:
            return &ctrl.m_szAddress1;
        case 3:
            return &ctrl.m_szAddress2;
        case 4:
            return &ctrl.m_szPostCode;
        case 5:
            return &ctrl.m_szBarcode;
        default:
            return nullptr;
    }
}

// Stores the value, then runs the property's change handler, also when the value is unchanged.
void PutProperty(CTaveskCtrl& ctrl, int nDispId, const std::string& value) {
    // The reading is the last resolution's, whatever is written after it; a new one replaces it.
    if (nDispId != 1) ctrl.SettleKanaQuietly();
    *PropertyMember(ctrl, nDispId) = value;
    if (nDispId == 1) {
        ctrl.OnSzFullAddressChanged();
    } else {
        ctrl.OnPropertyChanged();
    }
}

DispValue CallMethod(CTaveskCtrl& ctrl, int nDispId, const std::string& arg) {
    DispValue result;
    switch (nDispId) {
        case 6:
            result.type = DispType::boolean;
            result.b = ctrl.Initialize(arg);
            break;
        case 7:
            result.str = ctrl.AddressChoice(arg);
            break;
        case 8:
            result.str = ctrl.GetAddress(arg);
            break;
        case 10:
            result.str = ctrl.ExplainAddress(arg);
            break;
        case 13:
            result.str = ctrl.GetKind(arg);
            break;
        case 14:
            result.str = ctrl.GetOfficeName(arg);
            break;
        case 15:
            result.str = ctrl.GetOfficeKana(arg);
            break;
        case 16:
            result.str = ctrl.GetAddressKana(arg);
            break;
        default:
            break;
    }
    return result;
}

}  // namespace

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
        if (kind == InvokeKind::propertyGet && nDispId == 9) {
            result.value.str = MatchLevelName(ctrl.m_nMatchLevel);
        } else if (kind == InvokeKind::propertyGet && nDispId == 11) {
            result.value.str = ctrl.WrittenCodeDisagreement();
        } else if (kind == InvokeKind::propertyGet && nDispId == 12) {
            result.value.str = ctrl.m_strFormer;
        } else if (kind == InvokeKind::propertyGet && nDispId == 17) {
            result.value.str = ctrl.Kana();
        } else if (kind == InvokeKind::propertyGet) {
            result.value.str = *PropertyMember(ctrl, nDispId);
        } else if (kind == InvokeKind::propertyPut) {
            PutProperty(ctrl, nDispId, args[0]);
        } else {
            result.value = CallMethod(ctrl, nDispId, args[0]);
        }
    } catch (const std::exception& e) {
        result.status = InvokeStatus::exception;
        result.error = e.what();
    }
    return result;
}
