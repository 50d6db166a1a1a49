#include "io/AddressJson.h"

#include "io/HostText.h"
#include "io/JsonText.h"

namespace {

std::string Utf8(std::string_view cp932) { return FromControlText(cp932, TextEncoding::utf8); }

// One address of a code, as members of the object being written: (full) its names, its kind and
// readings ("" where the dictionary keeps none), and for a large office or PO box its name, the
// name's reading and (full) the rest of its address.
void WritePartsMembers(const CAddressParts& parts, AddressJsonShape shape, CJsonText& json) {
    const bool full = shape == AddressJsonShape::full;
    if (full) {
        json.Field("prefecture", Utf8(parts.m_strPrefecture))
            .Field("municipality", Utf8(parts.m_strMunicipality))
            .Field("town", Utf8(parts.m_strTown))
            .Field("note", Utf8(parts.m_strNote));
    }
    json.Field("kind", AddressKindName(parts.m_kind))
        .Field("prefecture_kana", Utf8(parts.m_strPrefectureKana))
        .Field("municipality_kana", Utf8(parts.m_strMunicipalityKana))
        .Field("town_kana", Utf8(parts.m_strTownKana));
    if (parts.m_kind != EAddressKind::area) {
        json.Field("office", Utf8(parts.m_strOffice))
            .Field("office_kana", Utf8(parts.m_strOfficeKana));
        if (full) json.Field("rest", Utf8(parts.m_strRest));
    }
}

}  // namespace

std::string AddressJson(std::string_view code, std::string_view address,
                        const std::vector<CAddressParts>& all, AddressJsonShape shape) {
    CJsonText json;
    json.BeginObject().Field("code", code).Field("address", address);
    if (shape == AddressJsonShape::brief) {
        WritePartsMembers(all.empty() ? CAddressParts() : all.front(), shape, json);
        return json.EndObject().Take();
    }
    if (!all.empty()) WritePartsMembers(all.front(), shape, json);
    json.Key("addresses").BeginArray();
    for (const CAddressParts& parts : all) {
        json.BeginObject();
        WritePartsMembers(parts, shape, json);
        json.EndObject();
    }
    return json.EndArray().EndObject().Take();
}
