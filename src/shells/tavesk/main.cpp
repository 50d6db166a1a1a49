// tavesk: the Linux host of the control.
#include <cstdio>
#include <cstring>
#include <string>

#include "builder/MkdicCommand.h"
#include "control/TaveskCtrl.h"
#include "platform/Codepage.h"

namespace {

// Prints the totals of a dictionary, or hands the command line over to MkdicMain when the first
// argument is mkdic. Info reads the control's header, so main calls it only after Initialize has
// succeeded. It counts the first-level entries that have a name and adds up the detail counts of
// the second-level entries in use.
int Info(CTaveskCtrl& ctrl) {
    int prefectures = 0;
    long records = 0;
    for (const CIndex1& p : ctrl.m_header.m_aIndex1) prefectures += p.m_strName.empty() ? 0 : 1;
    for (int j = 0; j < ctrl.m_header.m_wIndex2Used; ++j) {
        records += ctrl.m_header.m_aIndex2[j].m_wDetailCount;
    }
    std::printf("dictionary: %s\nprefectures: %d\nmunicipalities: %u\nrecords: %ld\n",
                Cp932ToUtf8(ctrl.m_strDicPath).c_str(), prefectures, ctrl.m_header.m_wIndex2Used,
                records);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Taken before a dictionary is opened, so mkdic runs without one; argv + 1 makes the command's
    // name its argv[0].
    if (argc > 1 && std::strcmp(argv[1], "mkdic") == 0) return MkdicMain(argc - 1, argv + 1);
    std::string dic = "PostCode.idx";
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--dic") == 0) {
        dic = argv[i + 1];
        i += 2;
    }
    auto ctrl = std::make_unique<CTaveskCtrl>();
    if (!ctrl->Initialize(Utf8ToCp932(dic))) {
        std::fprintf(stderr, "tavesk: cannot open the dictionary %s\n", dic.c_str());
        return 3;
    }
    if (i < argc && std::strcmp(argv[i], "info") != 0) {
        std::fprintf(stderr, "tavesk: unknown command %s\n", argv[i]);
        return 2;
    }
    return Info(*ctrl);
}
