// tavesk barcode ADDRESS --svg FILE | --png FILE: resolves the address and draws its customer
// barcode.
#include "cli/ExitStatus.h"
#include "commands/CommandDictionary.h"
#include "commands/extra/ExtraCommands.h"
#include "host/Resolution.h"
#include "io/OutputText.h"
#include "render/BarcodeRender.h"

namespace {

constexpr int kDefaultScale = 4;  // pixels to the module: 564 x 56 pixels

int RunBarcode(const CliContext& context, const ParsedArgs& args) {
    if (args.operands.size() != 1) throw CUsageError("barcode wants one address");
    if (args.Has("svg") == args.Has("png"))
        throw CUsageError("barcode wants --svg FILE or --png FILE");
    const int scale = args.Has("scale")
                          ? static_cast<int>(ParseNumberOption("scale", *args.Value("scale"),
                                                               kBarcodeMinScale, kBarcodeMaxScale))
                          : kDefaultScale;
    CConsoleUi ui(context.encoding);
    CControlHost host(ui);
    if (const int status = OpenCommandDictionary(host, ui, context)) return status;
    ResolvedAddress resolved;
    const InvokeResult result =
        ResolveThroughControl(host, ToControlText(args.operands[0], context.encoding), resolved);
    if (result.status != InvokeStatus::ok) {
        PrintError(FromControlText(DescribeInvokeFailure(result), context.encoding));
        return kExitNotFound;
    }
    if (resolved.szBarcode.empty()) {
        PrintError(args.operands[0] +
                   ": no barcode (the address did not resolve to a delivery code)");
        return kExitNotFound;
    }
    const bool svg = args.Has("svg");
    const std::string file = *args.Value(svg ? "svg" : "png");
    std::string error;
    if (!RenderBarcodeFile(resolved.szBarcode,
                           svg ? BarcodeImageFormat::svg : BarcodeImageFormat::png, scale, file,
                           error)) {
        PrintError(file + ": " + error);
        return kExitNotFound;
    }
    WriteLine(stdout, FromControlText(resolved.szBarcode, context.encoding));
    return kExitDone;
}

}  // namespace

const CommandSpec kBarcodeCommand = {
    "barcode",
    kBarcodeSummary,
    "usage: tavesk [--dic PATH] [--encoding utf-8|cp932] barcode ADDRESS\n"
    "                (--svg FILE | --png FILE) [--scale PIXELS]\n"
    "\n"
    "Resolves the address, writes the picture of its customer barcode (szBarcode) to FILE and\n"
    "prints the barcode string. --scale: pixels to the module, 1 to 40 (default 4). An address\n"
    "without a barcode writes nothing; the exit status is 1.\n",
    {{"svg", true}, {"png", true}, {"scale", true}},
    RunBarcode,
};
