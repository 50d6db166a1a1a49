// Town-name notation matching: does the rest of an address fall under a town record's note (or a
// town name that holds a range)? The note is read as groups of a place word and the numbers that
// apply after it (resolve/notes/NoteGroups.h); the group that covers most of the rest and fits
// decides.
#pragma once

#include <string_view>
#include <vector>

#include "resolve/notes/NotationFit.h"
#include "resolve/notes/NoteGroups.h"

// How `rest` (the address after the town name, in comparison form) falls under a note read into
// `groups`.
CNotationFit FitNoteGroups(const std::vector<CNoteGroup>& groups, std::string_view rest);

// The same for a condition text, read here: a note, or a town name that holds a range.
CNotationFit FitNotation(std::string_view cond, std::string_view rest);

// Do the numbers of `rest` satisfy the numbers of a group: one of their conditions (when they
// have any) and every quoted restriction?
bool NumbersHold(const CNoteNumbers& numbers, std::string_view rest);
