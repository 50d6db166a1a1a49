/*
 * Moves the index and town records through an archive, one Serialize serving both directions, and
 * answers two small questions about them. The fields carry no tags, so the storing and loading
 * branches must name them in the same order.
 */
#include "dictionary/Records.h"

#include "platform/MbString.h"

void CIndex1::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strName << m_wIndex2Count << m_wIndex2First;
    } else {
        ar >> m_strName >> m_wIndex2Count >> m_wIndex2First;
    }
}

void CIndex2::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strName << m_dwOffset << m_wDetailCount;
    } else {
        ar >> m_strName >> m_dwOffset >> m_wDetailCount;
    }
}

void CHeader::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_wIndex2Used;
    } else {
        ar >> m_wIndex2Used;
    }
    // Both arrays are walked in full in either direction, so unused entries take up space in the
    // stream too.
    for (CIndex1& prefecture : m_aIndex1) prefecture.Serialize(ar);
    for (CIndex2& municipality : m_aIndex2) municipality.Serialize(ar);
}

int CHeader::PrefectureOf(int j) const {
    for (int i = 0; i < kPrefectureCount; ++i) {
        const auto [first, end] = MunicipalitiesOf(i);
        if (j >= first && j < end) return i;
    }
    return -1;
}

void CDetail::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_strTown << m_strNote << m_strCode;
    } else {
        ar >> m_strTown >> m_strNote >> m_strCode;
    }
}

std::string FormatPostCode(const std::string& code) {
    if (MbFind(code, '-') != std::string::npos) return code;
    // "1000001" becomes "100-0001"; "12" is too short to split and becomes "12-".
    if (code.size() < 3) return code + "-";
    return code.substr(0, 3) + "-" + code.substr(3);
}
