// The windows the control shows, answered by a robot thread as a user would: the file-open dialog
// of Initialize (its filters, a typed path), the error message box for an unreadable index, and the
// property frame of the properties verb.
#include <windows.h>
// Windows headers that need <windows.h> first.
#include <commctrl.h>
#include <dlgs.h>
#include <olectl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ComTestSupport.h"
#include "ComTests.h"
#include "support/TestSupport.h"

namespace {

struct CSeenDialog {
    std::wstring title;
    std::vector<std::wstring> filters;  // file dialog: the entries of the file-type list
    std::vector<std::wstring> texts;    // message box: its static texts
    std::vector<std::wstring> tabs;     // property frame: its tab captions
};

BOOL CALLBACK FindOwnDialog(HWND hwnd, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    wchar_t cls[32] = L"";
    GetClassNameW(hwnd, cls, 32);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
        std::wstring(cls) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectStatic(HWND hwnd, LPARAM seen) {
    wchar_t cls[32] = L"";
    GetClassNameW(hwnd, cls, 32);
    wchar_t text[512] = L"";
    if (std::wstring(cls) == L"Static" && GetWindowTextW(hwnd, text, 512) > 0) {
        reinterpret_cast<CSeenDialog*>(seen)->texts.push_back(text);
    }
    return TRUE;
}

std::wstring WindowText(HWND hwnd) {
    wchar_t text[512] = L"";
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// Waits (up to 20 s) for the next dialog of this process, records what it shows, types `path` into
// its file name field when given, and presses `button`.
class CDialogRobot {
public:
    CDialogRobot(std::wstring path, int button)
        : m_path(std::move(path)), m_button(button), m_thread([this] { Run(); }) {}
    ~CDialogRobot() { Finish(); }

    // Waits for the robot; true when it found and answered a dialog.
    bool Finish() {
        if (m_thread.joinable()) m_thread.join();
        return m_bAnswered;
    }
    CSeenDialog seen;

private:
    void Run() {
        HWND dialog = nullptr;
        for (int i = 0; i < 400 && !dialog; ++i) {
            Sleep(50);
            EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&dialog));
        }
        if (!dialog) return;
        Sleep(200);  // let the dialog finish its initialisation
        seen.title = WindowText(dialog);
        if (HWND types = GetDlgItem(dialog, cmb1)) {
            const LRESULT n = SendMessageW(types, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                wchar_t item[256] = L"";
                SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                seen.filters.push_back(item);
            }
        }
        EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&seen));
        if (HWND tabs = FindWindowExW(dialog, nullptr, WC_TABCONTROLW, nullptr)) {
            const LRESULT n = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; ++i) {
                wchar_t caption[64] = L"";
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = caption;
                item.cchTextMax = 64;
                SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
                seen.tabs.push_back(caption);
            }
        }
        if (!m_path.empty()) {
            // The file name field is an edit (edt1) or, in the Explorer layout, a combo box
            // (cmb13).
            SetDlgItemTextW(dialog, GetDlgItem(dialog, edt1) ? edt1 : cmb13, m_path.c_str());
        }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(m_button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, m_button)));
        m_bAnswered = true;
    }

    std::wstring m_path;
    int m_button;
    std::atomic<bool> m_bAnswered{false};
    std::thread m_thread;
};

}  // namespace

void TestDialogs() {
    CPtr<IDispatch> control;
    CHECK_HR(S_OK, CreateControl(IID_IDispatch, control.OutVoid()));
    if (!control) return;
    CDispatchCaller caller(control.Get());
    const std::string index = WriteWindowsFixture(TestFolder(), "dialog", false);
    const std::string missing = TestFolder() + "\\missing.idx";

    // The index cannot be opened: the file-open dialog offers the index filters; the path typed
    // there is opened.
    {
        CDialogRobot robot(Wide(index), IDOK);
        CVariant result;
        CHECK_HR(S_OK, caller.Call(6, {Wide(missing)}, result));
        CHECK(robot.Finish());
        CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_TRUE);
        CHECK(robot.seen.filters.size() == 2);
        if (robot.seen.filters.size() == 2) {
            CHECK_WSTR(L"郵便番号簿ﾌｧｲﾙ(*.idx)", robot.seen.filters[0]);
            CHECK_WSTR(L"すべてのﾌｧｲﾙ(*.*)", robot.seen.filters[1]);
        }
        CHECK_WSTR(L"東京都千代田区千代田", caller.CallText(L"GetAddress", L"1000001"));
    }
    // Cancelled: Initialize answers false.
    {
        CDialogRobot robot(L"", IDCANCEL);
        CVariant result;
        CHECK_HR(S_OK, caller.Call(6, {Wide(missing)}, result));
        CHECK(robot.Finish());
        CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_FALSE);
    }
    // An index that ends early: the error message box says so, and Initialize answers false.
    {
        const std::string cut = TestFolder() + "\\cut.idx";
        WriteBytes(cut, std::string(100, '\0'));
        CDialogRobot robot(L"", IDOK);
        CVariant result;
        CHECK_HR(S_OK, caller.Call(6, {Wide(cut)}, result));
        CHECK(robot.Finish());
        CHECK(result.v.vt == VT_BOOL && result.v.boolVal == VARIANT_FALSE);
        bool named = false;
        for (const std::wstring& text : robot.seen.texts)
            named |= text.find(L"cut.idx") != std::wstring::npos;
        CHECK(named);
    }
    // The properties verb shows the property frame with the one page, "一般".
    {
        CPtr<IOleObject> ole;
        CHECK_HR(S_OK, control->QueryInterface(IID_IOleObject, ole.OutVoid()));
        CDialogRobot robot(L"", IDCANCEL);
        CHECK(SUCCEEDED(ole->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr)));
        CHECK(robot.Finish());
        CHECK(robot.seen.tabs.size() == 1);
        if (!robot.seen.tabs.empty()) CHECK_WSTR(L"一般", robot.seen.tabs[0]);
    }
}
