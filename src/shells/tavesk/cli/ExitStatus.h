// The exit statuses of the tavesk program (docs/cli.md has the same table).
#pragma once

constexpr int kExitDone = 0;
constexpr int kExitNotFound = 1;    // some item found nothing: an "ERROR:" answer, an empty choice,
                                    // a failed resolution, a malformed batch row
constexpr int kExitUsage = 2;       // the command line is wrong
constexpr int kExitDictionary = 3;  // the dictionary could not be opened
constexpr int kExitDamaged = 4;     // a read of the dictionary failed and stopped the run
constexpr int kExitFile = 5;        // an input or output file could not be read or written
// A run ended by a signal answers 128 + the signal's number (130 for SIGINT).
