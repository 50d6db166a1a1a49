#include "batch/Batch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>
#include <vector>

#include "batch/CodeRows.h"
#include "batch/LineScan.h"
#include "batch/Progress.h"
#include "dic/Dictionary.h"
#include "host/ConsoleUi.h"
#include "host/Resolution.h"
#include "io/Csv.h"
#include "io/FileEncoding.h"
#include "io/LineReader.h"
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
    std::vector<RowNote> notes;  // reports for standard error, in row order
    BatchCounts counts;
    // A read of the dictionary failed: where and why (text empty when none); the chunk stops there.
    RowNote damage;

    // Of a chunk of a file read by position (CFilePipeline): its bytes, [nStart, nRangeEnd) as
    // cut, and where it ended, nEnd, where the record after its last begins: at or after
    // nRangeEnd when a record runs on past the cut. Its lines are counted from 1 at nStart.
    std::uint64_t nStart = 0;
    std::uint64_t nRangeEnd = 0;
    std::uint64_t nEnd = 0;
    std::uint64_t nLines = 0;  // the line feeds from nStart to nEnd
    bool bReadFailed = false;  // the input ends in this chunk, at bytes that are not its text
    // The chunk stopped before a line longer than a record may be, at nEnd: that line is read
    // piece by piece in its turn, so that no chunk holds it whole.
    bool bOverlongNext = false;
    long nFailedLine = 0;  // and the line and reason that the decoder gives
    std::string readError;

    // Forgets what the workers added, keeping the strings' room.
    void ClearResults() {
        output.clear();
        notes.clear();
        counts = {};
        damage = {};
        bReadFailed = false;
        bOverlongNext = false;
        readError.clear();
    }
};

// Chunks written, to be filled again.
class CFreeChunks {
public:
    void Give(std::unique_ptr<Chunk> chunk) {
        chunk->nRecords = 0;
        chunk->nBlockLines = 0;
        chunk->nInputBytes = 0;
        chunk->ClearResults();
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

// The chunks done and not yet taken in input order: put by any worker, taken by the one that
// holds the turn.
class CChunksInOrder {
public:
    void Put(std::unique_ptr<Chunk> chunk) {
        std::lock_guard lock(m_mutex);
        const std::uint64_t seq = chunk->nSeq;
        m_done.emplace(seq, std::move(chunk));
    }
    // The chunk due next, when it is done.
    std::unique_ptr<Chunk> TakeDue() {
        std::lock_guard lock(m_mutex);
        const auto it = m_done.find(m_nNext);
        if (it == m_done.end()) return nullptr;
        std::unique_ptr<Chunk> chunk = std::move(it->second);
        m_done.erase(it);
        ++m_nNext;
        return chunk;
    }
    bool DueIsDone() {
        std::lock_guard lock(m_mutex);
        return m_done.count(m_nNext) != 0;
    }

private:
    std::mutex m_mutex;
    std::map<std::uint64_t, std::unique_ptr<Chunk>> m_done;
    std::uint64_t m_nNext = 0;
};

// A note as standard error shows it, its line counted from firstLine.
std::string NoteText(const RowNote& note, long firstLine) {
    return "line " + std::to_string(note.nLine + firstLine - 1) + ": " + note.text;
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
        ProcessRecords(chunk);
        FinishOutput(chunk);
    }

    // The first nRecords records; stops after one that finds the dictionary damaged.
    void ProcessRecords(Chunk& chunk) {
        for (std::size_t i = 0; i < chunk.nRecords && chunk.damage.text.empty(); ++i) {
            ProcessRecord(chunk.records[i], chunk);
        }
    }

    void FinishOutput(Chunk& chunk) {
        if (!SameEncoding(m_settings)) {
            chunk.output = EncodeText(chunk.output, m_settings.encoding, m_settings.output.form);
        }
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
            chunk.damage = {record.nLine,
                            FromControlText(DescribeInvokeFailure(result), TextEncoding::utf8)};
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
            chunk.damage = {record.nLine, FromControlText(e.what(), TextEncoding::utf8)};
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
        chunk.notes.push_back({record.nLine, why + "; passed through"});
        chunk.output += m_strNoResults;
        chunk.output += record.end;
    }

    void AppendField(const std::string& value, Chunk& chunk) {
        chunk.output += m_settings.cDelimiter;
        // The control's text is the rows' own when they are code page 932: no copy then.
        if (m_settings.encoding == TextEncoding::cp932) {
            AppendCsvField(value, m_settings.cDelimiter, chunk.output);
        } else {
            AppendCsvField(FromControlText(value, m_settings.encoding), m_settings.cDelimiter,
                           chunk.output);
        }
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
        m_done.Put(std::move(chunk));
        for (;;) {
            std::unique_lock turn(m_writeMutex, std::try_to_lock);
            if (!turn.owns_lock()) return;
            while (std::unique_ptr<Chunk> due = m_done.TakeDue()) Write(std::move(due));
            turn.unlock();
            if (!m_done.DueIsDone()) return;
        }
    }

    // Under the writer's turn.
    void Write(std::unique_ptr<Chunk> chunk) {
        if (!chunk->notes.empty() && !m_bStop) m_progress.Clear();
        for (const RowNote& note : chunk->notes) {
            if (!m_bStop) PrintError(NoteText(note, 1));
        }
        if (!chunk->damage.text.empty() && !m_bStop) {
            m_outcome.bDictionaryDamaged = true;
            m_outcome.strDamage = NoteText(chunk->damage, 1);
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

    CChunksInOrder m_done;  // the chunks resolved and not yet written

    std::mutex m_writeMutex;  // the writer's turn, and what it keeps:
    std::uint64_t m_nBytesWritten = 0;
    BatchOutcome m_outcome;  // counts and bWriteFailed; bReadFailed under the reading turn
};

// The pipeline of a file read by position. Each worker takes the next chunk number, cuts the
// chunk at the first line starts at or after its two nominal offsets, and reads it as a reading
// from the start would if that stood at a record's start there: up to the record that ends on or
// after the chunk's last line. Chunks are put in input order by whichever worker holds the turn,
// which only checks that a chunk begins where the one before it ended (else reads it again from
// there: a quoted field ran past the cut), numbers its notes' lines and reserves its place in the
// output; the chunks are then written by position, outside the turn.
class CFilePipeline {
public:
    CFilePipeline(const BatchSettings& settings, const BatchFile& file, COutputFile& out)
        : m_settings(settings),
          m_file(file),
          m_scan(file.fd, file.encoding.form, file.nTextStart, file.nSize),
          m_out(out),
          m_nChunkBytes(std::max<std::size_t>(1, file.nChunkBytes)),
          m_nChunks(file.nSize > file.nDataStart
                        ? (file.nSize - file.nDataStart + m_nChunkBytes - 1) / m_nChunkBytes
                        : 0),
          m_progress(settings.bProgress, file.nSize),
          m_slots(2 * settings.nJobs + 2),
          m_opened(settings.nJobs),
          m_nPosition(file.nDataStart),
          m_nLine(file.nFirstLine),
          m_nOutOffset(out.Written()) {}

    BatchOutcome Run() {
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < m_settings.nJobs; ++i) workers.emplace_back([this] { Work(); });
        for (std::thread& worker : workers) worker.join();
        m_progress.Clear();
        if (m_bOpenFailed) m_outcome.bDictionaryFailed = true;
        if (!m_outcome.bReadFailed && !m_bStop && m_scan.Failure() != 0) {
            m_outcome.bReadFailed = true;
            m_outcome.strReadError = std::strerror(m_scan.Failure());
        }
        return m_outcome;
    }

private:
    void Work() {
        CRowResolver resolver(m_settings);
        if (!resolver.Open()) m_bOpenFailed = true;
        m_opened.arrive_and_wait();
        if (m_bOpenFailed) return;
        for (;;) {
            m_slots.acquire();
            const std::uint64_t k = m_nNextChunk.fetch_add(1);
            if (k >= m_nChunks || m_bStop) {
                m_slots.release();
                return;
            }
            std::unique_ptr<Chunk> chunk = m_free.Take();
            chunk->nSeq = k;
            chunk->nStart = CutAt(k);
            chunk->nRangeEnd = CutAt(k + 1);
            if (!m_bStop) Read(resolver, *chunk, chunk->nStart);
            Finish(std::move(chunk), resolver);
        }
    }

    // Where chunk k begins as cut.
    std::uint64_t CutAt(std::uint64_t k) const {
        if (k == 0) return m_file.nDataStart;
        if (k >= m_nChunks) return m_file.nSize;
        return m_scan.LineStartFrom(m_file.nDataStart + k * m_nChunkBytes);
    }

    // Reads and resolves the chunk's rows from start on (a record's start, lines counted from 1
    // there) up to the record that ends on or after the line before nRangeEnd, or to the end.
    void Read(CRowResolver& resolver, Chunk& chunk, std::uint64_t start) {
        chunk.nStart = start;
        CDecodedInput decoder;
        decoder.OpenAt(m_file.fd, m_file.encoding, start);
        CLineReader lines(decoder);
        CCsvReader csv(lines, m_settings.cDelimiter);
        const bool toEnd = chunk.nRangeEnd >= m_file.nSize;
        const std::uint64_t target = toEnd ? UINT64_MAX : m_scan.CountLines(start, chunk.nRangeEnd);
        std::uint64_t done = 0;  // lines read to their end
        bool atEnd = false;
        while (done < target && chunk.damage.text.empty()) {
            chunk.block.clear();
            long first = 0;
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunkRows, target - done));
            if (const std::size_t n =
                    csv.TakeQuoteFreeLines(chunk.block, kChunkBytes, want, first)) {
                MakeQuoteFreeRecords(chunk.block, first, chunk.records);
                chunk.nRecords = n;
                resolver.ProcessRecords(chunk);
                done = static_cast<std::uint64_t>(first) + n - 1;
                continue;
            }
            if (chunk.records.empty()) chunk.records.emplace_back();
            CsvRecord& record = chunk.records[0];
            if (!csv.Next(record)) {
                atEnd = true;
                break;
            }
            if (record.bFragment) {
                chunk.bOverlongNext = true;
                break;
            }
            chunk.nRecords = 1;
            resolver.ProcessRecords(chunk);
            if (!record.end.empty()) {
                done = static_cast<std::uint64_t>(record.nLine) +
                       static_cast<std::uint64_t>(
                           std::count(record.raw.begin(), record.raw.end(), '\n'));
            }
        }
        chunk.nRecords = 0;
        resolver.FinishOutput(chunk);
        chunk.nLines = done;
        if (atEnd) {
            chunk.nEnd = m_file.nSize;
            chunk.bReadFailed = lines.Failed();
            chunk.nFailedLine = decoder.FailedLine();
            chunk.readError = chunk.nFailedLine > 0 ? decoder.FailedWhat() : decoder.Error();
        } else if (chunk.bOverlongNext) {
            chunk.nEnd = m_scan.Advance(start, done);
        } else {
            chunk.nEnd =
                done == target ? chunk.nRangeEnd : m_scan.Advance(chunk.nRangeEnd, done - target);
        }
    }

    // Under the turn, at m_nPosition: a line longer than a record may be, resolved and written a
    // piece at a time, as a reading from the start does.
    void StreamOverlongLine(CRowResolver& resolver) {
        CDecodedInput decoder;
        decoder.OpenAt(m_file.fd, m_file.encoding, m_nPosition);
        CLineReader lines(decoder);
        CCsvReader csv(lines, m_settings.cDelimiter);
        Chunk& piece = m_piece;
        if (piece.records.empty()) piece.records.emplace_back();
        CsvRecord& record = piece.records[0];
        bool more = true;
        while (more && !m_bStop) {
            piece.ClearResults();
            if (!csv.Next(record)) {
                m_nPosition = m_file.nSize;
                if (lines.Failed())
                    FailRead(decoder.FailedLine(),
                             decoder.FailedLine() > 0 ? decoder.FailedWhat() : decoder.Error());
                return;
            }
            more = record.bFragment;
            piece.nRecords = 1;
            resolver.ProcessRecords(piece);
            piece.nRecords = 0;
            resolver.FinishOutput(piece);
            for (const RowNote& note : piece.notes) PrintError(NoteText(note, m_nLine));
            if (!piece.damage.text.empty()) {
                m_outcome.bDictionaryDamaged = true;
                m_outcome.strDamage = NoteText(piece.damage, m_nLine);
                m_bStop = true;
                return;
            }
            m_outcome.counts += piece.counts;
            if (m_out.Positioned()) {
                if (!m_out.WriteAt(piece.output, m_nOutOffset)) m_bWriteFailed = m_bStop = true;
                m_nOutOffset += piece.output.size();
            } else if (!m_out.Write(piece.output)) {
                m_outcome.bWriteFailed = m_bStop = true;
            }
            if (!more && record.end.empty()) {
                m_nPosition = m_file.nSize;
                return;
            }
        }
        const std::uint64_t start = m_nPosition;
        m_nPosition = m_scan.Advance(start, 1);
        m_nBytesDone += m_nPosition - start;
        ++m_nLine;
    }

    void FailRead(long line, const std::string& why) {
        m_outcome.bReadFailed = true;
        m_outcome.strReadError =
            line > 0 ? "line " + std::to_string(line + m_nLine - 1) + why : why;
        m_bStop = true;
    }

    void Finish(std::unique_ptr<Chunk> chunk, CRowResolver& resolver) {
        m_done.Put(std::move(chunk));
        for (;;) {
            std::unique_lock turn(m_turnMutex, std::try_to_lock);
            if (!turn.owns_lock()) return;
            std::vector<std::pair<std::unique_ptr<Chunk>, std::uint64_t>> placed;
            while (std::unique_ptr<Chunk> due = m_done.TakeDue()) {
                const std::optional<std::uint64_t> offset = Place(*due, resolver);
                if (offset) {
                    placed.emplace_back(std::move(due), *offset);
                } else {
                    Recycle(std::move(due));
                }
            }
            turn.unlock();
            for (auto& [done, offset] : placed) {
                if (!m_bStop && !m_out.WriteAt(done->output, offset)) {
                    m_bWriteFailed = true;
                    m_bStop = true;
                }
                Recycle(std::move(done));
            }
            if (!m_done.DueIsDone()) return;
        }
    }

    // Under the turn: the chunk due next, checked against where the rows before it ended, read
    // again from there when it began elsewhere; its notes told and its counts added. Answers its
    // place in a positioned output; nullopt when it is written already (in order) or not at all.
    std::optional<std::uint64_t> Place(Chunk& chunk, CRowResolver& resolver) {
        if (m_bStop) return std::nullopt;
        if (chunk.nStart != m_nPosition) {
            // The record before ran past this chunk's start: its rows begin later, or in a
            // chunk after it.
            if (m_nPosition >= chunk.nRangeEnd) return std::nullopt;
            chunk.ClearResults();
            Read(resolver, chunk, m_nPosition);
        }
        if (!chunk.notes.empty()) m_progress.Clear();
        for (const RowNote& note : chunk.notes) PrintError(NoteText(note, m_nLine));
        if (!chunk.damage.text.empty()) {
            m_outcome.bDictionaryDamaged = true;
            m_outcome.strDamage = NoteText(chunk.damage, m_nLine);
            m_bStop = true;
            return std::nullopt;
        }
        std::optional<std::uint64_t> offset;
        if (m_out.Positioned()) {
            offset = m_nOutOffset;
            m_nOutOffset += chunk.output.size();
        } else if (!m_out.Write(chunk.output)) {
            m_outcome.bWriteFailed = true;
            m_bStop = true;
            return std::nullopt;
        }
        m_outcome.counts += chunk.counts;
        m_nBytesDone += chunk.nEnd - chunk.nStart;
        m_progress.Update(m_outcome.counts.rows, m_nBytesDone);
        if (chunk.bReadFailed) FailRead(chunk.nFailedLine, chunk.readError);
        m_nPosition = chunk.nEnd;
        m_nLine += static_cast<long>(chunk.nLines);
        if (chunk.bOverlongNext && !m_bStop) StreamOverlongLine(resolver);
        return offset;
    }

    void Recycle(std::unique_ptr<Chunk> chunk) {
        m_free.Give(std::move(chunk));
        m_slots.release();
    }

    const BatchSettings& m_settings;
    const BatchFile& m_file;
    const CLineScan m_scan;
    COutputFile& m_out;
    const std::size_t m_nChunkBytes;
    const std::uint64_t m_nChunks;
    CProgressBar m_progress;            // under the turn
    std::counting_semaphore<> m_slots;  // chunks in flight, so that memory does not grow
    std::latch m_opened;
    std::atomic<bool> m_bOpenFailed = false;
    std::atomic<bool> m_bStop = false;
    std::atomic<bool> m_bWriteFailed = false;  // a write by position failed
    std::atomic<std::uint64_t> m_nNextChunk = 0;
    CFreeChunks m_free;

    CChunksInOrder m_done;  // the chunks read and not yet placed

    std::mutex m_turnMutex;     // the turn at placing chunks, and what it keeps:
    std::uint64_t m_nPosition;  // where the next row begins
    long m_nLine;               // and its line
    std::uint64_t m_nOutOffset;
    std::uint64_t m_nBytesDone = 0;
    BatchOutcome m_outcome;
    Chunk m_piece;  // a piece of an over-long line

public:
    // After Run: a write by position that failed.
    bool WriteFailed() const { return m_bWriteFailed; }
};

}  // namespace

bool SameEncoding(const BatchSettings& settings) {
    return settings.output.form == TextForm::utf8 ? settings.encoding == TextEncoding::utf8
                                                  : settings.output.form == TextForm::cp932 &&
                                                        settings.encoding == TextEncoding::cp932;
}

std::string ForOutput(const BatchSettings& settings, std::string text) {
    return SameEncoding(settings) ? text
                                  : EncodeText(text, settings.encoding, settings.output.form);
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

BatchOutcome RunFileBatch(const BatchSettings& settings, const BatchFile& file, COutputFile& out) {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 32 * 1024);
    mallopt(M_TOP_PAD, 0);
#endif
    CFilePipeline pipeline(settings, file, out);
    BatchOutcome outcome = pipeline.Run();
    if (pipeline.WriteFailed()) outcome.bWriteFailed = true;
    return outcome;
}
