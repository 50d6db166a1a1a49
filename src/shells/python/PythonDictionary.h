// The Python module's dictionary: controls over one dictionary image, reached through the dispatch
// table as every host reaches them. Text is UTF-8 on this side and code page 932 at the control;
// nothing here knows addresses.
//
// One control answers the single calls; batches take further controls from a pool, one per
// thread, so a control is never used by two threads at once. All of them share the process's
// image of the dictionary files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The dictionary could not be opened because a file is missing or unreadable.
class CDictionaryFileMissing : public std::runtime_error {
public:
    CDictionaryFileMissing(const std::string& message, std::string path, int nErrno)
        : std::runtime_error(message), m_strPath(std::move(path)), m_nErrno(nErrno) {}
    const std::string& Path() const { return m_strPath; }
    int Errno() const { return m_nErrno; }

private:
    std::string m_strPath;
    int m_nErrno;
};

// The dictionary's files are there but cannot be used (damaged, cut short, failing reads).
class CDictionaryDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A town record that an undecided resolution leaves possible, UTF-8.
struct CCandidateText {
    std::string strCode;
    std::string strTown;
    std::string strNote;

    bool operator==(const CCandidateText&) const = default;
};

// One resolution's results, UTF-8, held in one string: a batch of a million rows makes and frees
// one block a row, not five. The candidates of an undecided one beside it (none for most rows).
class CResolvedText {
public:
    CResolvedText() = default;
    CResolvedText(std::string_view postCode, std::string_view address1, std::string_view address2,
                  std::string_view barcode, std::string_view match,
                  std::vector<CCandidateText> candidates = {});

    std::string_view PostCode() const { return Field(0); }
    std::string_view Address1() const { return Field(1); }
    std::string_view Address2() const { return Field(2); }
    std::string_view Barcode() const { return Field(3); }
    std::string_view Match() const { return Field(4); }
    const std::vector<CCandidateText>& Candidates() const { return m_candidates; }

private:
    std::string_view Field(std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_strText).substr(begin, m_ends[i] - begin);
    }

    std::string m_strText;
    std::array<std::uint32_t, 5> m_ends{};
    std::vector<CCandidateText> m_candidates;
};

// One record of a postal code in its parts, UTF-8: the names, the kind ("area", "office",
// "po-box"), the readings in full-width katakana ("" where the dictionary keeps none), and for a
// large office or PO box its name, the name's reading and the rest of its address ("" for an area).
struct CRecordText {
    std::string strPrefecture;
    std::string strMunicipality;
    std::string strTown;
    std::string strNote;
    std::string strKind;
    std::string strPrefectureKana;
    std::string strMunicipalityKana;
    std::string strTownKana;
    std::string strOffice;
    std::string strOfficeKana;
    std::string strRest;

    bool operator==(const CRecordText&) const = default;
};

// The dictionary path chosen when none is given (ChooseDictionary, control/HostApi.h). Raises
// CDictionaryFileMissing when there is none.
std::string ChooseDictionaryPath();

// Whether converting utf8 to code page 932 turned a character into "?" (one that code page 932
// cannot hold and that has no substitute).
bool LosesCharacters(const std::string& utf8, const std::string& cp932);

class CPythonDictionary {
public:
    // Opens the dictionary at path (UTF-8). Raises CDictionaryFileMissing or CDictionaryDamaged.
    explicit CPythonDictionary(std::string path);
    ~CPythonDictionary();
    CPythonDictionary(const CPythonDictionary&) = delete;
    CPythonDictionary& operator=(const CPythonDictionary&) = delete;

    const std::string& Path() const { return m_strPath; }

    // GetAddress; nullopt where the control answers "ERROR:".
    std::optional<std::string> Address(const std::string& code);
    // Every record of the code, in GetAddress's order.
    std::vector<CRecordText> Lookup(const std::string& code);
    // AddressChoice, split at its commas.
    std::vector<std::string> Choice(const std::string& text);
    // An assignment of szFullAddress and its results; bLost tells whether a character of text
    // became "?" on its way to the control.
    CResolvedText Resolve(const std::string& text, bool& bLost);
    // ExplainAddress: the steps of the resolution, one a line.
    std::string Explain(const std::string& text);

    // Writes the UTF-8 of text i into utf8. Called on the batch's threads, several at once.
    using TextReader = std::function<void(std::size_t i, std::string& utf8)>;

    // Resolves nTexts texts, read by readText, on nThreads threads, each with a control of its
    // own; nLost counts the texts that lost a character. Raises CDictionaryDamaged when a read of
    // the data file fails.
    std::vector<CResolvedText> ResolveMany(std::size_t nTexts, const TextReader& readText,
                                           unsigned nThreads, std::size_t& nLost);
    // The same loop on nThreads threads with the answers kept in code page 932 and thrown away:
    // what resolving costs without the conversions and the objects around it, for the
    // benchmark. Seconds taken.
    double TimeControlLoop(const std::vector<std::string>& cp932Texts, unsigned nThreads);

    class CControl;

private:
    std::unique_ptr<CControl> TakeControl();
    void GiveControl(std::unique_ptr<CControl> control);

    std::string m_strPath;
    std::mutex m_mainMutex;  // the single calls' control, for callers that run without the GIL
    std::unique_ptr<CControl> m_pMain;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<CControl>> m_pool;  // idle controls for batches
};
