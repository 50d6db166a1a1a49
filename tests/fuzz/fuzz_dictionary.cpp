// Opens a fuzzed index/data pair and runs every lookup over it (the seed "offices-readings" holds
// the sections of the offices, the readings and the editions, without a stored prefix table).
//
// Input: a 16-bit little-endian word w, then n = w & 0x7FFF bytes of index file, then the data
// file. When w's high bit is set, the index is followed by the bytes of a whole empty index, so
// that a short fuzzed index still parses and the run reaches the data file.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "control/Dispatch.h"
#include "control/TaveskCtrl.h"
#include "platform/Errors.h"

namespace {

const std::string& EmptyIndexPadding() {
    static const std::string padding = [] {
        std::string bytes(2, '\0');
        bytes.append(47 * 5, '\0');
        for (int j = 0; j < 3400; ++j) bytes.append(7, '\0');
        return bytes;
    }();
    return padding;
}

void RunLookups(CTaveskCtrl& ctrl) {
    const CHeader& header = ctrl.Header();
    for (int j = 0; j < header.m_wIndex2Used && j < 64; ++j) ctrl.LoadDetails(j);
    for (int i = 0; i < 3; ++i) {
        const CIndex1& prefecture = header.m_aIndex1[i];
        Invoke(ctrl, 7, InvokeKind::method, {prefecture.m_strName});
        if (prefecture.m_wIndex2Count > 0) {
            const CIndex2& municipality = header.m_aIndex2[prefecture.m_wIndex2First];
            Invoke(ctrl, 7, InvokeKind::method, {prefecture.m_strName + municipality.m_strName});
            Invoke(ctrl, 1, InvokeKind::propertyPut,
                   {prefecture.m_strName + municipality.m_strName + "\x82\x50-2-3"});
        }
    }
    // No current name begins it, so the former names stored after the index are read.
    Invoke(ctrl, 1, InvokeKind::propertyPut, {"\x88\xEA\x90\x46\x92\xAC\x90\xD4\x89\x48\x82\x50"});
    // GetAddress, then the kind and the readings, which read the office and reading blocks.
    for (const char* code : {"1000005", "0600042", "9071801", "0010000", "1008792"}) {
        for (int member : {8, 13, 16}) Invoke(ctrl, member, InvokeKind::method, {code});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned word = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    std::size_t indexSize = word & 0x7FFF;
    if (indexSize > size) indexSize = size;
    std::string index(reinterpret_cast<const char*>(data), indexSize);
    if (word & 0x8000) index += EmptyIndexPadding();

    const std::string prefix = FuzzScratchDir() + "/Fuzz";
    WriteFile(prefix + ".idx", reinterpret_cast<const unsigned char*>(index.data()), index.size());
    WriteFile(prefix + ".dat", data + indexSize, size - indexSize);

    // One control for the whole run, as a host that opens dictionary after dictionary would use it.
    static CSilentHostUi ui;
    static CTaveskCtrl* ctrl = [] {
        auto* c = new CTaveskCtrl;
        c->SetHostUi(&ui);
        return c;
    }();
    if (!ctrl->Initialize(prefix + ".idx")) return 0;
    try {
        RunLookups(*ctrl);
    } catch (const CFileException&) {
        // LoadDetails called directly may raise a typed error; that is its contract.
    }
    return 0;
}
