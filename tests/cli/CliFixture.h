// The fixture dictionary that the end-to-end tests open, written once per test program.
#pragma once

#include <string>

#include "support/TestSupport.h"

// The folder holding PostCode.idx/.dat of the fixture.
const CTempDir& FixtureFolder();
// The fixture index path.
std::string FixtureDic();
