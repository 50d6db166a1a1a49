// How the rest of an address falls under a town record's note, or under a town name that holds a
// range: the answer of note matching, as a value.
#pragma once

#include <cstddef>

struct CNotationFit {
    bool bFits = false;
    // What the group that fits matched: a number condition decided (else a place word alone),
    // the bytes of the rest its place word and qualifier cover, and whether they were spelt byte
    // for byte.
    bool bNumberDecided = false;
    std::size_t nWordCovered = 0;
    bool bWordExact = true;
    // The rest is empty and the note begins with a place word (a word list such as
    // 「山田、川口」): the record answers an address that names its town and stops there, whether
    // or not the note fits.
    bool bWordListOfEmptyRest = false;

    explicit operator bool() const { return bFits; }
};
