// tavesk export autofill DIR: the autofill script and its data as static files (serve/
// AutofillExport.h), for a site that has no service of its own.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/extra/ExtraCommands.h"
#include "host/ConsoleUi.h"
#include "io/OutputText.h"
#include "serve/AutofillExport.h"

namespace {

int RunExport(const CliContext& context, const ParsedArgs& args) {
    // The count is tested first, so operands[0] is read only when it exists.
    if (args.operands.size() != 2 || args.operands[0] != "autofill") {
        throw CUsageError("export takes: autofill DIR");
    }
    // The directory name is converted from the host encoding to UTF-8 for the export, while the
    // closing message prints the operand as it was typed.
    const std::filesystem::path dir(HostTextToUtf8(args.operands[1], context.encoding));
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    // A dictionary that does not open ends the command before ExportAutofill is called, so DIR is
    // left as it was.
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    AutofillExportReport report;
    // filesystem_error derives from std::exception, so its handler has to come first; in the other
    // order the general one would take it and the shorter message would be lost. Both end with
    // kExitNotFound.
    try {
        report = ExportAutofill(host, dir);
    } catch (const std::filesystem::filesystem_error& e) {
        // The path and the system's reason, without the library's wording around them.
        PrintError("export: " + e.path1().string() + ": " + e.code().message());
        return kExitNotFound;
    } catch (const std::exception& e) {
        PrintError(std::string("export: ") + e.what());
        return kExitNotFound;
    }
    std::printf("tavesk: wrote autofill.js and %zu data files (%zu codes, %zu addresses) to %s\n",
                report.nFiles, report.nCodes, report.nAddresses, args.operands[1].c_str());
    return kExitDone;
}

}  // namespace

// The empty list means that the command has no options of its own; the global ones arrive in the
// context.
const CommandDefinition kExportCommand = {
    "export",
    kExportSummary,
    "usage: tavesk [--dic PATH] export autofill DIR\n"
    "\n"
    "Writes into DIR (made when missing) the autofill script, autofill.js, and its data: one file\n"
    "per three-digit prefix of the codes (100.json, ...) holding every address of every code, "
    "with\n"
    "the readings, the offices and the dictionary's editions. A page of any static host that\n"
    "includes DIR/autofill.js then fills its forms from these files, with no service. A data file\n"
    "of a former export whose prefix the dictionary no longer holds is removed.\n",
    {},
    RunExport,
};
