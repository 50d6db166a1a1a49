// The Windows test container, run under Wine by tools/test-windows.sh:
//   tavesk_com_tests registered     every check of a registered TAVESK.OCX
//   tavesk_com_tests unregistered   the checks that nothing of it is left in the registry
//   tavesk_com_tests fixture DIR    writes the script hosts' dictionaries into DIR
// Exit code 0 when every check passed.
#include <cstdio>
#include <cstring>

#include "ComCheck.h"
#include "ComTestSupport.h"
#include "ComTests.h"

extern int g_nChecks;
extern int g_nFailures;

namespace {

const CTestGroup kRegisteredGroups[] = {
    {"module and class factories", TestModuleAndFactories},
    {"names and type library", TestNamesAndTypeLibrary},
    {"type library 1.2 over 1.0", TestTypeLibraryVersions},
    {"members of 1.0 by DISPID", TestVersion10ByDispId},
    {"offices and readings", TestOfficesAndReadings},
    {"properties", TestProperties},
    {"invoke errors", TestInvokeErrors},
    {"Initialize", TestInitialize},
    {"GetAddress and AddressChoice", TestLookups},
    {"damaged data file", TestDamagedDataFile},
    {"szFullAddress", TestFullAddress},
    {"dialogs and message box", TestDialogs},
    {"persistence", TestPersistence},
    {"OLE identity", TestOleIdentity},
    {"in-place activation", TestInPlaceActivation},
    {"property page and resources", TestPropertyPageAndResources},
    {"registry entries", TestRegistryEntries},
    // Last: it registers the module again over an older registration, and once unregisters it.
    {"older type library registration", TestOlderTypeLibrary},
};

const CTestGroup kUnregisteredGroups[] = {
    {"unregistered", TestUnregistered},
};

template <std::size_t N>
void RunGroups(const CTestGroup (&groups)[N]) {
    for (const CTestGroup& group : groups) {
        const int failuresBefore = g_nFailures;
        const int checksBefore = g_nChecks;
        group.run();
        std::printf("%s %s (%d checks)\n", g_nFailures == failuresBefore ? "ok  " : "FAIL",
                    group.pszName, g_nChecks - checksBefore);
        std::fflush(stdout);
    }
}

int Usage() {
    std::printf("usage: tavesk_com_tests registered | unregistered | fixture DIR\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "fixture") == 0) {
        if (argc != 3) return Usage();
        WriteWindowsFixture(argv[2], "fixture", false);
        WriteWindowsFixture(argv[2], "damaged", true);
        return 0;
    }
    if (FAILED(OleInitialize(nullptr))) {
        std::printf("FAIL OleInitialize\n");
        return 1;
    }
    if (std::strcmp(argv[1], "registered") == 0) {
        RunGroups(kRegisteredGroups);
    } else if (std::strcmp(argv[1], "unregistered") == 0) {
        RunGroups(kUnregisteredGroups);
    } else {
        OleUninitialize();
        return Usage();
    }
    OleUninitialize();
    std::printf("tavesk_com_tests %s: %d checks, %d failed\n", argv[1], g_nChecks, g_nFailures);
    return g_nFailures == 0 ? 0 : 1;
}
