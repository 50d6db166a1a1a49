// Helpers shared by the test suites: code page 932 text from readable literals, temporary folders,
// fixture dictionaries written with the record classes' own writer, and a scripted host.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/Records.h"
#include "platform/HostUi.h"

// Code page 932 bytes of a UTF-8 literal: Sj("北海道").
std::string Sj(std::string_view utf8);
// UTF-8 of code page 932 bytes, for readable failure messages.
std::string Utf8(std::string_view cp932);

// A fresh folder under the system's temporary folder, removed with the object.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// One town record, written in UTF-8 for readability.
struct FixtureTown {
    std::string town;
    std::string note;
    std::string code;
};

struct FixtureMunicipality {
    std::string prefecture;  // UTF-8; municipalities of one prefecture must be listed together
    std::string name;        // UTF-8
    std::vector<FixtureTown> towns;
};

// Writes prefix.idx and prefix.dat with CHeader/CDetail::Serialize. Prefectures are numbered in
// order of first appearance; the remaining prefecture entries stay empty.
void WriteFixtureDictionary(const std::string& prefix,
                            const std::vector<FixtureMunicipality>& municipalities);
// Writes a header as an index file, exactly as given.
void WriteIndexFile(const std::string& path, CHeader& header);
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// A host whose dialogs take queued answers (a path for OK, nullopt for cancel; cancel when the
// queue is empty) and which records everything shown.
class CScriptedHostUi : public IHostUi {
public:
    bool ShowFileOpenDialog(const CFileDialogRequest& request, std::string& path) override;
    void ShowErrorMessage(const std::string& text) override { messages.push_back(text); }

    std::deque<std::optional<std::string>> answers;
    std::vector<CFileDialogRequest> dialogs;
    std::vector<std::string> messages;
};
