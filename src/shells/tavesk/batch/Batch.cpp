#include "batch/Batch.h"

#include <malloc.h>

#include <atomic>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "batch/CodeRows.h"
#include "batch/Progress.h"
#include "dic/Dictionary.h"
#include "host/ConsoleUi.h"
#include "host/Resolution.h"
#include "io/Csv.h"
#include "io/OutputFile.h"
#include "platform/Errors.h"

namespace {

// The level's index from the name szMatch gives; kMatchLevelCount when there is none (a row whose
// resolution failed to run), which no level counts.
std::size_t LevelIndex(const std::string& name) {
    std::size_t i = 0;
    while (i < kMatchLevelCount && name != MatchLevelName(static_cast<std::int32_t>(i))) ++i;
    return i;
}

}  // namespace

BatchCounts& BatchCounts::operator+=(const BatchCounts& other) {
    rows += other.rows;
    resolved += other.resolved;
    failed += other.failed;
    malformed += other.malformed;
    for (std::size_t i = 0; i < kMatchLevelCount; ++i) byLevel[i] += other.byLevel[i];
    return *this;
}

namespace {

constexpr std::size_t kChunkRows = 256;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Rows that travel together through the pipeline; the workers add their output. A chunk written
// goes back to be filled again, its strings keeping their room.
struct Chunk {
    std::uint64_t nSeq = 0;
    std::vector<CsvRecord> records;  // the first nRecords are this chunk's
    std::size_t nRecords = 0;
    // Or, read in one piece, lines without quotes that the worker makes into the records.
    std::string block;
    long nBlockFirstLine = 0;
    std::size_t nBlockLines = 0;
    std::uint64_t nInputBytes = 0;
    std::string output;
    std::vector<std::string> notes;  // reports for standard error, in row order
    BatchCounts counts;
    std::string damage;  // a read of the dictionary failed: where and why; the chunk stops there
};

// Chunks written, to be filled again.
class CFreeChunks {
public:
    void Give(std::unique_ptr<Chunk> chunk) {
        chunk->nRecords = 0;
        chunk->nBlockLines = 0;
        chunk->nInputBytes = 0;
        chunk->output.clear();
        chunk->notes.clear();
        chunk->counts = {};
        chunk->damage.clear();
        std::lock_guard lock(m_mutex);
        m_chunks.push_back(std::move(chunk));
    }
    // A chunk to fill: one given back, else a new one.
    std::unique_ptr<Chunk> Take() {
        std::lock_guard lock(m_mutex);
        if (m_chunks.empty()) return std::make_unique<Chunk>();
        std::unique_ptr<Chunk> chunk = std::move(m_chunks.back());
        m_chunks.pop_back();
        return chunk;
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
};

std::string LinePrefix(const CsvRecord& record) {
    return "line " + std::to_string(record.nLine) + ": ";
}

// One worker's control and what it does with one row.
class CRowResolver {
public:
    explicit CRowResolver(const BatchSettings& settings)
        : m_settings(settings),
          m_ui(TextEncoding::utf8),
          m_host(m_ui),
          m_strNoResults(ResultFieldCount(settings), settings.cDelimiter) {}

    bool Open() { return OpenDictionaryAt(m_host, m_ui, m_settings.dicPath, TextEncoding::utf8); }

    void Process(Chunk& chunk) {
        if (chunk.nBlockLines > 0) {
            MakeQuoteFreeRecords(chunk.block, chunk.nBlockFirstLine, chunk.records);
            chunk.nRecords = chunk.nBlockLines;
        }
        for (std::size_t i = 0; i < chunk.nRecords && chunk.damage.empty(); ++i) {
            ProcessRecord(chunk.records[i], chunk);
        }
        chunk.output = ForOutput(m_settings, std::move(chunk.output));
    }

private:
    static std::size_t ResultFieldCount(const BatchSettings& settings) {
        if (settings.bCodes) return kCodeFieldCount;
        return kResolutionFieldCount + (settings.bKana ? 1 : 0) + (settings.bCandidates ? 1 : 0);
    }

    void ProcessRecord(CsvRecord& record, Chunk& chunk) {
        chunk.output += record.raw;
        if (record.bFragment) return;
        ++chunk.counts.rows;
        if (!record.error.empty()) {
            PassThrough(record, record.error, chunk);
            return;
        }
        const std::vector<std::string>& fields = RecordFields(record, m_settings.cDelimiter);
        const std::string* address = &m_strAddress;
        m_strAddress.clear();
        for (const std::size_t column : m_settings.columns) {
            if (column >= fields.size()) {
                PassThrough(record,
                            "no column " + std::to_string(column + 1) + " (the row has " +
                                std::to_string(fields.size()) + ")",
                            chunk);
                return;
            }
            if (m_settings.columns.size() == 1)
                address = &fields[column];
            else
                m_strAddress += fields[column];
        }
        if (m_settings.bCodes) {
            ProcessCode(record, *address, chunk);
            return;
        }
        ResolvedAddress resolved;
        const InvokeResult result = ResolveThroughControl(
            m_host, ToControlText(*address, m_settings.encoding), resolved, m_settings.bKana);
        if (result.status != InvokeStatus::ok) {
            // The dictionary cannot be read: every row after this one would fail too.
            chunk.damage = LinePrefix(record) +
                           FromControlText(DescribeInvokeFailure(result), TextEncoding::utf8);
            return;
        }
        ++(resolved.Found() ? chunk.counts.resolved : chunk.counts.failed);
        if (const std::size_t level = LevelIndex(resolved.szMatch); level < kMatchLevelCount)
            ++chunk.counts.byLevel[level];
        for (const std::string* value : ResolutionValues(resolved)) AppendField(*value, chunk);
        if (m_settings.bKana) AppendField(resolved.szKana, chunk);
        if (m_settings.bCandidates) AppendField(resolved.szCandidates, chunk);
        chunk.output += record.end;
    }

    // The addresses of the code in the row: its first, or with bAllTowns each in a row of its
    // own, the row repeated; none found: the columns empty but the count of towns, 0.
    void ProcessCode(const CsvRecord& record, const std::string& code, Chunk& chunk) {
        std::vector<CodeFields> rows;
        try {
            rows = CodeFieldRows(m_host, ToControlText(code, m_settings.encoding));
        } catch (const CFileException& e) {
            chunk.damage = LinePrefix(record) + FromControlText(e.what(), TextEncoding::utf8);
            return;
        }
        ++(rows.empty() ? chunk.counts.failed : chunk.counts.resolved);
        if (rows.empty()) {
            chunk.output.append(kCodeFieldCount - 1, m_settings.cDelimiter);
            chunk.output += m_settings.cDelimiter;
            chunk.output += '0';
            chunk.output += record.end;
            return;
        }
        const std::size_t count = m_settings.bAllTowns ? rows.size() : 1;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) chunk.output += record.raw;
            for (const std::string& value : rows[i]) AppendField(value, chunk);
            // A last line without a line end still needs one between its repeated rows.
            chunk.output += record.end.empty() && i + 1 < count ? "\n" : record.end;
        }
    }

    void PassThrough(const CsvRecord& record, const std::string& why, Chunk& chunk) {
        ++chunk.counts.malformed;
        chunk.notes.push_back(LinePrefix(record) + why + "; passed through");
        chunk.output += m_strNoResults;
        chunk.output += record.end;
    }

    void AppendField(const std::string& value, Chunk& chunk) {
        chunk.output += m_settings.cDelimiter;
        chunk.output +=
            CsvField(FromControlText(value, m_settings.encoding), m_settings.cDelimiter);
    }

    const BatchSettings& m_settings;
    CConsoleUi m_ui;
    CControlHost m_host;
    const std::string m_strNoResults;  // the result columns, empty
    std::string m_strAddress;          // the columns joined
};

// The workers take turns at reading and writing: a worker that needs rows reads the next chunk
// itself, one worker at a time, and the worker that finishes the chunk due next writes it and
// every chunk done after it. So the process runs as many threads as jobs, and no worker waits for
// a reader or writer thread that is waiting for a core.
class CPipeline {
public:
    CPipeline(const BatchSettings& settings, CLineReader& lines, CCsvReader& csv, COutputFile& out)
        : m_settings(settings),
          m_lines(lines),
          m_csv(csv),
          m_out(out),
          m_progress(settings.bProgress, settings.nInputBytes),
          m_slots(2 * settings.nJobs + 2),
          m_opened(settings.nJobs) {}

    BatchOutcome Run() {
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < m_settings.nJobs; ++i) workers.emplace_back([this] { Work(); });
        for (std::thread& worker : workers) worker.join();
        m_progress.Clear();
        if (m_bOpenFailed) m_outcome.bDictionaryFailed = true;
        return m_outcome;
    }

private:
    // Each worker creates its control on its own thread and keeps it to the end.
    void Work() {
        CRowResolver resolver(m_settings);
        if (!resolver.Open()) m_bOpenFailed = true;
        m_opened.arrive_and_wait();
        if (m_bOpenFailed) return;
        while (std::unique_ptr<Chunk> chunk = ReadChunk()) {
            if (!m_bStop) resolver.Process(*chunk);
            Finish(std::move(chunk));
        }
    }

    // The next rows, read by the calling worker; null at the end of the input or after a failed
    // write. Waits while the chunks in flight are all taken, so memory does not grow.
    std::unique_ptr<Chunk> ReadChunk() {
        std::lock_guard lock(m_readMutex);
        if (m_bInputDone || m_bStop) return nullptr;
        m_slots.acquire();
        std::unique_ptr<Chunk> chunk = m_free.Take();
        chunk->nSeq = m_nNextRead;
        // Lines without quotes are taken as one piece, to be split by the worker: the turn at
        // reading then costs little more than finding the line ends.
        chunk->block.clear();
        chunk->nBlockLines =
            m_csv.TakeQuoteFreeLines(chunk->block, kChunkBytes, kChunkRows, chunk->nBlockFirstLine);
        std::size_t bytes = 0;
        while (chunk->nBlockLines == 0 && chunk->nRecords < kChunkRows && bytes < kChunkBytes) {
            if (chunk->nRecords == chunk->records.size()) chunk->records.emplace_back();
            CsvRecord& record = chunk->records[chunk->nRecords];
            if (!m_csv.Next(record)) break;
            bytes += record.raw.size();
            ++chunk->nRecords;
        }
        if (chunk->nRecords == 0 && chunk->nBlockLines == 0) {
            m_free.Give(std::move(chunk));
            m_slots.release();
            m_bInputDone = true;
            m_outcome.bReadFailed = m_lines.Failed();
            return nullptr;
        }
        chunk->nInputBytes = m_lines.BytesRead() - m_nBytesBefore;
        m_nBytesBefore = m_lines.BytesRead();
        ++m_nNextRead;
        return chunk;
    }

    // Puts a resolved chunk with the others done, then writes the chunks due while this worker
    // holds the writer's turn. A chunk put while another worker writes is seen by that worker's
    // loop, or by its last look after it lets the turn go.
    void Finish(std::unique_ptr<Chunk> chunk) {
        {
            std::lock_guard lock(m_doneMutex);
            const std::uint64_t seq = chunk->nSeq;
            m_done.emplace(seq, std::move(chunk));
        }
        for (;;) {
            std::unique_lock turn(m_writeMutex, std::try_to_lock);
            if (!turn.owns_lock()) return;
            while (std::unique_ptr<Chunk> due = TakeDue()) Write(std::move(due));
            turn.unlock();
            if (!DueIsDone()) return;
        }
    }

    std::unique_ptr<Chunk> TakeDue() {
        std::lock_guard lock(m_doneMutex);
        const auto it = m_done.find(m_nNextWrite);
        if (it == m_done.end()) return nullptr;
        std::unique_ptr<Chunk> chunk = std::move(it->second);
        m_done.erase(it);
        ++m_nNextWrite;
        return chunk;
    }

    bool DueIsDone() {
        std::lock_guard lock(m_doneMutex);
        return m_done.count(m_nNextWrite) != 0;
    }

    // Under the writer's turn.
    void Write(std::unique_ptr<Chunk> chunk) {
        if (!chunk->notes.empty() && !m_bStop) m_progress.Clear();
        for (const std::string& note : chunk->notes) {
            if (!m_bStop) PrintError(note);
        }
        if (!chunk->damage.empty() && !m_bStop) {
            m_outcome.bDictionaryDamaged = true;
            m_outcome.strDamage = chunk->damage;
            m_bStop = true;
        }
        if (!m_bStop && !m_out.Write(chunk->output)) {
            m_outcome.bWriteFailed = true;
            m_bStop = true;
        }
        m_outcome.counts += chunk->counts;
        m_nBytesWritten += chunk->nInputBytes;
        m_free.Give(std::move(chunk));
        m_slots.release();
        m_progress.Update(m_outcome.counts.rows, m_nBytesWritten);
    }

    const BatchSettings& m_settings;
    CLineReader& m_lines;
    CCsvReader& m_csv;
    COutputFile& m_out;
    CProgressBar m_progress;  // under m_writeMutex
    // Chunks in flight: enough that the workers go on while a slow chunk holds up the writing.
    std::counting_semaphore<> m_slots;
    std::latch m_opened;  // every worker has tried to open the dictionary
    std::atomic<bool> m_bOpenFailed = false;
    std::atomic<bool> m_bStop = false;
    CFreeChunks m_free;

    std::mutex m_readMutex;  // the reading turn, and what it keeps:
    bool m_bInputDone = false;
    std::uint64_t m_nNextRead = 0;
    std::uint64_t m_nBytesBefore = 0;

    std::mutex m_doneMutex;  // the chunks resolved and not yet written, and the next to write
    std::map<std::uint64_t, std::unique_ptr<Chunk>> m_done;
    std::uint64_t m_nNextWrite = 0;

    std::mutex m_writeMutex;  // the writer's turn, and what it keeps:
    std::uint64_t m_nBytesWritten = 0;
    BatchOutcome m_outcome;  // counts and bWriteFailed; bReadFailed under the reading turn
};

}  // namespace

std::string ForOutput(const BatchSettings& settings, std::string text) {
    const bool same =
        settings.output.form == TextForm::utf8
            ? settings.encoding == TextEncoding::utf8
            : settings.output.form == TextForm::cp932 && settings.encoding == TextEncoding::cp932;
    return same ? text : EncodeText(text, settings.encoding, settings.output.form);
}

BatchOutcome RunBatchPipeline(const BatchSettings& settings, CLineReader& lines, CCsvReader& csv,
                              COutputFile& out) {
#ifdef __GLIBC__
    // Every worker allocates from an arena of its own; each gives back what it frees beyond a
    // little, so that many workers do not keep many arenas' slack resident.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024);
    mallopt(M_TOP_PAD, 0);
#endif
    return CPipeline(settings, lines, csv, out).Run();
}
