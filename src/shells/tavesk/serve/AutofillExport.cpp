/*
 * Turns the control's dictionary into static files. ExportAutofill walks the codes in order,
 * gathers the addresses of one three-digit prefix in a group and writes that group as a JSON file
 * when the prefix changes. It then removes data files of a former export that this run did not
 * write, and writes the script last, when the data it asks for is in place. Text leaves the
 * control in code page 932 and becomes UTF-8 as the JSON is built.
 */
#include "serve/AutofillExport.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "io/HostText.h"
#include "serve/ServeResources.h"

namespace {

using Json = nlohmann::ordered_json;
using CodeParts = std::pair<std::string, std::vector<CAddressParts>>;

std::string Utf8(const std::string& cp932) { return FromControlText(cp932, TextEncoding::utf8); }

// The script as the service sends it says where its answers come from: the service. Here it reads
// the files beside it instead.
constexpr std::string_view kServiceMark = "tavesk:service:1";
constexpr std::string_view kStaticMark = "tavesk:service:0";
// And after this mark the export writes its editions, which the script adds to the data files'
// addresses.
constexpr std::string_view kEditionMark = "tavesk:edition:";

// A value is known only by its place in the array, so the order here must stay that of
// kAutofillFields: eight values for an area, eleven for an office.
Json PartsArray(const CAddressParts& parts) {
    Json item = Json::array({Utf8(parts.m_strPrefecture), Utf8(parts.m_strMunicipality),
                             Utf8(parts.m_strTown), Utf8(parts.m_strNote),
                             AddressKindName(parts.m_kind), Utf8(parts.m_strPrefectureKana),
                             Utf8(parts.m_strMunicipalityKana), Utf8(parts.m_strTownKana)});
    if (parts.m_kind != EAddressKind::area) {
        item.push_back(Utf8(parts.m_strOffice));
        item.push_back(Utf8(parts.m_strOfficeKana));
        item.push_back(Utf8(parts.m_strRest));
    }
    return item;
}

Json EditionsJson(const std::vector<CSourceEdition>& editions) {
    Json list = Json::array();
    for (const CSourceEdition& source : editions) {
        list.push_back(
            Json{{"file", source.m_kind == CSourceEdition::areas ? "KEN_ALL" : "JIGYOSYO"},
                 {"date", Utf8(source.m_strDate)},
                 {"name", Utf8(source.m_strName)},
                 {"records", source.m_dwRecords}});
    }
    return list;
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // Cleared first, so that the message below does not give the reason of some earlier,
        // unrelated failure.
        errno = 0;
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing writes out what is still buffered, so a full disk shows in the stream's state
        // before it is tested.
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write " + temporary.string() +
                                     (errno ? std::string(": ") + std::strerror(errno) : ""));
        }
    }
    // The temporary file lies in the same folder, so the rename replaces the old file in one step
    // and a reader does not meet a half-written one.
    std::filesystem::rename(temporary, path);
}

// "e=20260526.20260526": the editions' dates, their letters and digits only.
std::string EditionStamp(const std::vector<CSourceEdition>& editions) {
    std::string stamp;
    for (const CSourceEdition& source : editions) {
        // An edition without a date still takes its place: the dates "2026-05-26" and "" give
        // "e=20260526.". No editions give an empty stamp.
        stamp += stamp.empty() ? "e=" : ".";
        for (const char c : source.m_strDate) {
            if (std::isalnum(static_cast<unsigned char>(c))) stamp += c;
        }
    }
    return stamp;
}

void ReplaceMark(std::string& text, std::string_view mark, std::string_view with) {
    const std::size_t at = text.find(mark);
    if (at == std::string::npos) throw std::runtime_error("the autofill script has no mark");
    text.replace(at, mark.size(), with);
}

std::string StaticScript(const std::vector<CSourceEdition>& editions) {
    const ServeResource* script = FindServeResource("/v1/autofill.js");
    if (!script) throw std::runtime_error("the autofill script is not built in");
    std::string text(script->body);
    ReplaceMark(text, kServiceMark, kStaticMark);
    // The mark itself stays in the text, with the stamp directly behind it.
    ReplaceMark(text, kEditionMark, std::string(kEditionMark) + EditionStamp(editions));
    return text;
}

// "100.json" and the like that a former export wrote (it starts as AutofillDataFile writes), so
// that a file of the site's own of such a name is left alone.
bool IsFormerDataFile(const std::filesystem::path& path) {
    static const std::regex pattern("[0-9]{3}\\.json");
    if (!std::regex_match(path.filename().string(), pattern)) return false;
    constexpr std::string_view kStart = "{\"edition\":";
    std::string start(kStart.size(), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(start.data(), static_cast<std::streamsize>(start.size()));
    // A file shorter than the expected start makes the read fail and so counts as not ours.
    return in && start == kStart;
}

}  // namespace

const std::vector<const char*> kAutofillFields = {
    "prefecture",        "municipality", "town",   "note",        "kind", "prefecture_kana",
    "municipality_kana", "town_kana",    "office", "office_kana", "rest"};

std::string AutofillDataFile(const std::vector<CSourceEdition>& editions,
                             const std::vector<CodeParts>& codes) {
    // The ordered JSON type keeps members as inserted. The edition has to come first, because
    // IsFormerDataFile knows a data file by that start.
    Json file{{"edition", EditionsJson(editions)}, {"fields", kAutofillFields}};
    Json& all = file["codes"] = Json::object();
    for (const auto& [code, addresses] : codes) {
        // This reference holds only until the next code is added to the object, so each list is
        // filled before the loop moves on.
        Json& list = all[code] = Json::array();
        for (const CAddressParts& parts : addresses) list.push_back(PartsArray(parts));
    }
    return file.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

AutofillExportReport ExportAutofill(CControlHost& host, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::vector<CSourceEdition> editions = host.Editions();
    AutofillExportReport report;
    std::set<std::string> written;
    std::vector<CodeParts> group;
    std::string prefix;
    const auto flush = [&] {
        // The first code always differs from the empty prefix and calls this with nothing
        // gathered; no file is written then.
        if (group.empty()) return;
        const std::string name = prefix + ".json";
        WriteFile(dir / name, AutofillDataFile(editions, group));
        written.insert(name);
        ++report.nFiles;
        group.clear();
    };
    // The codes in order, so that each prefix's come together.
    for (const auto& entry : host.CodeAddresses()) {
        const std::string& code = entry.first;
        if (code.size() != 7) continue;
        std::vector<CAddressParts> parts = host.FindAddressParts(code);
        // Skipped before the prefix is compared, so that a prefix whose codes have no address gets
        // no file.
        if (parts.empty()) continue;
        // With 1000001, 1000005 and 1010021, the third code writes 100.json with two codes and
        // starts the group of 101.
        if (code.compare(0, 3, prefix) != 0) {
            flush();
            prefix = code.substr(0, 3);
        }
        ++report.nCodes;
        report.nAddresses += parts.size();
        group.emplace_back(code, std::move(parts));
    }
    // No further code follows the last group to trigger its writing.
    flush();
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (!written.count(name) && IsFormerDataFile(entry.path()))
            std::filesystem::remove(entry.path());
    }
    WriteFile(dir / "autofill.js", StaticScript(editions));
    return report;
}
