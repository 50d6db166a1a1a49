// The steps a resolution takes, one line each, for tavesk --explain.
#pragma once

#include <string>

// Appends the line that makeLine() gives to *pTrace; nothing is built when no trace is kept.
template <typename MakeLine>
void TraceLine(std::string* pTrace, MakeLine makeLine) {
    if (pTrace) *pTrace += makeLine() + "\n";
}
