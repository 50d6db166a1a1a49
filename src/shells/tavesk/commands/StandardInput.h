// The lines of standard input for the commands that take "-" for them.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "io/LineReader.h"
#include "io/OutputText.h"

// Runs `each` on every line of standard input; false when one found nothing. A line over 1 MiB is
// skipped with a message, and `skipped` is called in its place, so that answers can stay beside
// their lines.
template <typename Each, typename Skipped>
bool EachStandardInputLine(Each each, Skipped skipped) {
    CLineReader lines(stdin);
    InputLine line;
    bool allFound = true;
    while (lines.Next(line)) {
        if (!line.bComplete) {
            PrintError("line " + std::to_string(line.nLine) + ": longer than 1 MiB, skipped");
            while (!line.bComplete && lines.Next(line)) {
            }
            skipped();
            allFound = false;
            continue;
        }
        allFound = each(line.text) && allFound;
    }
    if (lines.Failed()) {
        PrintError(
            std::string("cannot read standard input") +
            (lines.FailureErrno() ? std::string(": ") + std::strerror(lines.FailureErrno()) : ""));
        allFound = false;
    }
    return allFound;
}

// The same, with an empty line for a skipped one.
template <typename Each>
bool EachStandardInputLine(Each each) {
    return EachStandardInputLine(each, [] { WriteLine(stdout, ""); });
}
