// One control object, reached only through the dispatch table, as an automation host reaches it.
// Values are code page 932 on both sides.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/Dispatch.h"
#include "control/HostApi.h"
#include "platform/HostUi.h"

class CTaveskCtrl;

class CControlHost {
public:
    explicit CControlHost(IHostUi& ui);
    ~CControlHost();
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    // Members named as automation names them (any ASCII letter case); an unknown name answers
    // unknownMember.
    InvokeResult Get(std::string_view name);
    InvokeResult Put(std::string_view name, const std::string& value);
    InvokeResult Call(std::string_view name, const std::string& arg);
    InvokeResult Invoke(int nDispId, InvokeKind kind, const std::vector<std::string>& args);

    // One address resolved through the dispatch table (ResolveThroughControl, control/HostApi.h).
    InvokeResult Resolve(const std::string& address, ResolvedAddress& out, ResolvedFields fields);

    // Beside the automation members, as control/HostApi.h offers them: every address of a postal
    // code in its parts, and the barcode string of a code and an address rest. Both raise
    // CFileException when the data file cannot be read.
    std::vector<CAddressParts> FindAddressParts(const std::string& szPostCode);
    // The large offices and PO boxes that hold a code, in the file's order (none for an area code).
    std::vector<COfficeAddress> FindOffices(const std::string& szPostCode);
    std::string BuildBarcode(const std::string& szPostCode, const std::string& szAddress2);
    // The open dictionary's sources and editions (none when it records none).
    std::vector<CSourceEdition> Editions() const;
    // Every address of each code of the open dictionary (lookup/DictionaryDiff.h).
    std::map<std::string, std::vector<std::string>> CodeAddresses() const;

    // The host's side of persistence: the control's modified mark.
    bool IsModified() const;
    void ClearModified();
    // Destroys the control and creates a fresh one.
    void Renew();

private:
    InvokeResult InvokeByName(std::string_view name, InvokeKind kind,
                              const std::vector<std::string>& args);

    IHostUi& m_ui;
    std::unique_ptr<CTaveskCtrl> m_pCtrl;
};

// Why an Invoke failed: one short English phrase, or the member's own error text (code page 932)
// for an exception; "" for ok.
std::string DescribeInvokeFailure(const InvokeResult& result);
// The failed status's name in the host protocol ("unknown-member", ...); "" for ok.
const char* InvokeFailureCode(InvokeStatus status);
