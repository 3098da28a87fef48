/*
 * The program's main window: a fixed-width column of panels holding the on/off toggle, two sets of
 * four launcher buttons, explanatory labels, a menu-hiding box, the tool buttons, a web panel and
 * a top-most box, plus a tray icon with a three-item menu. Create runs the start in order:
 * Form::Create, BuildControls, FormCreate (captions, toggle state, measurements, settings,
 * launchers, menu hiding, centring), show and first paint, then a posted kAfterShownMessage that
 * reaches AfterShown through OnUserMessage. MeasureLayout records the designed heights in heights_
 * and metrics_, and UpdateWindowHeight rebuilds the window height from them whenever a launcher
 * set or the menu-hiding box changes. Closing from the system menu only hides to the tray; the
 * tray menu's close item and kCloseCommand close the window.
 */
#include "mainwindow/vantrel_main_form.h"

#include <algorithm>

#include "addons/bho_form.h"
#include "core/app_state.h"
#include "core/build_config.h"
#include "core/helpers.h"
#include "core/os_version.h"
#include "core/settings_file.h"
#include "core/text_rules.h"
#include "diskclean/hdd_form.h"
#include "platform/dialogs.h"
#include "recovery/sys_recovery_form.h"
#include "mainwindow/main_form_toggle.h"
#include "activex/init_activex_form.h"
#include "startup/start_program_form.h"
#include "tweak/tweak_toggle.h"
#include "tweak/network.h"
#include "tweak/ping_status_form.h"
#include "ui/captions.h"
#include "update/version_check.h"
#include "update/version_check_form.h"

namespace vantrel {

namespace {

using ui::Align;
using ui::Rect;

// The component name CaptionReader looks this window's captions and messages up under.
constexpr wchar_t kComponent[] = L"VantrelMainForm";
// The designed client size; every panel below is kClientWidth wide.
constexpr int kClientWidth = 231, kClientHeight = 669;
constexpr int kLabelHeight = 13;

// Changes only the z-order: SWP_NOMOVE and SWP_NOSIZE make the zero position and size arguments
// ignored.
void PinZOrder(HWND window, HWND where) {
  ::SetWindowPos(window, where, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The monitor's work area, or the screen without the taskbar when the
// system gives no monitor information; false when neither can be had.
bool FindWorkArea(HWND window, WorkArea* area) {
  // GetMonitorInfoW needs cbSize set to the structure's size before the call.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // MONITOR_DEFAULTTONEAREST yields a monitor even when the window lies off every screen.
  if (HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
      monitor && ::GetMonitorInfoW(monitor, &info)) {
    *area = {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    return true;
  }
  // Fallback: the primary screen's size, from the origin.
  int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return false;
  *area = {0, 0, width, height};
  RECT bar;
  // The first matching test decides the side; on a 1080-high screen a bar with top 1040 is past
  // 540, so the area ends at 1040.
  if (HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr); tray && ::GetWindowRect(tray, &bar)) {
    // Cut the taskbar off the side it sits on.
    if (bar.top > height / 2) area->bottom = std::min(area->bottom, static_cast<int>(bar.top));
    else if (bar.bottom < height / 2) area->top = std::max(area->top, static_cast<int>(bar.bottom));
    else if (bar.left > width / 2) area->right = std::min(area->right, static_cast<int>(bar.left));
    else if (bar.right < width / 2) area->left = std::max(area->left, static_cast<int>(bar.right));
  }
  return true;
}

// Section names for launcher slots: index 0 uses the base name as it is, later ones append
// index+1, so index 2 gives the base followed by "3".
std::wstring LauncherSection(const wchar_t* base, int index) {
  return index == 0 ? std::wstring(base) : base + DecimalText(index + 1);
}

}  // namespace

TVantrelMainForm::TVantrelMainForm(std::wstring settingsPath) : settingsPath_(std::move(settingsPath)) {}
// The default form reads and writes the settings file at SettingsFilePath().
TVantrelMainForm::TVantrelMainForm() : TVantrelMainForm(SettingsFilePath()) {}

TVantrelMainForm::~TVantrelMainForm() {
  // The tray icon goes before the window it talks to.
  trayIcon_.reset();
}

// False only when the window itself cannot be made; every later step relies on the controls
// BuildControls adds.
bool TVantrelMainForm::Create() {
  ui::InitializeUi();
  ui::FormSpec layout;
  layout.className = kClassName;
  layout.caption = L"Vantrel";
  layout.clientWidth = kClientWidth;
  layout.clientHeight = kClientHeight;
  // Fixed single border, system menu and minimize box; its own taskbar button.
  layout.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  layout.exStyle = WS_EX_CONTROLPARENT | WS_EX_APPWINDOW;
  if (!Form::Create(layout)) return false;
  {
    ui::LayoutHold hold(*this);  // the panels laid out once, not once per panel
    BuildControls();
  }
  // Runs before ShowWindow so the window first appears already sized and centred.
  FormCreate();
  ::ShowWindow(hwnd(), SW_SHOW);
  // The first paint now, then the rest of the start from the message loop.
  ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Into the top-most band once painted: the window shown is the active one
  // on top anyway, and the move costs a round of window-manager work that
  // the first paint does not need.
  if (TopMostChecked()) SetTopMost(true);
  ::PostMessageW(hwnd(), kAfterShownMessage, 0, 0);
  return true;
}

// Needs trayIcon_ and wbLow from BuildControls; the web panel was added unstarted and starts here.
void TVantrelMainForm::AfterShown() {
  trayIcon_->Show();
  wbLow->StartBrowser();
  wbLow->Navigate(L"http://" + WebHost() + L"/ads/ad.html");
}

// Panels in their designed order from the top; controls in the tab order.
void TVantrelMainForm::BuildControls() {
  const int w = kClientWidth;
  // Every control pointer is set here, and the later methods use them without null checks.
  pnlInitProcess = &Add<ui::Panel>(Rect{0, 0, w, 50}, Align::Top);
  toggleFont_ = ui::Font::Create(L"Gulim", 16, false);
  toggleBoldFont_ = ui::Font::Create(L"Gulim", 16, true);
  btnVantrel = &pnlInitProcess->Add<ui::Button>(kToggleOffCaption, Rect{10, 9, 210, 35});
  btnVantrel->SetFont(toggleFont_.get());
  btnVantrel->onClick = [this] { btnVantrelClick(); };

  // A two-by-two grid shared by both launcher panels: two 25-high rows 31 apart; ApplyLaunchers
  // later repositions whichever buttons are shown.
  const Rect places[4] = {{10, 0, 100, 25}, {120, 0, 100, 25}, {10, 31, 100, 25}, {120, 31, 100, 25}};
  pnlProgramLauncher = &Add<ui::Panel>(Rect{0, 0, w, 62}, Align::Top);
  for (int k = 0; k < 4; ++k) {
    btnPGLauncher[k] = &pnlProgramLauncher->Add<ui::Button>(L"프로그램" + DecimalText(k + 1), places[k]);
    // k is captured by value, so each button passes its own slot 0-3.
    btnPGLauncher[k]->onClick = [this, k] { btnPGLauncherClick(k); };
  }
  // Client alignment gives this panel whatever height the top and bottom panels leave.
  pnlSiteLauncher = &Add<ui::Panel>(Rect{0, 0, w, 60}, Align::Client);
  for (int k = 0; k < 4; ++k) {
    btnSiteLauncher[k] = &pnlSiteLauncher->Add<ui::Button>(L"사이트" + DecimalText(k + 1), places[k]);
    btnSiteLauncher[k]->onClick = [this, k] { btnSiteLauncherClick(k); };
  }

  pnlLabel = &Add<ui::Panel>(Rect{0, 0, w, 91}, Align::Bottom);
  using ui::TextAlign;
  lbl1 = &pnlLabel->Add<ui::Label>(L"Vantrel 적용시 네트워크 접속이", Rect{10, 6, 210, kLabelHeight}, TextAlign::Center);
  lbl2 = &pnlLabel->Add<ui::Label>(L"해제 된 이후 재접속 되며", Rect{10, 28, 210, kLabelHeight}, TextAlign::Center);
  lbl3 = &pnlLabel->Add<ui::Label>(L"인터넷 익스플로러가 종료됩니다.", Rect{10, 50, 210, kLabelHeight},
                                   TextAlign::Center);
  // The spaces in this line leave room for the bold "On" that PlaceOnLabel sets over them.
  lbl4 = &pnlLabel->Add<ui::Label>(L"적용 :         / 미적용 : Off", Rect{0, 73, w, kLabelHeight}, TextAlign::Center);
  // Only a placeholder position; PlaceOnLabel moves and sizes it.
  lbl5 = &pnlLabel->Add<ui::Label>(L"On", Rect{0, 73, 20, kLabelHeight}, TextAlign::Center);
  lbl5->SetFont(ui::DefaultBoldFont());

  pnlMenuHide = &Add<ui::Panel>(Rect{0, 0, w, 21}, Align::Bottom);
  chkMenuHide = &pnlMenuHide->Add<ui::CheckBox>(L"메뉴 숨기기", Rect{w - 97, 0, 97, 21});
  chkMenuHide->SetAlign(Align::Right);
  chkMenuHide->onClick = [this] { chkMenuHideClick(); };

  pnlBtn = &Add<ui::Panel>(Rect{0, 0, w, 251}, Align::Bottom);
  // Adds a tool button to pnlBtn and binds its click to the given member function.
  auto tool = [this](const wchar_t* caption, Rect r, void (TVantrelMainForm::*handler)()) {
    ui::Button* b = &pnlBtn->Add<ui::Button>(caption, r);
    b->onClick = [this, handler] { (this->*handler)(); };
    return b;
  };
  btnInitNetReg = tool(L"Vantrel 설정 보기", {10, 6, 210, 25}, &TVantrelMainForm::btnInitNetRegClick);
  btnHDD = tool(L"하드디스크 최적화", {10, 37, 210, 25}, &TVantrelMainForm::btnHDDClick);
  btnStartProgram = tool(L"시작 프로그램 관리 및 초기화", {10, 68, 210, 25}, &TVantrelMainForm::btnStartProgramClick);
  btnInitIE = tool(L"익스플로러 초기화", {10, 99, 210, 25}, &TVantrelMainForm::btnInitIEClick);
  btnInitActX = tool(L"액티브엑스 최적화", {10, 130, 210, 25}, &TVantrelMainForm::btnInitActXClick);
  btnSetEnv = tool(L"환경 설정", {10, 161, 100, 25}, &TVantrelMainForm::btnSetEnvClick);
  btnUpdate = tool(L"업데이트", {120, 161, 100, 25}, &TVantrelMainForm::btnUpdateClick);
  btnProcGuide = tool(L"Vantrel 최적화 가이드", {10, 192, 210, 25}, &TVantrelMainForm::btnProcGuideClick);
  btnRecovery = tool(L"프로세스 시스템 복원", {10, 223, 210, 25}, &TVantrelMainForm::btnRecoveryClick);

  pnlAd = &Add<ui::Panel>(Rect{0, 0, w, 109}, Align::Bottom);
  wbLow = &pnlAd->Add<ui::WebPanel>(Rect{10, 6, 210, 100}, false);  // started once shown

  pnlLow = &Add<ui::Panel>(Rect{0, 0, w, 25}, Align::Bottom);
  chkTopMost = &pnlLow->Add<ui::CheckBox>(L"Vantrel 화면을 항상 위로", Rect{10, 6, 210, 17}, true);
  chkTopMost->onClick = [this] { chkTopMostClick(); };

  trayPopup_ = std::make_unique<ui::PopupMenu>();
  trayPopup_->AddItem(L"열기(&O)", [this] { TrayPopupOpenClick(); });
  trayPopup_->AddItem(L"홈페이지(&H)", [this] { TrayPopupHomePageClick(); });
  trayPopup_->AddItem(L"종료(&X)", [this] { TrayPopupCloseClick(); });
  // Icon resource 1 of this program's own module.
  HICON icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  trayIcon_ = std::make_unique<ui::TrayIcon>(*this, icon, Caption());
  trayIcon_->popupMenu = trayPopup_.get();
  trayIcon_->onDoubleClick = [this] { CoolTrayIconDblClick(); };
}

// MeasureLayout must run before the launchers are applied, since ApplyLaunchers reads program_,
// site_, heights_ and metrics_.
void TVantrelMainForm::FormCreate() {
  ReadCaptions();
  trayIcon_->SetHint(Caption());  // shown with the page, once the window is
  const bool on = IsTweakOn();
  SetToggleCaption(on ? kToggleOnCaption : kToggleOffCaption, on);
  MeasureLayout();
  osVersionCode_ = GetOsVersionCode();
  osFamily_ = OsFamilyOf(osVersionCode_);

  // With no settings file these stay false and empty, so both launcher panels end up hidden.
  bool programUse = false, siteUse = false;
  LauncherSet programs, sites;
  ReadSettings(&programUse, &programs, &siteUse, &sites);
  ui::LayoutHold hold(*this);  // the launchers and the menu hiding laid out once
  ApplyProgramLaunchers(programUse, programs);
  ApplySiteLaunchers(siteUse, sites);
  // The box was read from the file: hide without writing it back.
  if (MenuHideChecked()) ApplyMenuHiding();
  // Centres with the final size, after the launchers and the menu hiding changed the height.
  POINT at = CenterOnScreen(WindowWidthPx(), WindowHeightPx());
  MoveTo(at.x, at.y);
}

// Replaces captions and message texts with those found under kComponent, keeping the built-in
// texts as defaults.
void TVantrelMainForm::ReadCaptions() {
  ui::CaptionReader reader(kComponent);
  reader.Window(*this);
  const std::pair<ui::Control*, const wchar_t*> controls[] = {
      {btnInitNetReg, L"btnInitNetReg"}, {btnStartProgram, L"btnStartProgram"}, {btnSetEnv, L"btnSetEnv"},
      {btnUpdate, L"btnUpdate"},         {btnProcGuide, L"btnProcGuide"},       {btnInitIE, L"btnInitIE"},
      {btnInitActX, L"btnInitActX"},     {btnHDD, L"btnHDD"},                   {btnRecovery, L"btnRecovery"},
      {lbl1, L"lbl1"},                   {lbl2, L"lbl2"},                       {lbl3, L"lbl3"},
      {lbl4, L"lbl4"},                   {chkTopMost, L"chkTopMost"},           {chkMenuHide, L"chkMenuHide"},
  };
  for (const auto& [control, key] : controls) reader.Caption(*control, key);
  // Menu items by their place in BuildControls: 0 open, 1 home page, 2 close.
  reader.MenuItem(*trayPopup_, 1, L"TrayPopupHomePage");
  reader.MenuItem(*trayPopup_, 2, L"TrayPopupClose");
  reader.MenuItem(*trayPopup_, 0, L"TrayPopupOpen");
  // Must follow lbl4's caption, since the blank it measures may differ in the new text.
  PlaceOnLabel();

  const BuiltInTexts& builtIn = BuiltIns();
  const std::wstring* killDefaults[4] = {&builtIn.killProc1, &builtIn.killProc2, &builtIn.killProc3,
                                         &builtIn.killProc4};
  for (int k = 0; k < 4; ++k)
    killProc_[k] = reader.Message(L"Msg_KillProc" + DecimalText(k + 1), *killDefaults[k]);
  const std::wstring* updateDefaults[3] = {&builtIn.update1, &builtIn.update2, &builtIn.update3};
  for (int k = 0; k < 3; ++k) update_[k] = reader.Message(L"Msg_Update" + DecimalText(k + 1), *updateDefaults[k]);
  // The current text serves as the default, so a missing key leaves it unchanged.
  exceptSet_ = reader.Text(L"Msg_ExceptSet", exceptSet_);
  exceptCancel_ = reader.Text(L"Msg_ExceptCancel", exceptCancel_);
}

// "On" sits in the blank run of lbl4's centred line ("Apply :         / ...").
void TVantrelMainForm::PlaceOnLabel() {
  // Finds the longest run of spaces; with runs of 1 and 9 the 9 wins, and among equal runs the
  // first stays because the test is strict.
  const std::wstring text = lbl4->Text();
  size_t bestStart = std::wstring::npos, bestLength = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != L' ') {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] == L' ') ++j;
    if (j - i > bestLength) bestStart = i, bestLength = j - i;
    i = j;
  }
  // A caption with no blank of 3 or more spaces leaves nowhere for "On", so it is hidden.
  if (bestStart == std::wstring::npos || bestLength < 3) {
    lbl5->SetVisible(false);
    return;
  }
  const int lineWidth = lbl4->TextWidthPx(text);
  // The line is centred, so its text starts at half the spare width: a 231-wide label with 151 of
  // text starts at 40.
  const int lineLeft = (lbl4->WidthPx() - lineWidth) / 2;
  const int blankLeft = lineLeft + lbl4->TextWidthPx(text.substr(0, bestStart));
  const int blankWidth = lbl4->TextWidthPx(text.substr(bestStart, bestLength));
  const int width = lbl5->TextWidthPx(lbl5->Text()) + ui::Scale(2);
  // Centred in the blank: a 40-wide blank and a 16-wide "On" put it 12 in from the blank's left
  // edge.
  lbl5->SetBoundsPx(lbl4->LeftPx() + blankLeft + (blankWidth - width) / 2, lbl4->TopPx(), width, lbl4->HeightPx());
  lbl5->SetVisible(true);
  // lbl5 overlaps lbl4, so it is raised to be drawn over it.
  PinZOrder(lbl5->hwnd(), HWND_TOP);
}

// Reads the designed sizes once, before any launcher or menu change alters them; each row is half
// its panel, so 62 gives 31 and 60 gives 30.
void TVantrelMainForm::MeasureLayout() {
  program_.panel = pnlProgramLauncher;
  program_.buttons = btnPGLauncher;
  program_.rowHeight = pnlProgramLauncher->HeightPx() / 2;
  site_.panel = pnlSiteLauncher;
  site_.buttons = btnSiteLauncher;
  site_.rowHeight = pnlSiteLauncher->HeightPx() / 2;
  // The window height with both launcher panels taken out, the base MainWindowHeight adds rows to.
  heights_.base = WindowHeightPx() - pnlProgramLauncher->HeightPx() - pnlSiteLauncher->HeightPx();
  heights_.programRow = program_.rowHeight;
  heights_.siteRow = site_.rowHeight;
  heights_.labelPanel = pnlLabel->HeightPx();
  heights_.buttonPanel = pnlBtn->HeightPx();
  // The full- and half-width tool buttons give the columns the launcher buttons line up with.
  metrics_.fullLeft = btnProcGuide->LeftPx();
  metrics_.fullWidth = btnProcGuide->WidthPx();
  metrics_.halfLeft = btnSetEnv->LeftPx();
  metrics_.halfWidth = btnSetEnv->WidthPx();
  metrics_.halfRight = btnUpdate->LeftPx();
}

// With no file only the two boxes are set; the launcher outputs keep the caller's values and the
// reset flags their own.
void TVantrelMainForm::ReadSettings(bool* programUse, LauncherSet* programs, bool* siteUse, LauncherSet* sites) {
  SettingsFile file(settingsPath_, hwnd());
  if (!file.Exists()) {
    chkTopMost->SetChecked(true);
    chkMenuHide->SetChecked(false);
    return;  // no resets, no launchers
  }
  using namespace settings;
  chkTopMost->SetChecked(file.ReadBool(kWindow, kTopMost, true));
  chkMenuHide->SetChecked(file.ReadBool(kWindow, kMenuHide, false));
  resetStartupOnToggle_ = file.ReadBool(kWindow, kInitStartProgram, false);
  resetIeOnToggle_ = file.ReadBool(kWindow, kInitIe, false);
  auto readKind = [&](const wchar_t* base, bool* use, LauncherSet* set) {
    *use = file.ReadBool(base, kUse, false);
    for (int k = 0; k < 4; ++k) {
      const std::wstring section = LauncherSection(base, k);
      (*set)[k] = {file.ReadText(section, kName), file.ReadText(section, kPath)};
    }
  };
  readKind(kProgramLauncher, programUse, programs);
  readKind(kSiteLauncher, siteUse, sites);
}

void TVantrelMainForm::SetToggleCaption(const std::wstring& caption, bool bold) {
  // Records the bold state alongside the caption so the two are always set together.
  toggleBold_ = bold;
  btnVantrel->SetText(caption);
  btnVantrel->SetFont(bold ? toggleBoldFont_.get() : toggleFont_.get());
}

// n counts from 1, so KillProcText(1) is Msg_KillProc1; at() throws std::out_of_range outside the
// stored range.
const std::wstring& TVantrelMainForm::KillProcText(int n) const { return killProc_.at(static_cast<size_t>(n - 1)); }
const std::wstring& TVantrelMainForm::UpdateText(int n) const { return update_.at(static_cast<size_t>(n - 1)); }

// ------------------------------------------------------------ launchers

void TVantrelMainForm::ApplyProgramLaunchers(bool use, const LauncherSet& launchers) {
  ApplyLaunchers(program_, use, launchers);
}
void TVantrelMainForm::ApplySiteLaunchers(bool use, const LauncherSet& launchers) {
  ApplyLaunchers(site_, use, launchers);
}

// Joins parallel name and path arrays slot by slot into launcher pairs.
void TVantrelMainForm::ApplyProgramLaunchers(bool use, const LauncherTexts& names, const LauncherTexts& paths) {
  LauncherSet launchers;
  for (size_t k = 0; k < 4; ++k) launchers[k] = {names[k], paths[k]};
  ApplyProgramLaunchers(use, launchers);
}
void TVantrelMainForm::ApplySiteLaunchers(bool use, const LauncherTexts& names, const LauncherTexts& addresses) {
  LauncherSet launchers;
  for (size_t k = 0; k < 4; ++k) launchers[k] = {names[k], addresses[k]};
  ApplySiteLaunchers(use, launchers);
}

// Captions go on all four buttons, shown or not; positions and panel height change only when the
// set is used, and a hidden panel keeps its old height.
void TVantrelMainForm::ApplyLaunchers(LauncherKind& kind, bool use, const LauncherSet& launchers) {
  kind.launchers = launchers;
  for (size_t k = 0; k < 4; ++k) kind.buttons[k]->SetText(launchers[k].name);
  LauncherMetrics metrics = metrics_;
  metrics.rowHeight = kind.rowHeight;
  const LauncherLayout layout = LayoutLaunchers(use, launchers, metrics);
  kind.used = layout.used;
  kind.rowCount = layout.rowCount;
  if (layout.used) {
    // Launcher buttons keep the designed height of 25, scaled.
    const int buttonHeight = ui::Scale(25);
    for (size_t k = 0; k < 4; ++k) {
      const LauncherButtonPlace& place = layout.buttons[k];
      if (place.shown) kind.buttons[k]->SetBoundsPx(place.left, place.top, place.width, buttonHeight);
      kind.buttons[k]->SetVisible(place.shown);
    }
    kind.panel->SetHeightPx(layout.panelHeight);
  }
  kind.panel->SetVisible(layout.used);
  // The window height follows each set, so FormCreate resizes twice, once per kind.
  UpdateWindowHeight();
}

void TVantrelMainForm::UpdateWindowHeight() {
  // Combines the base and row heights with the current row counts and the menu-hiding box.
  SetWindowHeightPx(MainWindowHeight(heights_, program_.rowCount, site_.rowCount, MenuHideChecked()));
}

// --------------------------------------------------------- menu hiding

void TVantrelMainForm::ApplyMenuHiding() {
  // pnlMenuHide itself stays shown so the box can be unchecked again.
  UpdateWindowHeight();
  const bool hide = MenuHideChecked();
  // The panels keep their places in the layout order, so showing them again
  // restores pnlLabel, pnlMenuHide, pnlBtn, pnlAd, pnlLow from the top.
  pnlLabel->SetVisible(!hide);
  pnlBtn->SetVisible(!hide);
}

// Applies first, then saves the new state to the settings file on each click.
void TVantrelMainForm::chkMenuHideClick() {
  ApplyMenuHiding();
  SettingsFile(settingsPath_, hwnd()).WriteBool(settings::kWindow, settings::kMenuHide, MenuHideChecked());
}

// ------------------------------------------------------------ top-most

void TVantrelMainForm::SetTopMost(bool topMost) { PinZOrder(hwnd(), topMost ? HWND_TOPMOST : HWND_NOTOPMOST); }

// Saves the box to the settings file after applying it.
void TVantrelMainForm::chkTopMostClick() {
  SetTopMost(TopMostChecked());
  SettingsFile(settingsPath_, hwnd()).WriteBool(settings::kWindow, settings::kTopMost, TopMostChecked());
}

// Does nothing when the box is unchecked.
void TVantrelMainForm::ReassertTopMost() {
  if (TopMostChecked()) SetTopMost(true);
}

// Up to the top; kept there only when the box says so.
void TVantrelMainForm::BringToFront() {
  // Passing through the top-most band lifts the window above others; dropping back leaves it in
  // front but in the normal band.
  SetTopMost(true);
  if (!TopMostChecked()) SetTopMost(false);
}

// ------------------------------------------------------------- buttons

std::wstring TVantrelMainForm::WebHost() const { return KoreanUi ? VANTREL_WEB_KR_HOST : VANTREL_WEB_INTL_HOST; }

// The toggle's work, caption changes included, happens in RunTweakToggle.
void TVantrelMainForm::btnVantrelClick() { RunTweakToggle(*this); }
void TVantrelMainForm::btnInitNetRegClick() { ShowTweakStatus(hwnd(), ToggleCaption()); }
void TVantrelMainForm::btnHDDClick() { OpenHddForm(); }

void TVantrelMainForm::OpenHddForm() { ShowHddForm(*this); }
void TVantrelMainForm::OpenStartProgramForm() { ShowStartProgramForm(*this); }
void TVantrelMainForm::btnStartProgramClick() {
  OpenStartProgramForm();
  ReassertTopMost();
}
void TVantrelMainForm::btnInitIEClick() { OpenBhoForm(); }

void TVantrelMainForm::OpenBhoForm() { ShowBhoForm(*this, settingsPath_); }
void TVantrelMainForm::btnInitActXClick() { OpenActiveXForm(); }

void TVantrelMainForm::OpenActiveXForm() { ShowInitActiveXForm(*this); }
void TVantrelMainForm::btnSetEnvClick() {
  OpenSetEnvForm();
  ReassertTopMost();
}
void TVantrelMainForm::btnRecoveryClick() { OpenSysRecoveryForm(); }

void TVantrelMainForm::OpenSysRecoveryForm() { ShowSysRecoveryForm(*this); }
void TVantrelMainForm::OpenSetEnvForm() { ShowSetEnvForm(*this, *this); }

// No update offered: shows message 3 with this program's version. Otherwise asks with message 1; a
// declined question does nothing, a started updater closes the window, a failed start shows
// message 2.
void TVantrelMainForm::btnUpdateClick() {
  std::wstring ownVersion;
  if (!CheckVersion(ownVersion)) {
    // Also after a failed check: the version text is then empty.
    platform::ShowMessage(hwnd(), UpdateText(3) + L" (Version : " + ownVersion + L")", kProgramTitle);
    return;
  }
  if (!platform::AskYesNo(hwnd(), UpdateText(1), btnUpdate->Text())) return;
  if (RunUpdater()) {
    // The updater replaces this program's file: end at once.
    TrayPopupCloseClick();
    return;
  }
  platform::ShowMessage(hwnd(), UpdateText(2), kProgramTitle);
}

void TVantrelMainForm::btnProcGuideClick() { platform::ShellOpen(L"http://" + WebHost() + L"/mclick.html"); }

// index is the button's slot 0-3 fixed in BuildControls; at() throws outside 0-3.
void TVantrelMainForm::btnPGLauncherClick(int index) {
  platform::ShellOpen(program_.launchers.at(static_cast<size_t>(index)).path);
}
void TVantrelMainForm::btnSiteLauncherClick(int index) {
  platform::ShellOpen(site_.launchers.at(static_cast<size_t>(index)).path);
}

// ---------------------------------------------------------------- tray

void TVantrelMainForm::TrayPopupOpenClick() {
  ::ShowWindow(hwnd(), ::IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
  // Restored if minimised, otherwise just shown, then brought forward.
  BringToFront();
  // While a tool window is open it is the one to bring forward.
  ::SetForegroundWindow(::GetLastActivePopup(hwnd()));
}

void TVantrelMainForm::TrayPopupHomePageClick() {
  platform::ShellOpen(KoreanUi ? VANTREL_HOME_KR_URL : VANTREL_HOME_INTL_URL);
}

// A real close, as opposed to OnSysCommand's hiding.
void TVantrelMainForm::TrayPopupCloseClick() { Close(); }

// ------------------------------------------------------------ messages

bool TVantrelMainForm::OnSysCommand(WPARAM command) {
  // Only SC_CLOSE is taken; false leaves every other command to default handling.
  if (command != SC_CLOSE) return false;
  // The title bar's close and Alt+F4 hide the window instead of closing it.
  Hide();  // the tray icon stays
  return true;
}

void TVantrelMainForm::OnWindowPosChanging(WINDOWPOS& pos) {
  // Pure size or z-order changes pass untouched; only moves are snapped.
  if (pos.flags & SWP_NOMOVE) return;
  WorkArea area;
  // With no work area the move is left as requested.
  if (!FindWorkArea(hwnd(), &area)) return;
  int cx = pos.cx, cy = pos.cy;
  if (pos.flags & SWP_NOSIZE) {  // the size fields are not set then
    cx = WindowWidthPx();
    cy = WindowHeightPx();
  }
  SnapResult snapped = SnapToWorkArea(pos.x, pos.y, cx, cy, area);
  pos.x = snapped.x;
  pos.y = snapped.y;
}

// Handles the two private messages; any other returns false for default handling.
bool TVantrelMainForm::OnUserMessage(UINT msg, WPARAM, LPARAM, LRESULT* result) {
  if (msg == kAfterShownMessage) {
    AfterShown();
    *result = 0;
    return true;
  }
  if (msg != kRestoreMessage) return false;
  // Hidden first, then shown again, restored if minimised, and brought forward.
  Hide();
  ::ShowWindow(hwnd(), ::IsIconic(hwnd()) ? SW_RESTORE : SW_SHOW);
  BringToFront();
  *result = 0;
  return true;
}

bool TVantrelMainForm::OnMenuCommand(WORD id) {
  // Only kCloseCommand is taken; other ids return false.
  if (id != kCloseCommand) return false;
  TrayPopupCloseClick();
  return true;
}

void TVantrelMainForm::OnDestroy() {
  // The icon is removed here, ahead of the destructor's reset.
  if (trayIcon_) trayIcon_->Hide();
  // The message loop ends only when quitOnDestroy_ is set.
  if (quitOnDestroy_) ::PostQuitMessage(0);
}

}  // namespace vantrel
