// The exit statuses of the tavesk program.
#pragma once

constexpr int kExitDone = 0;
constexpr int kExitNotFound = 1;    // some item found nothing: an "ERROR:" answer, an empty choice,
                                    // a failed resolution, a malformed batch row
constexpr int kExitUsage = 2;       // the command line is wrong
constexpr int kExitDictionary = 3;  // the dictionary could not be opened
