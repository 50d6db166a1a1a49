/*
 * Turns readable rows into the CSV text the builder's tests feed in, and packs bytes into zip
 * archives. The UTF-8 functions lay out the columns, and the code page 932 ones convert their
 * finished text, so both encodings share one layout.
 */
#include "support/KenAllFixtures.h"

#include <zip.h>

#include <stdexcept>

#include "support/TestSupport.h"

std::string KenAllUtf8Csv(const std::vector<KenAllRow>& rows) {
    std::string csv;
    for (const KenAllRow& r : rows) {
        // The old-code column is the first three digits padded with two blanks, so "1000001" gives
        // "100  ". Fields are not escaped, so a row must hold no double quote.
        csv += r.localCode + ",\"" + r.code.substr(0, 3) + "  \",\"" + r.code +
               "\",\"ｶﾅ\",\"ｶﾅ\",\"ｶﾅ\",\"" + r.prefecture + "\",\"" + r.municipality + "\",\"" +
               r.town + "\",0,0,0,0,0,0\r\n";
    }
    return csv;
}

std::string KenAllCsv(const std::vector<KenAllRow>& rows) { return Sj(KenAllUtf8Csv(rows)); }

std::string OfficeUtf8Csv(const std::vector<OfficeRow>& rows) {
    std::string csv;
    for (const OfficeRow& r : rows) {
        csv += r.localCode + ",\"" + r.kana + "\",\"" + r.name + "\",\"" + r.prefecture + "\",\"" +
               r.municipality + "\",\"" + r.town + "\",\"" + r.rest + "\",\"" + r.code + "\",\"" +
               r.code.substr(0, 3) + "  \",\"局\"," + std::to_string(r.kind) + ",0,0\r\n";
    }
    return csv;
}

std::string OfficeCsv(const std::vector<OfficeRow>& rows) { return Sj(OfficeUtf8Csv(rows)); }

void WriteZip(const std::string& path, const std::string& entry, const std::string& bytes) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot create " + path);
    // The final 0 leaves bytes with the caller: libzip reads them only in zip_close, so they must
    // outlive that call.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(archive, entry.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        // The archive takes over the source only when zip_file_add succeeds, so on failure it is
        // freed here; a null source is accepted.
        zip_source_free(source);
        zip_discard(archive);
        throw std::runtime_error("cannot add " + entry + " to " + path);
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
}
