#include "control/Dispatch.h"

#include <exception>

#include "control/TaveskCtrl.h"
#include "platform/MbString.h"

const std::array<DispEntry, 8> kDispatchTable = {{
    {"szFullAddress", 1, DispKind::property, 0, DispType::string},
    {"szAddress1", 2, DispKind::property, 0, DispType::string},
    {"szAddress2", 3, DispKind::property, 0, DispType::string},
    {"szPostCode", 4, DispKind::property, 0, DispType::string},
    {"szBarcode", 5, DispKind::property, 0, DispType::string},
    {"Initialize", 6, DispKind::method, 1, DispType::boolean},
    {"AddressChoice", 7, DispKind::method, 1, DispType::string},
    {"GetAddress", 8, DispKind::method, 1, DispType::string},
}};

const DispEntry* FindDispEntry(int nDispId) {
    for (const DispEntry& entry : kDispatchTable) {
        if (entry.nDispId == nDispId) return &entry;
    }
    return nullptr;
}

const DispEntry* FindDispEntry(std::string_view name) {
    for (const DispEntry& entry : kDispatchTable) {
        if (CompareNoCase(entry.pszName, name) == 0) return &entry;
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
        default:
            break;
    }
    return result;
}

}  // namespace

InvokeResult Invoke(CTaveskCtrl& ctrl, int nDispId, InvokeKind kind,
                    const std::vector<std::string>& args) {
    InvokeResult result;
    const DispEntry* entry = FindDispEntry(nDispId);
    if (!entry) {
        result.status = InvokeStatus::unknownMember;
        return result;
    }
    const bool isProperty = entry->kind == DispKind::property;
    if (isProperty == (kind == InvokeKind::method)) {
        result.status = InvokeStatus::wrongKind;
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
