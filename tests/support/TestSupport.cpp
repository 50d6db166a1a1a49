/*
 * Shared helpers for the tests: encoding shorthands, a temporary folder removed with its object,
 * raw file access, a small dictionary writer and a scripted file dialog. WriteFixtureDictionary
 * streams the records to the data file while filling a header with names, ranges and offsets, and
 * passes that header to WriteIndexFile at the end.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/Archive.h"
#include "platform/Codepage.h"
#include "platform/File.h"

std::string Sj(std::string_view utf8) { return Utf8ToCp932(utf8); }
std::string Utf8(std::string_view cp932) { return Cp932ToUtf8(cp932); }

CTempDir::CTempDir() {
    std::random_device rd;
    m_path = std::filesystem::temp_directory_path() /
             ("tavesk-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(m_path);
}

CTempDir::~CTempDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void WriteIndexFile(const std::string& path, CHeader& header) {
    CFile file;
    if (!file.OpenForWrite(path)) throw std::runtime_error("cannot write " + path);
    CArchive ar(file, CArchive::store);
    header.Serialize(ar);
    ar.Close();
}

void WriteFixtureDictionary(const std::string& prefix,
                            const std::vector<FixtureMunicipality>& municipalities) {
    auto header = std::make_unique<CHeader>();
    CFile dat;
    if (!dat.OpenForWrite(prefix + ".dat")) throw std::runtime_error("cannot write " + prefix);
    CArchive datAr(dat, CArchive::store);
    std::uint32_t offset = 0;
    int prefectures = 0;
    std::string lastPrefecture;
    for (std::size_t j = 0; j < municipalities.size(); ++j) {
        const FixtureMunicipality& m = municipalities[j];
        // A new prefecture entry opens whenever the name changes, so a prefecture's municipalities
        // must be adjacent: A, A, B gives A first 0 count 2 and B first 2 count 1, but A, B, A
        // gives three entries. The j == 0 test opens an entry even if the first name is empty.
        if (j == 0 || m.prefecture != lastPrefecture) {
            CIndex1& p = header->m_aIndex1.at(prefectures++);
            p.m_strName = Sj(m.prefecture);
            p.m_wIndex2First = static_cast<std::uint16_t>(j);
            lastPrefecture = m.prefecture;
        }
        ++header->m_aIndex1[prefectures - 1].m_wIndex2Count;
        CIndex2& entry = header->m_aIndex2.at(j);
        entry.m_strName = Sj(m.name);
        // Recorded before the towns are written, so it marks where this municipality's first
        // record starts.
        entry.m_dwOffset = offset;
        entry.m_wDetailCount = static_cast<std::uint16_t>(m.towns.size());
        for (const FixtureTown& t : m.towns) {
            CDetail d{Sj(t.town), Sj(t.note), t.code};
            d.Serialize(datAr);
            // Each string's prefix is one byte in fixtures; longer ones use the 3-byte form.
            for (const std::string* s : {&d.m_strTown, &d.m_strNote, &d.m_strCode}) {
                // The running offset must equal the bytes serialized so far, since readers seek to
                // it. Sizes are those of the converted strings: 10 bytes add 11, 255 bytes add
                // 258.
                offset += static_cast<std::uint32_t>(s->size() + (s->size() < 255 ? 1 : 3));
            }
        }
    }
    header->m_wIndex2Used = static_cast<std::uint16_t>(municipalities.size());
    datAr.Close();
    WriteIndexFile(prefix + ".idx", *header);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends and other bytes exactly as given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool CScriptedHostUi::ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) {
    // Recorded before the answer is looked at, so cancelled dialogs are listed too.
    dialogs.push_back(request);
    if (answers.empty()) return false;
    const std::optional<std::string> answer = answers.front();
    answers.pop_front();
    // An empty answer is a scripted cancel: it is used up, and like an exhausted queue it returns
    // false and leaves path untouched.
    if (!answer) return false;
    path = *answer;
    return true;
}
