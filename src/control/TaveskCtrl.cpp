/*
 * Carries an assigned address through the control: the text is consumed, resolved, and stored as
 * address, code and barcode, while its reading stays pending until someone asks. m_resolution is
 * kept because the barcode and the reading both need to know where the town name ends in
 * m_szAddress2. GetKind and the office lookups answer from the first address of a code and leave
 * the resolution alone.
 */
#include "control/TaveskCtrl.h"

#include <utility>

#include "lookup/TypedPostCode.h"
#include "platform/Errors.h"

std::string CTaveskCtrl::BarcodeOfCode(const std::string& szPostCode, const std::string& szRest) {
    const std::string code = NormalizeTypedPostCode(szPostCode);
    if (IsOfficeCode(code)) return BuildBarcode(code, std::string());
    return PostCodeTakesBarcode(code) ? BuildBarcode(code, szRest) : std::string();
}

void CTaveskCtrl::OnSzFullAddressChanged() {
    // The exchange runs only once a dictionary is open; when none can be opened, the text stays in
    // m_szFullAddress and nothing is resolved.
    if (EnsureDictionary()) ResolveAddress(std::exchange(m_szFullAddress, std::string()));
}

void CTaveskCtrl::ResolveAddress(std::string szAddress, std::string* pTrace) {
    // szAddress is taken by value, so a caller may pass one of the members cleared here.
    m_szAddress1.clear();
    m_szAddress2.clear();
    m_szPostCode.clear();
    m_resolution = CAddressResolution{};
    m_resolution = m_resolver.Resolve(*this, std::move(szAddress), pTrace);
    // m_szAddress2 and m_resolution must be set before the barcode is built, as
    // BarcodeAddressText() cuts the one at an offset held in the other.
    m_szAddress1 = m_resolution.strAddress1;
    m_szAddress2 = m_resolution.strAddress2;
    m_szPostCode = m_resolution.strPostCode;
    // Codes ending in 00 stand for a whole municipality and get no barcode; nor does a failure.
    m_szBarcode =
        PostCodeTakesBarcode(m_szPostCode) ? BuildBarcode(m_szPostCode, BarcodeAddressText()) : "";
    m_szKana.clear();
    m_bKanaPending = true;
    SetModifiedFlag(true);
}

const std::string& CTaveskCtrl::Kana() {
    SettleKana();
    return m_szKana;
}

void CTaveskCtrl::SettleKana() {
    if (!m_bKanaPending) return;
    // Lowered before the read, so a reading that raises is not tried again by the next call.
    m_bKanaPending = false;
    m_szKana =
        ResolvedAddressKana(*this, m_szAddress1, m_szPostCode,
                            std::string_view(m_szAddress2)
                                .substr(0, std::min(m_resolution.nTownEnd, m_szAddress2.size())));
}

void CTaveskCtrl::SettleKanaQuietly() {
    try {
        SettleKana();
    } catch (const CFileException&) {
        m_szKana.clear();  // damaged readings fail only the reading members
    }
}

std::optional<CAddressParts> CTaveskCtrl::FirstParts(const std::string& szPostCode) {
    std::vector<CAddressParts> all = FindAddressParts(szPostCode);
    if (all.empty()) return std::nullopt;
    return std::move(all.front());
}

std::string CTaveskCtrl::GetKind(const std::string& szPostCode) {
    const std::optional<CAddressParts> parts = FirstParts(szPostCode);
    return parts ? AddressKindName(parts->m_kind) : "";
}

std::string CTaveskCtrl::GetOfficeName(const std::string& szPostCode) {
    const std::optional<CAddressParts> parts = FirstParts(szPostCode);
    return parts ? parts->m_strOffice : "";
}

std::string CTaveskCtrl::GetOfficeKana(const std::string& szPostCode) {
    const std::optional<CAddressParts> parts = FirstParts(szPostCode);
    return parts ? parts->m_strOfficeKana : "";
}

std::string CTaveskCtrl::ExplainAddress(const std::string& szAddress) {
    std::string trace;
    // Follows the path of an assignment with a trace kept; without a dictionary the trace holds
    // only the line added at the end.
    m_szFullAddress = szAddress;
    if (EnsureDictionary()) ResolveAddress(std::exchange(m_szFullAddress, std::string()), &trace);
    if (!IsDictionaryOpen()) trace += "no dictionary is open\n";
    return trace;
}
