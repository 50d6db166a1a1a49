// The order of a municipality's records in its run: the readers take the first record that fits
// and the last fallback seen, so the order decides answers.
#pragma once

#include <vector>

#include "builder/BuildRows.h"

// The catch-all first, then the other empty-town records, then the named towns in file order,
// except that a town whose name begins with another town's name comes before that one;
// `movedAhead` counts the towns so placed.
std::vector<const CTownRecord*> OrderMunicipalityRecords(const CMunicipality& municipality,
                                                         long& movedAhead);
