// The control object: owns every piece of changing state (the five properties, the open dictionary,
// the record buffer and the scratch state of each subsystem) and offers the automation members.
// Hosts reach it through the dispatch table (control/Dispatch.h).
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "barcode/BarcodeBuilder.h"
#include "dictionary/DictionaryStore.h"
#include "dictionary/EditionSection.h"
#include "lookup/AddressLookup.h"
#include "resolve/AddressResolver.h"

class CTaveskCtrl : public CDictionaryStore, public CAddressLookup, public CBarcodeBuilder {
public:
    CTaveskCtrl() = default;

    // Automation methods.
    bool Initialize(const std::string& szDicPath) {
        SettleKanaQuietly();
        return CDictionaryStore::Initialize(szDicPath);
    }
    std::string AddressChoice(const std::string& szAddress) {
        return CAddressLookup::AddressChoice(*this, szAddress);
    }
    std::string GetAddress(const std::string& szPostCode) {
        return CAddressLookup::GetAddress(*this, szPostCode);
    }
    // Resolves szAddress as an assignment of szFullAddress does and answers the steps taken.
    std::string ExplainAddress(const std::string& szAddress);

    // Beside the automation members, for hosts that show an address in its parts: every address
    // of a postal code, split (see CAddressLookup::FindAddressParts).
    std::vector<CAddressParts> FindAddressParts(const std::string& szPostCode) {
        return CAddressLookup::FindAddressParts(*this, szPostCode);
    }

    // What holds a postal code, for hosts that fill a form from it (each "" where GetAddress
    // answers "ERROR:"): "area", "office" or "po-box"; a large office's or PO box's name and its
    // reading; the reading of GetAddress's answer (lookup/AddressLookup.h). Readings are
    // full-width katakana, "" when the dictionary keeps none.
    std::string GetKind(const std::string& szPostCode);
    std::string GetOfficeName(const std::string& szPostCode);
    std::string GetOfficeKana(const std::string& szPostCode);
    std::string GetAddressKana(const std::string& szPostCode) {
        return CAddressLookup::GetAddressKana(*this, szPostCode);
    }
    // Whether the open dictionary's prefix table comes from its index file.
    bool PrefixTableWasStored() const { return CAddressLookup::PrefixTableWasStored(*this); }

    // The postal code written before the last address when it is not the resolved one, else "":
    // a disagreement that hosts report beside the answer, which it never replaces.
    std::string WrittenCodeDisagreement() const {
        const std::string& written = m_resolution.strWrittenCode;
        return written != m_szPostCode ? written : std::string();
    }

    // Change handlers, run after every write of their property. An assigned szFullAddress is
    // resolved (opening the default dictionary first when none is open) and consumed.
    void OnSzFullAddressChanged();
    void OnPropertyChanged() { SetModifiedFlag(true); }

    // Resolves szAddress: the stated properties and the last resolution are its answer, the
    // barcode is built for a code that qualifies, and the control is marked modified. Appends the
    // steps taken to *pTrace when one is kept. Raises CFileException when the data file cannot be
    // read; nothing of the last answer stays then.
    void ResolveAddress(std::string szAddress, std::string* pTrace = nullptr);
    // The last resolution, from which the properties beside the stated five are read (how far it
    // matched, the written code, the former name, where the town name ends).
    const CAddressResolution& LastResolution() const { return m_resolution; }

    // The sources the open dictionary was built from, with their editions; none when it records
    // none (built from KEN_ALL alone) or no dictionary is open.
    std::vector<CSourceEdition> Editions() const {
        return Image() ? ReadEditions(*Image()) : std::vector<CSourceEdition>();
    }

    // The barcode string of a postal code (typed as people do) and the rest of an address, without
    // resolving: for the code of a large office or PO box the address part is CC4 throughout,
    // Japan Post's rule for individual codes (100-8792 gives "1008792ddddddddddddd0"); otherwise
    // the display number is read from szRest. "" when the code is not seven digits, or is an area
    // code ending in 00 (a whole municipality).
    std::string BarcodeOfCode(const std::string& szPostCode, const std::string& szRest);
    // Whether a large office or PO box holds the code.
    bool IsOfficeCode(const std::string& szPostCode) {
        return !FindOffices(*this, szPostCode).empty();
    }

    // Makes m_szBarcode from m_szPostCode and BarcodeAddressText() (the resolution's barcode step).
    using CBarcodeBuilder::BuildBarcode;
    void BuildBarcode() { m_szBarcode = BuildBarcode(m_szPostCode, BarcodeAddressText()); }
    // The part of m_szAddress2 that the barcode's address display number is read from: the text
    // after the town name that the last resolution matched (the postal code stands for the town),
    // or all of it when no town name was matched.
    std::string BarcodeAddressText() const {
        return m_szAddress2.substr(std::min(m_resolution.nTownEnd, m_szAddress2.size()));
    }

    void SetModifiedFlag(bool bModified) { m_bModified = bModified; }
    bool IsModified() const { return m_bModified; }

    std::string m_szFullAddress;
    std::string m_szAddress1;
    std::string m_szAddress2;
    std::string m_szPostCode;
    std::string m_szBarcode;
    // The reading of the last resolution's address as far as it matched (prefecture,
    // municipality, town), full-width katakana; "" when none. Read from the dictionary when first
    // asked for, since most resolutions are never asked.
    const std::string& Kana();
    // Reads the reading of the last resolution now, before a write of its results or another
    // dictionary could change what it is read from; raises CFileException for damaged readings.
    void SettleKana();
    // The same for a write or an Initialize, which damaged readings must not fail: the reading is
    // "" then.
    void SettleKanaQuietly();

private:
    // Opens the default dictionary when none is open; false when none could be.
    bool EnsureDictionary() { return IsDictionaryOpen() || Initialize("PostCode.idx"); }

    CAddressResolver m_resolver;
    CAddressResolution m_resolution;
    std::string m_szKana;
    bool m_bKanaPending = false;

    // The first address of a code in its parts; null where GetAddress answers "ERROR:".
    std::optional<CAddressParts> FirstParts(const std::string& szPostCode);

    bool m_bModified = false;
};
