// tavesk barcode ADDRESS --svg FILE | --png FILE: resolves the address and draws its customer
// barcode. tavesk barcode --code CODE [--rest TEXT]: the barcode of a code and an address rest as
// given, without resolving, drawn only when asked.
#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/extra/ExtraCommands.h"
#include "host/Resolution.h"
#include "io/OutputText.h"
#include "render/BarcodeRender.h"

namespace {

constexpr int kDefaultScale = 4;  // pixels to the module: 564 x 56 pixels

// Writes the picture to the --svg or --png file when one is given; false (with the error shown)
// when it cannot be written.
bool DrawWhenAsked(const ParsedArgs& args, const std::string& barcode, int scale) {
    // With neither option there is nothing to draw, which counts as success, so the caller goes on
    // to print the barcode.
    if (!args.Has("svg") && !args.Has("png")) return true;
    // --svg would win if both were given, but RunBarcode has refused that pair before any drawing.
    const bool svg = args.Has("svg");
    const std::string file = *args.Value(svg ? "svg" : "png");
    std::string error;
    if (!RenderBarcodeFile(barcode, svg ? BarcodeImageFormat::svg : BarcodeImageFormat::png, scale,
                           file, error)) {
        // The file name is put in front only when the message does not hold it already, so it is
        // not shown twice.
        PrintError(error.find(file) == std::string::npos ? file + ": " + error : error);
        return false;
    }
    return true;
}

// Handles --code: the host builds the barcode from the two texts without resolving an address. The
// dictionary must already be open, which RunBarcode sees to.
int RunCodeBarcode(const CliContext& context, const ParsedArgs& args, CControlHost& host,
                   int scale) {
    const std::string code = *args.Value("code");
    const std::string rest = args.Has("rest") ? *args.Value("rest") : std::string();
    const std::string barcode = host.BuildBarcode(ToControlText(code, context.encoding),
                                                  ToControlText(rest, context.encoding));
    // An empty string is how BuildBarcode says that the code has no barcode; nothing is drawn or
    // printed on standard output then.
    if (barcode.empty()) {
        PrintError(code +
                   ": no barcode (not a postal code of seven digits, or a whole "
                   "municipality's)");
        return kExitNotFound;
    }
    // The picture is written first, so the string appears on standard output only when the drawing
    // asked for has succeeded.
    if (!DrawWhenAsked(args, barcode, scale)) return kExitNotFound;
    // The barcode stays in the control's text up to here, as the renderer takes it, and is
    // converted to the host encoding only for printing.
    WriteLine(stdout, FromControlText(barcode, context.encoding));
    return kExitDone;
}

int RunBarcode(const CliContext& context, const ParsedArgs& args) {
    const bool byCode = args.Has("code");
    // The option rules are checked before the dictionary is opened, so a wrong command line fails
    // without touching it. An address needs exactly one operand and a picture file; --code takes
    // no operand, and its picture is optional.
    if (byCode && !args.operands.empty())
        throw CUsageError("barcode takes an ADDRESS or --code CODE, not both");
    if (!byCode && args.operands.size() != 1) throw CUsageError("barcode wants one address");
    if (!byCode && args.Has("rest")) throw CUsageError("--rest goes with --code");
    if (args.Has("svg") && args.Has("png"))
        throw CUsageError("barcode wants --svg FILE or --png FILE, not both");
    if (!byCode && !args.Has("svg") && !args.Has("png"))
        throw CUsageError("barcode wants --svg FILE or --png FILE");
    // The bounds are handed to the parser, so the cast to int gets a value within them. The option
    // is parsed even when --code draws nothing, so a bad --scale is refused there too.
    const int scale = args.Has("scale")
                          ? static_cast<int>(ParseNumberOption("scale", *args.Value("scale"),
                                                               kBarcodeMinScale, kBarcodeMaxScale))
                          : kDefaultScale;
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    // From here on the two forms part: the code below may count on exactly one operand and on a
    // picture option being present.
    if (byCode) return RunCodeBarcode(context, args, host, scale);
    ResolvedAddress resolved;
    const InvokeResult result =
        ResolveThroughControl(host, ToControlText(args.operands[0], context.encoding), resolved);
    if (result.status != InvokeStatus::ok) {
        PrintError(FromControlText(DescribeInvokeFailure(result), context.encoding));
        return kExitNotFound;
    }
    // The barcode itself is tested, and not whether the address was found, because an address can
    // resolve and still have none, as when it gets only a municipality's catch-all code.
    if (resolved.szBarcode.empty()) {
        PrintError(args.operands[0] +
                   ": no barcode (the address did not resolve to a delivery code)");
        return kExitNotFound;
    }
    if (!DrawWhenAsked(args, resolved.szBarcode, scale)) return kExitNotFound;
    WriteLine(stdout, FromControlText(resolved.szBarcode, context.encoding));
    return kExitDone;
}

}  // namespace

// The true beside each option says that it takes a value. RunBarcode dereferences Value() after
// Has(), which relies on this.
const CommandDefinition kBarcodeCommand = {
    "barcode",
    kBarcodeSummary,
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] barcode ADDRESS\n"
    "                (--svg FILE | --png FILE) [--scale PIXELS]\n"
    "       tavesk [--dic PATH] [--encoding utf-8|cp932] barcode --code CODE [--rest TEXT]\n"
    "                [--svg FILE | --png FILE] [--scale PIXELS]\n"
    "\n"
    "Resolves the address, writes the picture of its customer barcode (szBarcode) to FILE and\n"
    "prints the barcode string. With --code, prints the barcode of CODE and the address rest\n"
    "TEXT (block, lot and room numbers) without resolving, and draws it only when asked; the code\n"
    "of a large office or PO box takes no address part (CC4 throughout). --scale: pixels to the\n"
    "module, 1 to 40 (default 4). An address without a barcode writes nothing; the exit status\n"
    "is 1.\n",
    {{"svg", true}, {"png", true}, {"scale", true}, {"code", true}, {"rest", true}},
    RunBarcode,
};
