// The second yardstick of the start-up benchmark: what Vantrel.exe must do
// before its main window appears, with none of Vantrel's own code. It has
// Vantrel's static imports and manifest, initialises the common controls and
// OLE, asks the shell for the documents folder, takes a named mutex, runs a
// hidden pop-up window modally until its 10 ms timer has made one GET of
// "/version.html" from the vendor's server through WinINet (loaded from the
// system folder, 3 s time-outs, no redirects), and then opens a bare window.
// The main window's controls, captions, settings and layout are left out:
// Vantrel's time beyond this program is what its own code and its main
// window cost. Built by bench/startup.sh with -DVERSION_HOST=L"host".
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shlobj.h>
#include <wininet.h>

#ifndef VERSION_HOST
#define VERSION_HOST L"www.vantrel.example"
#endif

namespace {

constexpr UINT_PTR kCheckTimer = 1;

template <class F>
F Bind(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// One request for the version file, as the start-up check makes it.
void CheckVersion() {
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length > MAX_PATH - 20) return;
  lstrcatW(path, L"\\wininet.dll");
  HMODULE wininet = LoadLibraryW(path);
  if (!wininet) return;
  auto open = Bind<decltype(&InternetOpenW)>(wininet, "InternetOpenW");
  auto setOption = Bind<decltype(&InternetSetOptionW)>(wininet, "InternetSetOptionW");
  auto connect = Bind<decltype(&InternetConnectW)>(wininet, "InternetConnectW");
  auto request = Bind<decltype(&HttpOpenRequestW)>(wininet, "HttpOpenRequestW");
  auto send = Bind<decltype(&HttpSendRequestW)>(wininet, "HttpSendRequestW");
  auto read = Bind<decltype(&InternetReadFile)>(wininet, "InternetReadFile");
  auto close = Bind<decltype(&InternetCloseHandle)>(wininet, "InternetCloseHandle");
  if (open && setOption && connect && request && send && read && close) {
    if (HINTERNET session = open(L"Vantrel", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)) {
      DWORD timeout = 3000;
      setOption(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
      setOption(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
      if (HINTERNET server = connect(session, VERSION_HOST, INTERNET_DEFAULT_HTTP_PORT, nullptr, nullptr,
                                     INTERNET_SERVICE_HTTP, 0, 0)) {
        const DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
        if (HINTERNET get = request(server, L"GET", L"/version.html", nullptr, nullptr, nullptr, flags, 0)) {
          if (send(get, nullptr, 0, nullptr, 0)) {
            char body[1024];
            DWORD got = 0;
            while (read(get, body, sizeof body, &got) && got > 0) {
            }
          }
          close(get);
        }
        close(server);
      }
      close(session);
    }
  }
  // Kept loaded, as the program keeps it.
}

LRESULT CALLBACK CheckProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_TIMER && w == kCheckTimer) {
    KillTimer(window, kCheckTimer);
    CheckVersion();
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (message == WM_CLOSE) {
    DestroyWindow(window);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

void DocumentsFolder(wchar_t* path) {
  path[0] = 0;
  LPITEMIDLIST items = nullptr;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &items)) && items) {
    SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                           ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  OleInitialize(nullptr);
  wchar_t documents[MAX_PATH];
  DocumentsFolder(documents);
  CreateMutexW(nullptr, TRUE, L"VantrelBenchDesignedFloor");
  // Vantrel's COM helpers use these; the import stays whatever runs.
  if (documents[0] == 1) SysFreeString(SysAllocStringLen(documents, 1));

  WNDCLASSW wc{};
  wc.lpfnWndProc = CheckProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"VantrelBenchCheck";
  RegisterClassW(&wc);
  HWND check = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               instance, nullptr);
  SetTimer(check, kCheckTimer, 10, nullptr);
  MSG msg;
  while (IsWindow(check) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  wc.lpfnWndProc = MainProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"VantrelBenchDesigned";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, wc.lpszClassName, L"Designed floor", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 240, 480, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, show);
  UpdateWindow(window);
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
