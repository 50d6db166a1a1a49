/*
 * Resolves one column of a CSV stream on several threads while keeping the rows in input order. A
 * reader thread packs records into numbered chunks, workers with a control each append the output,
 * and the thread that called Run writes the chunks by number. A written chunk returns to the
 * reader for reuse, and a semaphore bounds how many are in flight. Counts and notes travel inside
 * the chunk, so workers share no totals. The end of input reaches the writer as a chunk total and
 * the workers as a closed queue.
 */
#include "Batch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "ConsoleUi.h"
#include "ControlHost.h"
#include "Csv.h"
#include "Dictionary.h"
#include "Progress.h"
#include "Resolution.h"

// Same order as the values ProcessRecord appends to a row; the two must change together.
const char* const kResultColumnNames[5] = {"szPostCode", "szAddress1", "szAddress2", "szBarcode",
                                           "match"};
// The position of a name is its index in BatchCounts::byLevel, and ProcessRecord compares szMatch
// with these strings exactly.
const char* const kMatchLevelNames[kMatchLevelCount] = {"none", "prefecture", "municipality",
                                                        "town", "number",     "building"};

BatchCounts& BatchCounts::operator+=(const BatchCounts& other) {
    rows += other.rows;
    resolved += other.resolved;
    failed += other.failed;
    malformed += other.malformed;
    for (std::size_t i = 0; i < kMatchLevelCount; ++i) byLevel[i] += other.byLevel[i];
    return *this;
}

namespace {

// A chunk closes at whichever limit comes first. The byte limit is tested before a record is read,
// so the last record may carry the chunk past 1 MiB, and a single huge record still fits.
constexpr std::size_t kChunkRows = 256;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Rows that travel together through the pipeline; the workers add their output. A chunk written
// goes back to the reader to be filled again, its strings keeping their room: every allocation of
// the reader stays on the reader's thread, so the workers' frees never contend with it.
struct Chunk {
    std::uint64_t nSeq = 0;
    std::vector<CsvRecord> records;  // the first nRecords are this chunk's
    std::size_t nRecords = 0;
    std::uint64_t nInputBytes = 0;
    std::string output;
    std::vector<std::string> notes;  // reports for standard error, in row order
    BatchCounts counts;
};

// The chunks waiting for a worker.
class CWorkQueue {
public:
    void Push(std::unique_ptr<Chunk> chunk) {
        {
            std::lock_guard lock(m_mutex);
            m_chunks.push_back(std::move(chunk));
        }
        m_ready.notify_one();
    }
    void Close() {
        {
            std::lock_guard lock(m_mutex);
            m_bClosed = true;
        }
        m_ready.notify_all();
    }
    // The next chunk, or null once the queue is closed and empty.
    std::unique_ptr<Chunk> Pop() {
        std::unique_lock lock(m_mutex);
        // Closing does not discard work: chunks still queued are handed out first, and an empty
        // queue after this wait means it was closed.
        m_ready.wait(lock, [&] { return m_bClosed || !m_chunks.empty(); });
        if (m_chunks.empty()) return nullptr;
        std::unique_ptr<Chunk> chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        return chunk;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::unique_ptr<Chunk>> m_chunks;
    bool m_bClosed = false;
};

// The chunks done, waiting to be written in order.
class CDoneChunks {
public:
    void Put(std::unique_ptr<Chunk> chunk) {
        {
            std::lock_guard lock(m_mutex);
            // Copied out first because the same call that needs the key also gives the chunk away.
            const std::uint64_t seq = chunk->nSeq;
            m_chunks.emplace(seq, std::move(chunk));
        }
        m_ready.notify_all();
    }
    void SetTotal(std::uint64_t total) {
        {
            std::lock_guard lock(m_mutex);
            m_nTotal = total;
        }
        m_ready.notify_all();
    }
    // Chunk seq once it is done, or null when the input ended before it.
    std::unique_ptr<Chunk> Take(std::uint64_t seq) {
        std::unique_lock lock(m_mutex);
        // Workers finish out of order, so the writer waits for one particular number. With a total
        // of 3, Take(2) waits until chunk 2 is done and Take(3) returns null.
        m_ready.wait(lock, [&] { return m_chunks.count(seq) || seq >= m_nTotal; });
        const auto it = m_chunks.find(seq);
        if (it == m_chunks.end()) return nullptr;
        std::unique_ptr<Chunk> chunk = std::move(it->second);
        m_chunks.erase(it);
        return chunk;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::map<std::uint64_t, std::unique_ptr<Chunk>> m_chunks;
    // The starting value keeps Take from seeing an end before the reader has announced the real
    // total.
    std::uint64_t m_nTotal = UINT64_MAX;
};

// Chunks written, for the reader to fill again.
class CFreeChunks {
public:
    void Give(std::unique_ptr<Chunk> chunk) {
        // Resets what the next round adds to. records keeps its elements, nRecords alone telling
        // how many are in use, and nSeq is left for Read to set. The chunk has one owner here, so
        // this needs no lock.
        chunk->nRecords = 0;
        chunk->nInputBytes = 0;
        chunk->output.clear();
        chunk->notes.clear();
        chunk->counts = {};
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
    // m_ui is declared before m_host, which is built on it and so is destroyed first. The settings
    // are held by reference and must outlive the resolver.
    explicit CRowResolver(const BatchSettings& settings)
        : m_settings(settings), m_ui(settings.encoding), m_host(m_ui) {}

    bool Open() {
        return OpenDictionaryAt(m_host, m_ui, CliContext{m_settings.encoding, std::nullopt},
                                m_settings.dicPath) == 0;
    }

    void Process(Chunk& chunk) {
        for (std::size_t i = 0; i < chunk.nRecords; ++i) ProcessRecord(chunk.records[i], chunk);
    }

private:
    // A row goes out as its raw text, five more fields, then its own line end. Each counted row
    // lands in exactly one of resolved, failed or malformed, so those three add up to rows.
    void ProcessRecord(const CsvRecord& record, Chunk& chunk) {
        chunk.output += record.raw;
        // A fragment is copied through as raw text alone: no count, no added columns, no line end.
        if (record.bFragment) return;
        ++chunk.counts.rows;
        if (!record.error.empty()) {
            PassThrough(record, record.error, chunk);
            return;
        }
        // nColumn counts from 0 and the message from 1: nColumn 2 on a row of two fields reports
        // "no column 3 (the row has 2)".
        if (m_settings.nColumn >= record.fields.size()) {
            PassThrough(record,
                        "no column " + std::to_string(m_settings.nColumn + 1) + " (the row has " +
                            std::to_string(record.fields.size()) + ")",
                        chunk);
            return;
        }
        ResolvedAddress resolved;
        const InvokeResult result = ResolveThroughControl(
            m_host, ToControlText(record.fields[m_settings.nColumn], m_settings.encoding),
            resolved);
        // A failed call adds a note but does not end the row; the five columns are still written,
        // so the output keeps its shape.
        if (result.status != InvokeStatus::ok) {
            chunk.notes.push_back(
                LinePrefix(record) +
                FromControlText(DescribeInvokeFailure(result), m_settings.encoding));
        }
        ++(resolved.Found() ? chunk.counts.resolved : chunk.counts.failed);
        // A szMatch that equals none of the names adds to no level.
        for (std::size_t i = 0; i < kMatchLevelCount; ++i) {
            if (resolved.szMatch == kMatchLevelNames[i]) ++chunk.counts.byLevel[i];
        }
        for (const std::string* value :
             {&resolved.szPostCode, &resolved.szAddress1, &resolved.szAddress2, &resolved.szBarcode,
              &resolved.szMatch}) {
            chunk.output += ',';
            chunk.output += CsvField(FromControlText(*value, m_settings.encoding));
        }
        chunk.output += record.end;
    }

    void PassThrough(const CsvRecord& record, const std::string& why, Chunk& chunk) {
        ++chunk.counts.malformed;
        chunk.notes.push_back(LinePrefix(record) + why + "; passed through");
        // Five commas make five empty fields, so a row passed through has as many added columns as
        // a resolved one.
        chunk.output += ",,,,,";
        chunk.output += record.end;
    }

    const BatchSettings& m_settings;
    CConsoleUi m_ui;
    CControlHost m_host;
};

class CPipeline {
public:
    // nJobs must be at least 1, since without workers no chunk would reach the writer. Four jobs
    // give 3 * 4 + 2 = 14 slots, at most 3584 rows in flight.
    CPipeline(const BatchSettings& settings, CLineReader& lines, CCsvReader& csv, std::FILE* out)
        : m_settings(settings),
          m_lines(lines),
          m_csv(csv),
          m_out(out),
          m_slots(3 * settings.nJobs + 2),
          m_opened(settings.nJobs) {}

    BatchOutcome Run() {
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < m_settings.nJobs; ++i) workers.emplace_back([this] { Work(); });
        // The reader starts only after all workers have tried to open, so a dictionary failure
        // consumes no input and writes nothing. One failed worker is enough to give up; closing
        // the queue then releases those waiting in Pop.
        m_opened.wait();
        if (m_bOpenFailed) {
            m_work.Close();
            for (std::thread& worker : workers) worker.join();
            m_outcome.bDictionaryFailed = true;
            return m_outcome;
        }
        std::thread reader([this] { Read(); });
        Write();
        reader.join();
        for (std::thread& worker : workers) worker.join();
        return m_outcome;
    }

private:
    // Each worker creates its control on its own thread and keeps it to the end.
    void Work() {
        CRowResolver resolver(m_settings);
        if (!resolver.Open()) m_bOpenFailed = true;
        m_opened.count_down();
        while (std::unique_ptr<Chunk> chunk = m_work.Pop()) {
            // After a stop the chunk is handed on unprocessed. The writer still waits for its
            // number, and its slot must come back or the reader could block for good.
            if (!m_bStop) resolver.Process(*chunk);
            m_done.Put(std::move(chunk));
        }
    }

    void Read() {
        std::uint64_t seq = 0;
        // Bytes read before the pipeline started are left out of the progress figures.
        std::uint64_t bytesBefore = m_lines.BytesRead();
        while (!m_bStop) {
            m_slots.acquire();
            std::unique_ptr<Chunk> chunk = m_free.Take();
            chunk->nSeq = seq;
            std::size_t bytes = 0;
            while (chunk->nRecords < kChunkRows && bytes < kChunkBytes) {
                if (chunk->nRecords == chunk->records.size()) chunk->records.emplace_back();
                CsvRecord& record = chunk->records[chunk->nRecords];
                if (!m_csv.Next(record)) break;
                bytes += record.raw.size();
                ++chunk->nRecords;
            }
            // Nothing more to read: the number seq was not used, so the chunk and its slot go
            // back. A partly filled last chunk is pushed as usual, and the next pass ends here.
            if (chunk->nRecords == 0) {
                m_free.Give(std::move(chunk));
                m_slots.release();
                break;
            }
            chunk->nInputBytes = m_lines.BytesRead() - bytesBefore;
            bytesBefore = m_lines.BytesRead();
            m_work.Push(std::move(chunk));
            ++seq;
        }
        m_outcome.bReadFailed = m_lines.Failed();
        // Chunks 0 to seq - 1 were pushed, so seq is the total. This and Close follow the last
        // Push, also when a write error ended the loop.
        m_done.SetTotal(seq);
        m_work.Close();
    }

    void Write() {
        CProgressBar progress(m_settings.bProgress, m_settings.nInputBytes);
        std::uint64_t bytes = 0;
        for (std::uint64_t seq = 0;; ++seq) {
            std::unique_ptr<Chunk> chunk = m_done.Take(seq);
            if (!chunk) break;
            // The bar is taken off before the notes are printed, so that they do not run into it.
            if (!chunk->notes.empty()) progress.Clear();
            for (const std::string& note : chunk->notes) PrintError(note);
            // After a failed write the loop goes on without writing: it keeps draining chunks and
            // releasing slots, so that the reader and workers can finish and be joined.
            if (!m_bStop && std::fwrite(chunk->output.data(), 1, chunk->output.size(), m_out) !=
                                chunk->output.size()) {
                m_outcome.bWriteFailed = true;
                m_bStop = true;
            }
            m_outcome.counts += chunk->counts;
            bytes += chunk->nInputBytes;
            m_free.Give(std::unique_ptr<Chunk>(chunk.release()));
            // Released after Give, so a reader woken by the slot finds the chunk in the free list.
            // The other order could make it allocate more chunks than there are slots.
            m_slots.release();
            progress.Update(m_outcome.counts.rows, bytes);
        }
        progress.Clear();
        // Output may still sit in the stdio buffer, so a full disk can first show up at this
        // flush.
        if (std::fflush(m_out) != 0) m_outcome.bWriteFailed = true;
    }

    const BatchSettings& m_settings;
    CLineReader& m_lines;
    CCsvReader& m_csv;
    std::FILE* m_out;
    // Chunks in flight: enough that the workers go on while a slow chunk holds up the writing.
    std::counting_semaphore<> m_slots;
    std::latch m_opened;                // every worker has tried to open the dictionary
    std::atomic<bool> m_bOpenFailed = false;
    std::atomic<bool> m_bStop = false;
    CWorkQueue m_work;
    CDoneChunks m_done;
    CFreeChunks m_free;
    BatchOutcome m_outcome;
};

}  // namespace

BatchOutcome RunBatchPipeline(const BatchSettings& settings, CLineReader& lines, CCsvReader& csv,
                              std::FILE* out) {
    return CPipeline(settings, lines, csv, out).Run();
}
