// The automation interface of the control, as one table that every host uses: names, DISPIDs and
// kinds of the members that automation publishes (the five properties and three methods of the
// first type library, then the match level, the kind and office of a code and the readings), the
// members that only the tavesk program offers (the explained resolution, the written code, the
// former name), and one entry point that runs a member. A DISPID, once published, keeps its
// member, type and behaviour; new members take new DISPIDs.
//
// Values cross this boundary as code page 932 strings; each host converts its own text on the way.
// No exception leaves Invoke: a read error of the data file (or anything else) becomes an
// `exception` status with its text, and the control stays usable.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

class CTaveskCtrl;

enum class DispKind { property, readOnlyProperty, method };
enum class DispType { string, boolean };
// Who offers a member: every host, the COM control's type library included; or only the hosts
// that are part of this program (tavesk), so that the COM interface stays as published.
enum class DispScope { automation, hostOnly };

struct DispValue {
    DispType type = DispType::string;
    std::string str;  // code page 932
    bool b = false;
};

// How a member runs: a property's read and (unless read-only) its write, a method's call with its
// one argument. Each member's entry carries its own, so its DISPID is written in the table alone.
using DispGetter = std::string (*)(CTaveskCtrl& ctrl);
using DispPutter = void (*)(CTaveskCtrl& ctrl, const std::string& value);
using DispCaller = DispValue (*)(CTaveskCtrl& ctrl, const std::string& arg);

struct DispEntry {
    const char* pszName;
    int nDispId;
    DispKind kind;
    int nArgCount;  // methods: number of string arguments
    DispType resultType;
    DispScope scope;
    DispGetter get = nullptr;
    DispPutter put = nullptr;
    DispCaller call = nullptr;
};

extern const std::array<DispEntry, 18> kDispatchTable;

// The entry with this DISPID among those that `scope` reaches (hostOnly reaches every entry), or
// null.
const DispEntry* FindDispEntry(int nDispId, DispScope scope);
// The same by name, compared without regard to ASCII letter case.
const DispEntry* FindDispEntry(std::string_view name, DispScope scope);

enum class InvokeKind { propertyGet, propertyPut, method };

enum class InvokeStatus {
    ok,
    unknownMember,  // no member has this DISPID
    wrongKind,      // a method read or written as a property, or a property called
    readOnly,       // a read-only property written
    badArgCount,    // wrong number of arguments
    exception,      // the member failed; `error` says why
};

struct InvokeResult {
    InvokeStatus status = InvokeStatus::ok;
    DispValue value;    // the result of a get or a method; nothing for a put
    std::string error;  // what failed, for `exception`
};

// Runs member nDispId of ctrl. For a put, args holds the one new value; for a method, its
// arguments.
InvokeResult Invoke(CTaveskCtrl& ctrl, int nDispId, InvokeKind kind,
                    const std::vector<std::string>& args);
