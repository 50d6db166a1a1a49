// Windows only: conversion between UTF-16 (the system's and the automation host's text) and code
// page 932, the control's own text. Code page 932 is named explicitly, so the control's text does
// not depend on the system's ANSI code page.
#pragma once

#include <string>
#include <string_view>

// A character that code page 932 cannot hold becomes its substitute (platform/Cp932Substitutes.h)
// or "?" when it has none, as in platform/Codepage.h.
std::string WideToCp932(std::wstring_view wide);
// Bytes that are not valid code page 932 become what the system makes of them.
std::wstring Cp932ToWide(std::string_view cp932);
