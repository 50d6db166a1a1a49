/*
 * Owns one control and drives it as a script would, by dispatch id or by member name. Get, Put and
 * Call each fix an invoke kind and go through InvokeByName, which turns the name into an id for
 * Invoke. Failures come back as a status in the result, which DescribeInvokeFailure puts into
 * words.
 */
#include "ControlHost.h"

#include "control/TaveskCtrl.h"

CControlHost::CControlHost(IHostUi& ui) : m_ui(ui) { Renew(); }

CControlHost::~CControlHost() = default;

// The constructor runs this too, when there is no old control to close. Whatever was set on the
// old control, its modified flag included, goes with it.
void CControlHost::Renew() {
    m_pCtrl.reset();  // the old control closes its dictionary before the new one is built
    m_pCtrl = std::make_unique<CTaveskCtrl>();
    // A new control has not been given the UI yet, so this is repeated for each one.
    m_pCtrl->SetHostUi(&m_ui);
}

InvokeResult CControlHost::Invoke(int nDispId, InvokeKind kind,
                                  const std::vector<std::string>& args) {
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no control.
    return ::Invoke(*m_pCtrl, nDispId, kind, args);
}

InvokeResult CControlHost::InvokeByName(std::string_view name, InvokeKind kind,
                                        const std::vector<std::string>& args) {
    const DispEntry* entry = FindDispEntry(name);
    // An unknown name is answered here and never reaches the control.
    if (!entry) {
        InvokeResult result;
        result.status = InvokeStatus::unknownMember;
        return result;
    }
    return Invoke(entry->nDispId, kind, args);
}

InvokeResult CControlHost::Get(std::string_view name) {
    return InvokeByName(name, InvokeKind::propertyGet, {});
}

InvokeResult CControlHost::Put(std::string_view name, const std::string& value) {
    return InvokeByName(name, InvokeKind::propertyPut, {value});
}

InvokeResult CControlHost::Call(std::string_view name, const std::string& arg) {
    return InvokeByName(name, InvokeKind::method, {arg});
}

bool CControlHost::IsModified() const { return m_pCtrl->IsModified(); }

void CControlHost::ClearModified() { m_pCtrl->SetModifiedFlag(false); }

std::string DescribeInvokeFailure(const InvokeResult& result) {
    switch (result.status) {
        case InvokeStatus::ok:
            return "";
        case InvokeStatus::unknownMember:
            return "no such member";
        case InvokeStatus::wrongKind:
            return "a property used as a method or a method as a property";
        case InvokeStatus::badArgCount:
            return "wrong number of arguments";
        case InvokeStatus::exception:
            return result.error;
    }
    return "unknown failure";
}
