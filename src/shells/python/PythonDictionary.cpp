/*
 * Answers address questions for Python callers by driving dictionary controls, with text converted
 * from UTF-8 to code page 932 on the way in and back on the way out. Single calls share one main
 * control and hold its mutex while they use it. Batches borrow idle controls from a pool under a
 * second mutex, opening new ones when it is empty, and divide their texts through a shared atomic
 * counter. The control wrapper also stands in for the host window, so what a failed opening would
 * have shown a user ends up in one of the two exception types instead.
 */
#include "PythonDictionary.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "control/CandidateText.h"
#include "control/Dispatch.h"
#include "control/HostApi.h"
#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/HostUi.h"
#include "platform/MbString.h"

namespace {

// Each batch thread takes this many texts at a time: few enough turns at the shared counter,
// small enough that the threads finish together.
constexpr std::size_t kTextsPerTake = 64;

// The name must exist in the host-only scope of the dispatch table, because the entry found is
// dereferenced at once.
int DispId(const char* name) { return FindDispEntry(name, DispScope::hostOnly)->nDispId; }

struct CDispIds {
    int nInitialize = DispId("Initialize");
    int nGetAddress = DispId("GetAddress");
    int nAddressChoice = DispId("AddressChoice");
    int nExplainAddress = DispId("ExplainAddress");
};

// The lookups by name run once, on the first call; initialization of a local static is
// thread-safe, so first calls from several threads are fine.
const CDispIds& Ids() {
    static const CDispIds ids;
    return ids;
}

// Counting bytes is enough in both encodings: UTF-8 multibyte sequences hold no ASCII bytes, and
// the trail bytes of code page 932 start at 0x40, just above "?" (0x3F).
std::size_t CountQuestionMarks(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '?'));
}

// The match value and the candidates' codes go over unconverted; the other texts are converted.
// The converted strings are temporaries that last until the constructor has copied them.
CResolvedText ToUtf8(const ResolvedAddress& r) {
    std::vector<CCandidateText> candidates;
    for (const CAddressCandidate& c : SplitCandidates(r.szCandidates)) {
        candidates.push_back({c.strCode, Cp932ToUtf8(c.strTown), Cp932ToUtf8(c.strNote)});
    }
    return CResolvedText(Cp932ToUtf8(r.szPostCode), Cp932ToUtf8(r.szAddress1),
                         Cp932ToUtf8(r.szAddress2), Cp932ToUtf8(r.szBarcode), r.szMatch,
                         std::move(candidates));
}

}  // namespace

// Joins the five fields into one string and records where each ends; a field begins where the one
// before it ended. With a 7-byte postal code and a 6-byte first address the ends start 7, 13, so
// field 1 is the 6 bytes from offset 7. The order here must match the indexes the accessors pass
// to Field.
CResolvedText::CResolvedText(std::string_view postCode, std::string_view address1,
                             std::string_view address2, std::string_view barcode,
                             std::string_view match, std::vector<CCandidateText> candidates)
    : m_candidates(std::move(candidates)) {
    const std::string_view fields[] = {postCode, address1, address2, barcode, match};
    std::size_t size = 0;
    for (std::string_view field : fields) size += field.size();
    // Reserving the full size first keeps the appends below from reallocating.
    m_strText.reserve(size);
    for (std::size_t i = 0; i < 5; ++i) {
        m_strText += fields[i];
        m_ends[i] = static_cast<std::uint32_t>(m_strText.size());
    }
}

std::string ChooseDictionaryPath() {
    std::string whyNone;
    std::optional<std::string> path = ChooseDictionary(std::nullopt, "a path", whyNone);
    // ENOENT is set by hand since no system call failed here; the first default path is the one
    // named in the exception.
    if (!path) throw CDictionaryFileMissing(whyNone, kDefaultDictionaries[0], ENOENT);
    return std::move(*path);
}

bool LosesCharacters(const std::string& utf8, const std::string& cp932) {
    // "?" is one byte in both encodings and nothing else converts to it, so any extra one is a
    // character that had no counterpart.
    return CountQuestionMarks(cp932) > CountQuestionMarks(utf8);
}

// A control with its own host window stand-ins: a file dialog is cancelled and remembered, an
// error message is kept, so that a failed opening can say which file and why.
class CPythonDictionary::CControl : public IHostUi {
public:
    // The host must be set before opening, because Open relies on the dialog request and error
    // text that this object records while Initialize runs.
    explicit CControl(const std::string& path) {
        m_ctrl.SetHostUi(this);
        Open(path);
    }

    bool ShowFileOpenDialog(const CFileDialogRequest& request, std::string&) override {
        // The requested extension is the clue to which file could not be opened; Open compares it
        // with ".idx" and ".dat". A later request overwrites an earlier one.
        m_strCancelled = request.m_strDefExt;
        return false;
    }
    void ShowErrorMessage(const std::string& text) override { m_strError = text; }

    // Runs a member; a failed one raises CDictionaryDamaged with its text.
    DispValue Run(int nDispId, InvokeKind kind, const std::vector<std::string>& args) {
        InvokeResult result = Invoke(m_ctrl, nDispId, kind, args);
        ThrowUnlessOk(result);
        return std::move(result.value);
    }
    // The control's error text is code page 932 and is converted here; an empty one gets a fixed
    // message so that the exception still says something.
    static void ThrowUnlessOk(const InvokeResult& result) {
        if (result.status == InvokeStatus::ok) return;
        throw CDictionaryDamaged(
            "cannot read the dictionary: " +
            Cp932ToUtf8(result.error.empty() ? "the member failed" : result.error));
    }

    // Resolves one code page 932 text and reads the five results, still code page 932.
    void Resolve(const std::string& cp932, ResolvedAddress& out) {
        ThrowUnlessOk(ResolveThroughControl(m_ctrl, cp932, out, ResolvedFields::results));
    }

    CTaveskCtrl m_ctrl;

private:
    // Succeeds only if the call went through and Initialize also answered true. Otherwise a
    // cancelled file dialog means a missing file, and anything else is reported as damage.
    void Open(const std::string& path) {
        const std::string cp932 = Utf8ToCp932(path);
        const InvokeResult result = Invoke(m_ctrl, Ids().nInitialize, InvokeKind::method, {cp932});
        if (result.status == InvokeStatus::ok && result.value.b) return;
        const std::string indexPath = IndexPathFor(cp932);
        if (m_strCancelled == ".idx") {
            ThrowMissing("cannot open the dictionary index", Cp932ToUtf8(indexPath));
        }
        if (m_strCancelled == ".dat") {
            ThrowMissing("cannot open the data file of the dictionary",
                         Cp932ToUtf8(DataPathFor(indexPath)));
        }
        // A failed call brings its own error text; a call that went through but answered false
        // leaves only the message shown to the host, which may be empty.
        std::string why = result.status != InvokeStatus::ok ? result.error : m_strError;
        throw CDictionaryDamaged("cannot read the dictionary " + path +
                                 (why.empty() ? "" : ": " + Cp932ToUtf8(why)));
    }

    // Probes the file again to get an errno for the exception. If it turns out to be readable,
    // errno would mean nothing, so EIO is given instead.
    [[noreturn]] static void ThrowMissing(const std::string& message, const std::string& path) {
        const int error = ::access(path.c_str(), R_OK) == 0 ? EIO : errno;
        throw CDictionaryFileMissing(message, path, error);
    }

    std::string m_strCancelled;
    std::string m_strError;
};

// The control is built from m_strPath, not from path, which has been moved from by then. This
// depends on m_strPath being declared before m_pMain.
CPythonDictionary::CPythonDictionary(std::string path)
    : m_strPath(std::move(path)), m_pMain(std::make_unique<CControl>(m_strPath)) {}

// Defaulted here and not in the header, because destroying the unique_ptr members needs the
// complete CControl.
CPythonDictionary::~CPythonDictionary() = default;

std::optional<std::string> CPythonDictionary::Address(const std::string& code) {
    std::lock_guard lock(m_mainMutex);
    const std::string answer =
        m_pMain->Run(Ids().nGetAddress, InvokeKind::method, {Utf8ToCp932(code)}).str;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (answer.rfind("ERROR:", 0) == 0) return std::nullopt;
    return Cp932ToUtf8(answer);
}

// Reads the records straight from the control and not through Run, so a file exception has to be
// translated here. The lock covers only the reading; the conversions follow after it is released.
std::vector<CRecordText> CPythonDictionary::Lookup(const std::string& code) {
    std::vector<CAddressParts> parts;
    {
        std::lock_guard lock(m_mainMutex);
        try {
            parts = FindAddressParts(m_pMain->m_ctrl, Utf8ToCp932(code));
        } catch (const CFileException& e) {
            throw CDictionaryDamaged(std::string("cannot read the dictionary: ") + e.what());
        }
    }
    std::vector<CRecordText> records;
    records.reserve(parts.size());
    for (const CAddressParts& part : parts) {
        records.push_back({Cp932ToUtf8(part.m_strPrefecture), Cp932ToUtf8(part.m_strMunicipality),
                           Cp932ToUtf8(part.m_strTown), Cp932ToUtf8(part.m_strNote),
                           AddressKindName(part.m_kind), Cp932ToUtf8(part.m_strPrefectureKana),
                           Cp932ToUtf8(part.m_strMunicipalityKana), Cp932ToUtf8(part.m_strTownKana),
                           Cp932ToUtf8(part.m_strOffice), Cp932ToUtf8(part.m_strOfficeKana),
                           Cp932ToUtf8(part.m_strRest)});
    }
    return records;
}

std::vector<std::string> CPythonDictionary::Choice(const std::string& text) {
    std::string list;
    {
        std::lock_guard lock(m_mainMutex);
        list = m_pMain->Run(Ids().nAddressChoice, InvokeKind::method, {Utf8ToCp932(text)}).str;
    }
    std::vector<std::string> names;
    // Without this check an empty list would come back as one empty name.
    if (list.empty()) return names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = MbFind(list, ',', start);
        // For the last name comma is npos, and the oversized length is cut off by substr at the
        // end of the list.
        names.push_back(Cp932ToUtf8(list.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

// Both conversions happen outside the lock, so other single calls wait only for the resolution
// itself.
CResolvedText CPythonDictionary::Resolve(const std::string& text, bool& bLost) {
    const std::string cp932 = Utf8ToCp932(text);
    bLost = LosesCharacters(text, cp932);
    ResolvedAddress resolved;
    {
        std::lock_guard lock(m_mainMutex);
        m_pMain->Resolve(cp932, resolved);
    }
    return ToUtf8(resolved);
}

std::string CPythonDictionary::Explain(const std::string& text) {
    std::lock_guard lock(m_mainMutex);
    return Cp932ToUtf8(
        m_pMain->Run(Ids().nExplainAddress, InvokeKind::method, {Utf8ToCp932(text)}).str);
}

// Reuses the control given back last. A new one is opened after the lock is released, so a slow
// opening does not hold up other threads at the pool.
std::unique_ptr<CPythonDictionary::CControl> CPythonDictionary::TakeControl() {
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_pool.empty()) {
            std::unique_ptr<CControl> control = std::move(m_pool.back());
            m_pool.pop_back();
            return control;
        }
    }
    return std::make_unique<CControl>(m_strPath);
}

void CPythonDictionary::GiveControl(std::unique_ptr<CControl> control) {
    std::lock_guard lock(m_poolMutex);
    m_pool.push_back(std::move(control));
}

// Errors are caught inside the workers, since an exception leaving a thread's function would end
// the process; the first one is kept and raised after all threads have joined. nLost is written
// only on success.
std::vector<CResolvedText> CPythonDictionary::ResolveMany(std::size_t nTexts,
                                                          const TextReader& readText,
                                                          unsigned nThreads, std::size_t& nLost) {
    std::vector<CResolvedText> results(nTexts);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> lost{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex;
    std::string error;
    bool missing = false;
    CDictionaryFileMissing missingError("", "", 0);

    // Each thread takes its own control for the whole batch and gives it back at the end.
    const auto work = [&] {
        try {
            std::unique_ptr<CControl> control = TakeControl();
            std::size_t myLost = 0;
            ResolvedAddress fields;
            std::string utf8;
            // The flag is checked between blocks, so after a failure elsewhere a thread still
            // finishes the block it holds.
            while (!failed) {
                // Each fetch_add claims a separate block: 150 texts are handed out as 0-63, 64-127
                // and 128-149, and the next claim, 192, ends the loop.
                const std::size_t begin = next.fetch_add(kTextsPerTake);
                if (begin >= nTexts) break;
                const std::size_t end = std::min(nTexts, begin + kTextsPerTake);
                for (std::size_t i = begin; i < end; ++i) {
                    readText(i, utf8);
                    const std::string cp932 = Utf8ToCp932(utf8);
                    if (LosesCharacters(utf8, cp932)) ++myLost;
                    control->Resolve(cp932, fields);
                    // No lock is needed: the vector already has its full size, and each index
                    // belongs to exactly one block.
                    results[i] = ToUtf8(fields);
                }
            }
            lost += myLost;
            // Reached only when nothing was thrown; after an exception the control is destroyed
            // and does not return to the pool.
            GiveControl(std::move(control));
        } catch (const CDictionaryFileMissing& e) {
            std::lock_guard lock(errorMutex);
            // exchange returns the previous value, so only the first failure stores its details.
            if (!failed.exchange(true)) {
                missing = true;
                missingError = e;
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(errorMutex);
            if (!failed.exchange(true)) error = e.what();
        }
    };

    // Rounds up to the number of blocks, so no thread is started without one to take: 150 texts
    // give 213 / 64 = 3, even if 8 threads were allowed. An empty batch gives 0, raised to 1. The
    // inner max treats 0 threads as 1 and keeps the upper bound of clamp from falling below the
    // lower.
    const std::size_t wanted = (nTexts + kTextsPerTake - 1) / kTextsPerTake;
    nThreads = static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, std::max(1u, nThreads)));
    if (nThreads == 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        threads.reserve(nThreads);
        for (unsigned i = 0; i < nThreads; ++i) threads.emplace_back(work);
        for (std::thread& thread : threads) thread.join();
    }
    // Checked first because failed is set for a missing file as well.
    if (missing) throw missingError;
    if (failed) throw CDictionaryDamaged(error);
    nLost = lost;
    return results;
}

double CPythonDictionary::TimeControlLoop(const std::vector<std::string>& cp932Texts,
                                          unsigned nThreads) {
    std::vector<std::unique_ptr<CControl>> controls;
    // Controls are taken before the clock starts, so opening them is not timed; starting and
    // joining the threads is. Unlike ResolveMany, the thread count is not reduced for short
    // inputs.
    for (unsigned i = 0; i < std::max(1u, nThreads); ++i) controls.push_back(TakeControl());
    std::atomic<std::size_t> next{0};
    const auto work = [&](CControl& control) {
        ResolvedAddress resolved;
        for (;;) {
            const std::size_t begin = next.fetch_add(kTextsPerTake);
            if (begin >= cp932Texts.size()) break;
            const std::size_t end = std::min(cp932Texts.size(), begin + kTextsPerTake);
            for (std::size_t i = begin; i < end; ++i) control.Resolve(cp932Texts[i], resolved);
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    // std::thread copies its arguments, so std::ref is needed to pass the control itself; controls
    // keeps ownership until the threads have joined.
    for (auto& control : controls) threads.emplace_back(work, std::ref(*control));
    for (std::thread& thread : threads) thread.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& control : controls) GiveControl(std::move(control));
    return seconds;
}
