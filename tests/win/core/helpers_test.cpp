/*
 * Exercises the core helper functions on a live Windows system: the data and program folder paths,
 * extraction of carried resources, running commands and closing windows, version text, screen
 * centring, the local address, folder emptying and OS version classification. Small file helpers
 * check results directly on disk, ScratchFolder gives a test a folder to write in, and
 * ScriptedDialogs records in its messages and opened lists the message boxes and shell opens the
 * helpers make. FolderAside and PersonalFolderRedirect change per-user state and restore it in
 * their destructors, so each must outlive every call that depends on the change. Copies of this
 * same executable, started with a role switch, act as closing or hung windows or report the OS
 * version code as their exit code.
 */
#include <winsock2.h>  // before <windows.h>

#include "core/helpers.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/os_version.h"
#include "platform/reg_key.h"
#include "support/child_role.h"
#include "support/process_driver.h"
#include "support/scratch.h"
#include "support/scripted_dialogs.h"

namespace vantrel {
namespace {

using test::ChildProcess;
using test::ScratchFolder;
using test::ScriptedDialogs;

// Any attribute value other than INVALID_FILE_ATTRIBUTES counts, so folders count as existing too.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool IsFolder(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  // The directory bit is tested only after the invalid value is ruled out, because
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}
// A missing path gives INVALID_FILE_ATTRIBUTES with every bit set, so a bit test on this result
// alone reads true; the tests confirm the path exists before testing bits.
DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

void WriteFile(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other opens out until the
  // handle is closed.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT_NE in a void helper returns only from this helper; the calling test records the failure
  // and keeps running.
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "cannot create test file";
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

std::string ReadFile(const std::wstring& path) {
  // Binary mode keeps CR LF pairs as they are; a missing file leaves the stream failed, so the
  // iterator range is empty and an empty string is returned.
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::wstring PersonalFolderNow() {
  wchar_t path[MAX_PATH] = {};
  // Flag 0 asks for the current path, so a redirected Personal value is seen; on failure the
  // caller gets an empty string.
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path))) return {};
  std::wstring p = path;
  while (!p.empty() && p.back() == L'\\') p.pop_back();
  return p;
}

// Moves an existing folder aside for a test and puts it back afterwards.
class FolderAside {
 public:
  // The aside name is the path plus a suffix in the same parent; moved_ stays false when nothing
  // was there or the move failed.
  explicit FolderAside(std::wstring path) : path_(std::move(path)), aside_(path_ + L".aside") {
    if (Exists(path_)) moved_ = ::MoveFileW(path_.c_str(), aside_.c_str()) != 0;
  }
  ~FolderAside() {
    // Whatever the test created at the path is removed first, so the move back is not blocked by
    // it.
    test::RemoveTree(path_);
    if (moved_) ::MoveFileW(aside_.c_str(), path_.c_str());
  }

 private:
  std::wstring path_, aside_;
  bool moved_ = false;
};

// --- Paths -------------------------------------------------------------------

TEST(DataFolder, IsCreatedHiddenBelowTheDocumentsFolderAndKeptWhenPresent) {
  const std::wstring personal = PersonalFolderNow();
  ASSERT_FALSE(personal.empty());
  const std::wstring expected = personal + L"\\Vantrel";
  // Any real data folder is moved out of the way, so the call under test has to create it from
  // scratch.
  FolderAside aside(expected);
  ASSERT_FALSE(Exists(expected));

  // The first call creates the folder and marks it hidden.
  EXPECT_EQ(GetDataFolder(), expected);  // one backslash, none at the end
  ASSERT_TRUE(IsFolder(expected));
  EXPECT_TRUE(Attributes(expected) & FILE_ATTRIBUTE_HIDDEN);

  // An existing folder is not changed.
  ::SetFileAttributesW(expected.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The folder now exists without the hidden flag; a second call returns the same path and does
  // not set the flag again.
  EXPECT_EQ(GetDataFolder(), expected);
  EXPECT_FALSE(Attributes(expected) & FILE_ATTRIBUTE_HIDDEN);

  // The ini path is only computed; no file is created for it.
  EXPECT_EQ(GetRecoveryIniPath(), expected + L"\\Recovery.ini");
  EXPECT_FALSE(Exists(expected + L"\\Recovery.ini"));
  // Unlike the ini path, the dat subfolder is created by the call and marked hidden.
  EXPECT_EQ(GetDatFolder(), expected + L"\\dat");
  EXPECT_TRUE(IsFolder(expected + L"\\dat"));
  EXPECT_TRUE(Attributes(expected + L"\\dat") & FILE_ATTRIBUTE_HIDDEN);
}

// Points the documents folder of this user somewhere else while alive.
class PersonalFolderRedirect {
 public:
  explicit PersonalFolderRedirect(const std::wstring& target) {
    // had_ is true only when the key opened and an old value was read; the raw bytes and type are
    // kept so the original type is written back unchanged.
    had_ = key_.Create(HKEY_CURRENT_USER, kKey) == ERROR_SUCCESS && key_.ReadRaw(L"Personal", &old_, &type_);
    key_.WriteString(L"Personal", target);
  }
  ~PersonalFolderRedirect() {
    if (had_)
      key_.WriteRaw(L"Personal", type_, old_.data(), static_cast<DWORD>(old_.size()));
    else
      key_.DeleteValue(L"Personal");
  }

 private:
  // The per-user shell folder key whose Personal value names the documents folder.
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  platform::RegKey key_;
  std::vector<BYTE> old_;
  // REG_SZ is only a default; ReadRaw replaces it when an old value exists.
  DWORD type_ = REG_SZ;
  bool had_ = false;
};

TEST(DataFolder, IsEmptyWhenTheDocumentsFolderCannotBeResolved) {
  ScratchFolder scratch;
  // The path sits below a folder that does not exist, so the documents folder named by the
  // redirect is missing.
  const std::wstring missing = scratch.File(L"gone\\Documents");
  PersonalFolderRedirect redirect(missing);
  const std::wstring data = GetDataFolder();
  // Both outcomes are accepted: the system may refuse the missing folder, or may still name it.
  if (!data.empty()) {
    // Where the system still names the missing folder, it is made with its parents.
    EXPECT_EQ(data, missing + L"\\Vantrel");
    EXPECT_TRUE(IsFolder(data) && (Attributes(data) & FILE_ATTRIBUTE_HIDDEN));
    return;
  }
  // With no documents folder, every derived path is empty as well.
  EXPECT_EQ(GetRecoveryIniPath(), L"");
  EXPECT_EQ(GetDatFolder(), L"");
  // The failed path creates nothing on disk, not even the missing parent.
  EXPECT_FALSE(Exists(scratch.File(L"gone")));  // nothing created
}

TEST(DataFolder, ProgramFolderEndsWithABackslash) {
  const std::wstring folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  // The trailing separator lets a file name be appended directly, as the next line does.
  EXPECT_EQ(folder.back(), L'\\');
  EXPECT_TRUE(Exists(folder + L"win_core_tests.exe"));
}

// --- Resource extraction -----------------------------------------------------

const std::string kPayload = "Vantrel test payload\r\nsecond line";

TEST(ExtractResourceToFile, WritesTheResourceAndReplacesAnOlderFile) {
  ScriptedDialogs dialogs;
  ScratchFolder scratch;
  const std::wstring target = scratch.File(L"payload.bin");
  WriteFile(target, std::string(500, 'x'));  // longer than the resource: must be truncated
  // Resource 201 of type "100" unpacks to kPayload, so the 500 bytes written first must be gone
  // entirely.
  EXPECT_TRUE(ExtractResourceToFile(201, L"100", target));
  EXPECT_EQ(ReadFile(target), kPayload);
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ExtractResourceToFile, ReportsEachFailureInAMessageBox) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    int id;
    const wchar_t* type;
    std::wstring target;
    const wchar_t* prefix;
  };
  // The type is given once as the string "100" and once as the integer type 100 made by
  // MAKEINTRESOURCEW; these are distinct resource types, so the second lookup finds nothing. The
  // last case uses a valid resource, so its only failure is creating the file.
  const Case cases[] = {
      {"missing id", 999, L"100", scratch.File(L"a.bin"), L"FindResource Fail : "},
      {"numeric type 100 is another type", 201, MAKEINTRESOURCEW(100), scratch.File(L"b.bin"),
       L"FindResource Fail : "},
      {"empty resource", 202, L"100", scratch.File(L"c.bin"), L"SizeofResource Fail : "},
      {"packed, CRC-32 differs", 203, L"100", scratch.File(L"e.bin"), L"LoadResource Fail : damaged data (CRC"},
      {"packed, cut short", 204, L"100", scratch.File(L"f.bin"), L"LoadResource Fail : damaged data (trunc"},
      {"not packed", 205, L"100", scratch.File(L"g.bin"), L"LoadResource Fail : not packed"},
      {"folder does not exist", 201, L"100", scratch.File(L"no such folder\\d.bin"), L"File create fail : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each case, so each case's single message is counted on its own.
    ScriptedDialogs dialogs;
    EXPECT_FALSE(ExtractResourceToFile(c.id, c.type, c.target));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto& shown = dialogs.messages[0];
    // rfind from position 0 matches only at the start, which makes this a prefix check.
    EXPECT_EQ(shown.text.rfind(c.prefix, 0), 0u) << std::string(shown.text.begin(), shown.text.end());
    EXPECT_GT(shown.text.size(), wcslen(c.prefix));  // followed by the reason
    EXPECT_EQ(shown.caption, kProgramTitle);
    // Only the low four bits hold the button set; any icon flags above them are ignored.
    EXPECT_EQ(shown.type & 0xF, static_cast<UINT>(MB_OK));
    // No failure leaves a file behind, including those detected after the resource was found.
    EXPECT_FALSE(Exists(c.target));
  }
}

TEST(ExtractResourceToFile, ADamagedResourceLeavesAnOlderFileAlone) {
  ScriptedDialogs dialogs;
  ScratchFolder scratch;
  const std::wstring target = scratch.File(L"VantrelUpdate.exe");
  WriteFile(target, "older");
  // The damage is detected before the target is opened, so the older file keeps its contents.
  EXPECT_FALSE(ExtractResourceToFile(203, L"100", target));
  EXPECT_EQ(ReadFile(target), "older");
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The test program carries the packed updater and library that Vantrel.exe
// carries: what is written is the built file, byte for byte.
TEST(ExtractResourceToFile, WritesTheCarriedProgramsAsBuilt) {
  ScriptedDialogs dialogs;
  ScratchFolder scratch;
  const struct {
    int id;
    const wchar_t* name;
  } carried[] = {{101, L"VantrelUpdate.exe"}, {102, L"Schedlet.dll"}};
  for (const auto& c : carried) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const std::string built = ReadFile(GetProgramFolder() + c.name);
    // The built files must lie beside the test program and have real size, so an empty read cannot
    // make the comparison below pass.
    ASSERT_GT(built.size(), 10000u);
    const std::wstring target = scratch.File(c.name);
    ASSERT_TRUE(ExtractResourceToFile(c.id, L"100", target));
    EXPECT_TRUE(ReadFile(target) == built);
    // LoadCarriedResource unpacks into memory and must yield the same bytes that were written to
    // the file.
    const CarriedResource loaded = LoadCarriedResource(c.id, L"100");
    EXPECT_TRUE(loaded.found && loaded.ok);
    EXPECT_TRUE(loaded.bytes == built);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST(ExtractResourceToFile, NamesTheTargetWhenItCannotBeCreated) {
  ScriptedDialogs dialogs;
  ScratchFolder scratch;
  const std::wstring target = scratch.File(L"missing\\x.dat");
  EXPECT_FALSE(ExtractResourceToFile(201, L"100", target));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // The message contains the full target path.
  EXPECT_NE(dialogs.messages[0].text.find(target), std::wstring::npos);
}

// --- Commands and windows ----------------------------------------------------

TEST(RunCommand, StartsAndWaitsForTheProgram) {
  ScriptedDialogs dialogs;
  ScratchFolder scratch;
  const std::wstring marker = scratch.File(L"ran.txt");
  // cmd writes the marker; the wait flag with a 20000 ms limit means the file already exists when
  // RunCommand returns.
  EXPECT_TRUE(RunCommand(L"cmd.exe /c echo ran> \"" + marker + L"\"", SW_HIDE, true, 20000));
  EXPECT_TRUE(Exists(marker));  // written before RunCommand returned
  // A program that starts never reaches the shell fallback.
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST(RunCommand, AConsoleProgramWithoutAConsoleStillRuns) {
  ScriptedDialogs dialogs;
  ScratchFolder scratch;
  const std::wstring marker = scratch.File(L"ran.txt");
  // CREATE_NO_WINDOW is passed as an extra creation flag, and cmd.exe still runs and writes the
  // marker.
  EXPECT_TRUE(RunCommand(L"cmd.exe /c echo ran> \"" + marker + L"\"", SW_HIDE, true, 20000, CREATE_NO_WINDOW));
  EXPECT_TRUE(Exists(marker));
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST(RunCommand, HandsAnUnstartableCommandToTheShell) {
  ScriptedDialogs dialogs;
  const std::wstring command = L"C:\\no such folder\\nothing.exe /x";
  // The process cannot be created, so RunCommand returns false and hands the command to the shell,
  // which the recorder logs in opened.
  EXPECT_FALSE(RunCommand(command, SW_SHOWNORMAL, true, 1000));
  ASSERT_EQ(dialogs.opened.size(), 1u);
  EXPECT_EQ(dialogs.opened[0], command);  // the whole command, no parameters
  // One quoted path (a shortcut): the shell gets the path itself.
  EXPECT_FALSE(RunCommand(L"\"C:\\no such folder\\a b.lnk\"", SW_SHOWNORMAL, false, 1000));
  ASSERT_EQ(dialogs.opened.size(), 2u);
  EXPECT_EQ(dialogs.opened[1], L"C:\\no such folder\\a b.lnk");
}

ChildProcess StartRole(const std::wstring& role) {
  // Starts this same test executable with the role switch, so the child acts out the named role.
  return ChildProcess::Start(test::OwnExePath(), std::wstring(test::kChildRoleSwitch) + role);
}

TEST(CloseWindowOrKill, LeavesTheProcessOfAWindowThatClosesAlone) {
  ChildProcess child = StartRole(L"closing-window");
  ASSERT_TRUE(child.valid());
  // Waits up to 20 s for the child's window, matched by name and by the child's process id.
  HWND window = test::WaitForTopLevelWindow(L"VantrelTestClosing", child.id(), 20000);
  ASSERT_NE(window, nullptr);
  CloseWindowOrKill(window);
  DWORD code = 0;
  ASSERT_TRUE(child.WaitForExit(20000, &code));
  EXPECT_EQ(code, 7u);  // ended by itself after its window closed
}

TEST(CloseWindowOrKill, EndsTheProcessOfAHungWindow) {
  ChildProcess child = StartRole(L"hung-window");
  ASSERT_TRUE(child.valid());
  HWND window = test::WaitForTopLevelWindow(L"VantrelTestHung", child.id(), 20000);
  ASSERT_NE(window, nullptr);
  // Timing starts before the call, so the check below covers both CloseWindowOrKill and the exit.
  const ULONGLONG start = ::GetTickCount64();
  CloseWindowOrKill(window);
  DWORD code = 99;
  ASSERT_TRUE(child.WaitForExit(10000, &code));
  EXPECT_EQ(code, 0u);  // TerminateProcess with exit code 0
  // The hung window never answers, so the process has to be ended well within 10 s.
  EXPECT_LT(::GetTickCount64() - start, 10000u);
}

// --- Version information, screen, network ------------------------------------

TEST(GetFileVersionText, ReadsValuesOfTheFirstTranslation) {
  const std::wstring own = test::OwnExePath();
  // The expected strings come from the version resource built into this test program.
  EXPECT_EQ(GetFileVersionText(own, L"CompanyName"), L"Vantrel Test Makers");
  EXPECT_EQ(GetFileVersionText(own, L"FileVersion"), L"2.3.4.5");
  // A value that is not present, a file with no version data and a missing file all give an empty
  // string.
  EXPECT_EQ(GetFileVersionText(own, L"NoSuchValue"), L"");

  ScratchFolder scratch;
  WriteFile(scratch.File(L"plain.txt"), "no version here");
  EXPECT_EQ(GetFileVersionText(scratch.File(L"plain.txt"), L"CompanyName"), L"");
  EXPECT_EQ(GetFileVersionText(scratch.File(L"missing.exe"), L"CompanyName"), L"");
}

TEST(CenterOnScreen, CentresOnTheWholePrimaryScreen) {
  HDC dc = ::GetDC(::GetDesktopWindow());
  // HORZRES and VERTRES give the primary screen's size in pixels.
  const int width = ::GetDeviceCaps(dc, HORZRES), height = ::GetDeviceCaps(dc, VERTRES);
  ::ReleaseDC(::GetDesktopWindow(), dc);
  // Worked numbers: a size 100 narrower gives 100 / 2 = 50, and a size 51 lower gives 51 / 2 = 25
  // with the remainder dropped.
  const POINT centred = CenterOnScreen(width - 100, height - 51);
  EXPECT_EQ(centred.x, 50);
  EXPECT_EQ(centred.y, 25);
  // Wider and higher than the screen: negative, truncated toward zero.
  const POINT over = CenterOnScreen(width + 101, height + 3);
  EXPECT_EQ(over.x, -50);
  EXPECT_EQ(over.y, -1);
}

TEST(GetLocalIpAddress, GivesADottedAddress) {
  const std::wstring ip = GetLocalIpAddress();
  ASSERT_FALSE(ip.empty());
  const std::string narrow(ip.begin(), ip.end());
  // inet_addr gives INADDR_NONE for a malformed string; three dots confirm the four-part IPv4
  // form.
  EXPECT_NE(::inet_addr(narrow.c_str()), INADDR_NONE) << narrow;
  EXPECT_EQ(std::count(narrow.begin(), narrow.end(), '.'), 3);
  EXPECT_EQ(GetLocalIpAddress(), ip);  // Winsock stays initialised
}

// --- Emptying folders --------------------------------------------------------

TEST(EmptyFolder, RemovesEverythingInsideButAReadOnlyFile) {
  ScratchFolder scratch;
  const std::wstring folder = scratch.File(L"cache");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  WriteFile(folder + L"\\plain.txt", "a");
  WriteFile(folder + L"\\hidden.txt", "b");
  ::SetFileAttributesW((folder + L"\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  WriteFile(folder + L"\\locked.txt", "c");
  ::SetFileAttributesW((folder + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(::CreateDirectoryW((folder + L"\\sub").c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW((folder + L"\\sub\\deeper").c_str(), nullptr));
  WriteFile(folder + L"\\sub\\deeper\\x.txt", "d");
  ::SetFileAttributesW((folder + L"\\sub").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);

  EXPECT_TRUE(EmptyFolder(folder));
  EXPECT_TRUE(IsFolder(folder));
  EXPECT_FALSE(Exists(folder + L"\\plain.txt"));
  EXPECT_FALSE(Exists(folder + L"\\hidden.txt"));
  EXPECT_FALSE(Exists(folder + L"\\sub"));
  EXPECT_TRUE(Exists(folder + L"\\locked.txt"));  // cannot be deleted: stays, and the result is still true
  ::SetFileAttributesW((folder + L"\\locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(EmptyFolder, EmptyFolderAndTrailingBackslashAreFine) {
  ScratchFolder scratch;
  // A folder that is already empty counts as success; the next call shows a trailing backslash is
  // accepted as well.
  EXPECT_TRUE(EmptyFolder(scratch.path()));
  WriteFile(scratch.File(L"a.txt"), "a");
  EXPECT_TRUE(EmptyFolder(scratch.path() + L"\\"));
  EXPECT_FALSE(Exists(scratch.File(L"a.txt")));
}

TEST(EmptyFolder, RefusesMissingEmptyRelativeAndRootPaths) {
  // A marker at the root of the current drive and in the current folder must survive.
  ScratchFolder scratch;
  wchar_t current[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, current);
  // With the scratch folder as the current folder, "." and "sub" resolve into it.
  ASSERT_TRUE(::SetCurrentDirectoryW(scratch.path().c_str()));
  const std::wstring drive = scratch.path().substr(0, 3);  // "C:\"
  // The process id keeps the root marker's name apart from that of any other run.
  const std::wstring rootMarker = drive + L"vt_root_marker_" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  WriteFile(rootMarker, "keep");
  ASSERT_TRUE(::CreateDirectoryW(scratch.File(L"sub").c_str(), nullptr));
  WriteFile(scratch.File(L"sub\\keep.txt"), "keep");
  WriteFile(scratch.File(L"keep.txt"), "keep");
  // Removing the drive letter leaves a root-relative path that still names the scratch folder on
  // the current drive.
  const std::wstring rootRelative = scratch.path().substr(2);  // "\users\...\vt..."

  // Each path would reach real files if accepted: "" and "." the current folder, "\" and the drive
  // the root, the bare drive letter the current folder on that drive, "sub" a relative folder; the
  // last path does not exist.
  for (const std::wstring& path : {std::wstring(L""), std::wstring(L"\\"), std::wstring(L"."),
                                   std::wstring(L"sub"), rootRelative, drive, drive.substr(0, 2),
                                   scratch.File(L"does not exist")}) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    EXPECT_FALSE(EmptyFolder(path));
  }
  EXPECT_TRUE(Exists(rootMarker));
  EXPECT_TRUE(Exists(scratch.File(L"sub\\keep.txt")));
  EXPECT_TRUE(Exists(scratch.File(L"keep.txt")));
  ::SetCurrentDirectoryW(current);
  ::DeleteFileW(rootMarker.c_str());
}

TEST(EmptyFolder, RemovesALinkedFolderWithoutEmptyingItsTarget) {
  ScratchFolder outside, scratch;
  WriteFile(outside.File(L"precious.txt"), "keep");
  const std::wstring link = scratch.File(L"link");
  // Creating a symbolic link can need a privilege the test account may lack, so the test skips
  // when creation fails.
  if (!::CreateSymbolicLinkW(link.c_str(), outside.path().c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY))
    GTEST_SKIP() << "folder links cannot be made here (" << ::GetLastError() << ")";
  if (!(Attributes(link) & FILE_ATTRIBUTE_REPARSE_POINT)) GTEST_SKIP() << "the link is not a reparse point here";
  // The link is removed without descending into it, so the target's file survives.
  EXPECT_TRUE(EmptyFolder(scratch.path()));
  EXPECT_TRUE(Exists(outside.File(L"precious.txt")));
  EXPECT_FALSE(Exists(link));
}

// --- Version and language of the running system -------------------------------

TEST(GetOsVersionCode, MatchesTheSystemThisTestRunsOn) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof info;
  // With the extended structure's size set, GetVersionExW fills the service pack and product type
  // fields that ClassifyOsVersion needs.
  ASSERT_TRUE(::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
  const int code = GetOsVersionCode();
  // The live call and a classification of the same raw values must agree.
  EXPECT_EQ(code, ClassifyOsVersion({info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion,
                                     info.dwBuildNumber, info.szCSDVersion, info.wProductType}));
}

// Wine reads a per-program Windows version from its AppDefaults key; a copy
// of this program under its own name reports the code it sees as exit code.
class PerProgramWindowsVersion {
 public:
  PerProgramWindowsVersion(const ScratchFolder& folder, const std::wstring& version)
      : exe_(folder.File(L"vtosprobe" + std::to_wstring(::GetCurrentProcessId()) + L".exe")) {
    ::CopyFileW(test::OwnExePath().c_str(), exe_.c_str(), FALSE);
    // The key name is only the copy's file name, the form Wine uses to look up AppDefaults.
    key_ = L"Software\\Wine\\AppDefaults\\" + exe_.substr(exe_.find_last_of(L'\\') + 1);
    platform::RegKey k;
    // An empty version writes no key, so the probe sees the prefix's own setting.
    if (!version.empty() && k.Create(HKEY_CURRENT_USER, key_) == ERROR_SUCCESS) k.WriteString(L"Version", version);
  }
  // Deleting the key also happens when nothing was written; the call then simply fails.
  ~PerProgramWindowsVersion() { ::RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }
  const std::wstring& exe() const { return exe_; }

 private:
  std::wstring exe_, key_;
};

DWORD RunProbe(const std::wstring& exe, const std::wstring& role) {
  ChildProcess child = ChildProcess::Start(exe, std::wstring(test::kChildRoleSwitch) + role);
  DWORD code = 999;
  // 998 marks a child that did not start or did not end within 30 s; otherwise the child's exit
  // code is returned.
  if (!child.valid() || !child.WaitForExit(30000, &code)) return 998;
  return code;
}

TEST(GetOsVersionCode, ClassifiesWhatWineReportsForEachWindowsVersion) {
  ScratchFolder scratch;
  // This Wine reports a server product type for its per-program "win7" and a
  // workstation for "win2008r2" (the two are swapped), so 6.1 is checked
  // through the prefix's own setting (Windows 7) instead.
  const struct {
    const wchar_t* version;  // empty: no per-program setting
    int code;
  } cases[] = {
      {L"win2k", kOsWin2000}, {L"winxp", kOsWinXp},        {L"win2003", kOsServer2003},
      {L"vista", kOsVista},   {L"win2008", kOsServer2008}, {L"win10", kOsWin7},  // reported as 6.2
      {L"", kOsWin7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.version, c.version + wcslen(c.version)));
    // Every case copies to the same name, overwriting the last copy; the previous probe's
    // destructor has already deleted its key, so each case sees only its own setting.
    PerProgramWindowsVersion probe(scratch, c.version);
    EXPECT_EQ(RunProbe(probe.exe(), L"os-version"), static_cast<DWORD>(c.code));
  }
}

}  // namespace
}  // namespace vantrel
