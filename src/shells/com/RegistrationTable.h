// Every registry entry of a registered TAVESK.OCX under HKEY_CLASSES_ROOT, as one constant table.
// DllRegisterServer writes the module's rows and lets the platform's type library registration
// write the others; the installer generator (installer/) turns every row into the registry table
// of the Windows Installer packages. So regsvr32 and an installed package write the same entries.
// Plain data without Windows headers: the generator is a program of the build host.
#pragma once

#include "Resource.h"

namespace TaveskRegistry {

// Who writes a row when the module registers itself.
enum ERowWriter {
    WRITER_MODULE,   // DllRegisterServer, from this table
    WRITER_TYPELIB,  // the platform's type library registration, from the type library
};

// Where a row lives on 64-bit Windows: in the registry view of the module's own bitness (class and
// interface keys, the type library's path for that bitness), or in the keys that both bitnesses
// share (ProgIDs, the type library's version key).
enum ERowScope {
    SCOPE_VIEW,
    SCOPE_SHARED,
};

struct CRow {
    ERowWriter nWriter;
    ERowScope nScope;
    const wchar_t* pszKey;    // below HKEY_CLASSES_ROOT; may hold kPlatformMark
    const wchar_t* pszName;   // nullptr: the key's default value
    const wchar_t* pszValue;  // may hold kModuleMark
};

// Stands for the module's full path in a value.
#define TAVESK_MODULE_MARK L"[MODULE]"
inline constexpr const wchar_t* kModuleMark = TAVESK_MODULE_MARK;
// Stands for the type library's platform ("win32" or "win64") in a key.
#define TAVESK_PLATFORM_MARK L"[PLATFORM]"
inline constexpr const wchar_t* kPlatformMark = TAVESK_PLATFORM_MARK;

#define TAVESK_CLSID_CONTROL L"{28559584-1CA6-448A-85E2-FD0664F53030}"
#define TAVESK_CLSID_PROPPAGE L"{C3A33F52-BADE-45C1-90CD-7CEF0B1CF652}"
#define TAVESK_LIBID L"{E706E82B-915F-4D6A-8B64-66667776E298}"
#define TAVESK_IID_DISPATCH L"{573EB2DC-DEFA-4307-9109-FDDFC7C3CD38}"
#define TAVESK_IID_EVENTS L"{34ECC27F-27B0-4B5B-AE15-661D2C6A8687}"
// The platform's marshaller of dispatch interfaces.
#define TAVESK_PSDISPATCH L"{00020420-0000-0000-C000-000000000046}"

#define TAVESK_PROGID_CONTROL L"TAVESK.TaveskCtrl.1"
#define TAVESK_PROGID_PROPPAGE L"TAVESK.TaveskPropPage.1"
#define TAVESK_CONTROL_KEY L"CLSID\\" TAVESK_CLSID_CONTROL
#define TAVESK_PROPPAGE_KEY L"CLSID\\" TAVESK_CLSID_PROPPAGE
// The type library's version (Tavesk.idl); the control class is registered with it too. 1.1 and
// 1.2 added members to 1.0; older builds registered 1.0 and 1.1 (see Registration.cpp).
#define TAVESK_TYPELIB_VERSION L"1.2"
#define TAVESK_TYPELIB_KEY L"TypeLib\\" TAVESK_LIBID L"\\" TAVESK_TYPELIB_VERSION

// The keys that unregistering the module removes with everything below them.
inline constexpr const wchar_t* kControlClassKey = TAVESK_CONTROL_KEY;
inline constexpr const wchar_t* kPropPageClassKey = TAVESK_PROPPAGE_KEY;
inline constexpr const wchar_t* kControlProgId = TAVESK_PROGID_CONTROL;
inline constexpr const wchar_t* kPropPageProgId = TAVESK_PROGID_PROPPAGE;

// In the order DllRegisterServer writes them. The miscellaneous status 132241 is 0x20491:
// set client site first, invisible at run time, inside out, can't link inside, recompose on resize.
inline constexpr CRow kRows[] = {
    // The control class and its ProgID.
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY, nullptr, TAVESK_TEXT_CONTROL},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\ProgID", nullptr, TAVESK_PROGID_CONTROL},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\InprocServer32", nullptr,
     TAVESK_MODULE_MARK},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\InprocServer32", L"ThreadingModel",
     L"Apartment"},
    {WRITER_MODULE, SCOPE_SHARED, TAVESK_PROGID_CONTROL, nullptr, TAVESK_TEXT_CONTROL},
    {WRITER_MODULE, SCOPE_SHARED, TAVESK_PROGID_CONTROL L"\\CLSID", nullptr, TAVESK_CLSID_CONTROL},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\ToolboxBitmap32", nullptr,
     TAVESK_MODULE_MARK L", 1"},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\MiscStatus", nullptr, L"0"},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\MiscStatus\\1", nullptr, L"132241"},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\Control", nullptr, L""},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\TypeLib", nullptr, TAVESK_LIBID},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_CONTROL_KEY L"\\Version", nullptr, TAVESK_TYPELIB_VERSION},
    // The property page class and its ProgID.
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_PROPPAGE_KEY, nullptr, TAVESK_TEXT_PROPPAGE},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_PROPPAGE_KEY L"\\ProgID", nullptr, TAVESK_PROGID_PROPPAGE},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_PROPPAGE_KEY L"\\InprocServer32", nullptr,
     TAVESK_MODULE_MARK},
    {WRITER_MODULE, SCOPE_VIEW, TAVESK_PROPPAGE_KEY L"\\InprocServer32", L"ThreadingModel",
     L"Apartment"},
    {WRITER_MODULE, SCOPE_SHARED, TAVESK_PROGID_PROPPAGE, nullptr, TAVESK_TEXT_PROPPAGE},
    {WRITER_MODULE, SCOPE_SHARED, TAVESK_PROGID_PROPPAGE L"\\CLSID", nullptr,
     TAVESK_CLSID_PROPPAGE},
    // The type library, locale 0x409, flags control | has disk image, no help folder.
    {WRITER_TYPELIB, SCOPE_SHARED, TAVESK_TYPELIB_KEY, nullptr, L"Tavesk ActiveX Control module"},
    {WRITER_TYPELIB, SCOPE_VIEW, TAVESK_TYPELIB_KEY L"\\409\\" TAVESK_PLATFORM_MARK, nullptr,
     TAVESK_MODULE_MARK},
    {WRITER_TYPELIB, SCOPE_SHARED, TAVESK_TYPELIB_KEY L"\\FLAGS", nullptr, L"10"},
    {WRITER_TYPELIB, SCOPE_SHARED, TAVESK_TYPELIB_KEY L"\\HELPDIR", nullptr, L""},
    // Its two dispatch interfaces.
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_DISPATCH, nullptr, L"_DTavesk"},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_DISPATCH L"\\ProxyStubClsid", nullptr,
     TAVESK_PSDISPATCH},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_DISPATCH L"\\ProxyStubClsid32", nullptr,
     TAVESK_PSDISPATCH},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_DISPATCH L"\\TypeLib", nullptr,
     TAVESK_LIBID},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_DISPATCH L"\\TypeLib", L"Version",
     TAVESK_TYPELIB_VERSION},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_EVENTS, nullptr, L"_DTaveskEvents"},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_EVENTS L"\\ProxyStubClsid", nullptr,
     TAVESK_PSDISPATCH},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_EVENTS L"\\ProxyStubClsid32", nullptr,
     TAVESK_PSDISPATCH},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_EVENTS L"\\TypeLib", nullptr,
     TAVESK_LIBID},
    {WRITER_TYPELIB, SCOPE_VIEW, L"Interface\\" TAVESK_IID_EVENTS L"\\TypeLib", L"Version",
     TAVESK_TYPELIB_VERSION},
};

}  // namespace TaveskRegistry
