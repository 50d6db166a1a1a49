/*
 * Owns one control and passes each request on to it. Named requests go through InvokeByName, which
 * finds the DISPID, and then through Invoke, where callers with a number enter directly; the
 * lookups hand the control to free functions instead. A failed dispatch comes back as a status in
 * InvokeResult, which the two functions at the end turn into a phrase or a protocol code.
 */
#include "host/ControlHost.h"

#include "control/TaveskCtrl.h"

// The first control is made by Renew, so that it is set up just as a later replacement is. The
// host keeps only a reference to ui, which must outlive it.
CControlHost::CControlHost(IHostUi& ui) : m_ui(ui) { Renew(); }

// Defined here because the header only declares CTaveskCtrl, and unique_ptr cannot delete an
// incomplete type.
CControlHost::~CControlHost() = default;

void CControlHost::Renew() {
    m_pCtrl.reset();  // the old control closes its dictionary before the new one is built
    m_pCtrl = std::make_unique<CTaveskCtrl>();
    // The new control gets the same UI object, so its dialogs and messages go where those of the
    // old one went.
    m_pCtrl->SetHostUi(&m_ui);
}

InvokeResult CControlHost::Invoke(int nDispId, InvokeKind kind,
                                  const std::vector<std::string>& args) {
    // The leading :: picks the free function; without it the name would find this member, which
    // takes no control, and not compile.
    return ::Invoke(*m_pCtrl, nDispId, kind, args);
}

InvokeResult CControlHost::InvokeByName(std::string_view name, InvokeKind kind,
                                        const std::vector<std::string>& args) {
    const DispEntry* entry = FindDispEntry(name, DispScope::hostOnly);
    // An unknown name stops here, without a call to the control, as a status and not as an
    // exception.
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

InvokeResult CControlHost::Resolve(const std::string& address, ResolvedAddress& out,
                                   ResolvedFields fields) {
    return ResolveThroughControl(*m_pCtrl, address, out, fields);
}

std::vector<CAddressParts> CControlHost::FindAddressParts(const std::string& szPostCode) {
    return ::FindAddressParts(*m_pCtrl, szPostCode);
}

std::string CControlHost::BuildBarcode(const std::string& szPostCode,
                                       const std::string& szAddress2) {
    return BarcodeOfCode(*m_pCtrl, szPostCode, szAddress2);
}

std::vector<COfficeAddress> CControlHost::FindOffices(const std::string& szPostCode) {
    return FindCodeOffices(*m_pCtrl, szPostCode);
}

std::vector<CSourceEdition> CControlHost::Editions() const { return DictionaryEditions(*m_pCtrl); }

std::map<std::string, std::vector<std::string>> CControlHost::CodeAddresses() const {
    return EveryCodeAddresses(*m_pCtrl);
}

bool CControlHost::IsModified() const { return m_pCtrl->IsModified(); }

void CControlHost::ClearModified() { m_pCtrl->SetModifiedFlag(false); }

namespace {

// What each failed status of Invoke is called in the host protocol, and what it means.
struct InvokeFailureText {
    InvokeStatus status;
    const char* pszCode;
    const char* pszMeaning;
};

// One row for each failing status. There is none for ok, which is how both functions below come to
// answer "" for it.
constexpr InvokeFailureText kInvokeFailures[] = {
    {InvokeStatus::unknownMember, "unknown-member", "no such member"},
    {InvokeStatus::wrongKind, "wrong-kind",
     "a property used as a method or a method as a property"},
    {InvokeStatus::readOnly, "read-only", "the property is read-only"},
    {InvokeStatus::badArgCount, "bad-arg-count", "wrong number of arguments"},
    {InvokeStatus::exception, "exception", "the member failed"},
};

const InvokeFailureText* FailureText(InvokeStatus status) {
    for (const InvokeFailureText& text : kInvokeFailures) {
        if (text.status == status) return &text;
    }
    return nullptr;
}

}  // namespace

std::string DescribeInvokeFailure(const InvokeResult& result) {
    // The member's own text comes first as it says more; an exception without text falls through
    // to "the member failed".
    if (result.status == InvokeStatus::exception && !result.error.empty()) return result.error;
    const InvokeFailureText* text = FailureText(result.status);
    return text ? text->pszMeaning : "";
}

const char* InvokeFailureCode(InvokeStatus status) {
    const InvokeFailureText* text = FailureText(status);
    return text ? text->pszCode : "";
}
