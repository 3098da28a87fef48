// The form kit under Wine: layout of aligned panels, routing of control
// notifications through panels, the list view's hit test, modal loops with
// owners (nested, and ended by WM_QUIT), the exception guard at the window
// procedure, the tray icon's messages and the web panel without a browser.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ui/controls.h"
#include "ui/list_view.h"
#include "ui/page_control.h"
#include "ui/tray_icon.h"
#include "ui/web_panel.h"
#include "ui/window.h"

using namespace vantrel::ui;

namespace {

// Each test builds a TestForm, which calls InitializeUi before Create and records whether creation
// succeeded, then adds controls through Add<T> and checks pixel positions, callbacks or message
// results. Sizes are given in unscaled units and compared with Scale of the same numbers, so the
// checks hold at any scaling. SendMessageW runs a handler before it returns, while posted messages
// and timers need PumpPendingMessages or a modal loop to be delivered. The onUser hook lets a test
// plug behaviour, even a throwing handler, into the form's user-message path.
class TestForm : public Form {
 public:
  explicit TestForm(HWND owner = nullptr, int width = 200, int height = 400) {
    InitializeUi();
    FormSpec layout;
    layout.className = L"VantrelTestForm";
    layout.caption = L"Test form";
    layout.clientWidth = width;
    layout.clientHeight = height;
    layout.owner = owner;
    created = Create(layout);
  }
  // Stays false when Create fails; the first test asserts it before any layout check.
  bool created = false;
  std::function<bool(UINT, WPARAM, LPARAM)> onUser;

 protected:
  // The result is set to 0 before the hook runs, so it is defined even when onUser is empty or
  // returns false; exceptions from onUser leave through here to the kit's guard.
  bool OnUserMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
    *result = 0;
    return onUser && onUser(msg, wp, lp);
  }
};

// A client rectangle always starts at 0,0, so its bottom is the client height in pixels.
int ClientHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r.bottom;
}

}  // namespace

TEST(FormKit, AlignedPanelsStackInOrderAndHiddenOnesTakeNoSpace) {
  TestForm form;
  ASSERT_TRUE(form.created);
  Panel& top1 = form.Add<Panel>(Rect{0, 0, 200, 50}, Align::Top);
  Panel& top2 = form.Add<Panel>(Rect{0, 0, 200, 62}, Align::Top);
  Panel& fill = form.Add<Panel>(Rect{0, 0, 200, 10}, Align::Client);
  Panel& bottomA = form.Add<Panel>(Rect{0, 0, 200, 91}, Align::Bottom);
  Panel& bottomB = form.Add<Panel>(Rect{0, 0, 200, 21}, Align::Bottom);
  Panel& bottomC = form.Add<Panel>(Rect{0, 0, 200, 30}, Align::Bottom);
  const int h = ClientHeight(form.hwnd());
  ASSERT_EQ(h, Scale(400));

  EXPECT_EQ(top1.TopPx(), 0);
  // top2 stacks directly below top1's 50 units.
  EXPECT_EQ(top2.TopPx(), Scale(50));
  EXPECT_EQ(bottomC.TopPx(), h - Scale(30));  // the last bottom panel sits lowest
  EXPECT_EQ(bottomB.TopPx(), h - Scale(30) - Scale(21));
  EXPECT_EQ(bottomA.TopPx(), h - Scale(30) - Scale(21) - Scale(91));
  // The fill starts after both top panels, 50 + 62 = 112 units, and runs down to the topmost
  // bottom panel.
  EXPECT_EQ(fill.TopPx(), Scale(112));
  EXPECT_EQ(fill.HeightPx(), bottomA.TopPx() - Scale(112));
  EXPECT_EQ(fill.WidthPx(), Scale(200));

  // Hidden panels take no space; the rest close up.
  top2.SetVisible(false);
  bottomB.SetVisible(false);
  // With top2 hidden, the fill starts right under top1 at 50.
  EXPECT_EQ(fill.TopPx(), Scale(50));
  // bottomA now rests on bottomC, since bottomB's 21 units are gone.
  EXPECT_EQ(bottomA.TopPx(), h - Scale(30) - Scale(91));
  EXPECT_EQ(bottomC.TopPx(), h - Scale(30));

  // Shown again, every panel is back in its order, whatever the order of showing.
  bottomB.SetVisible(true);
  // Shown in the reverse of the hiding order, to check that order of creation, not of showing,
  // decides placement.
  top2.SetVisible(true);
  EXPECT_EQ(top2.TopPx(), Scale(50));
  EXPECT_EQ(bottomA.TopPx(), h - Scale(30) - Scale(21) - Scale(91));
  EXPECT_EQ(bottomB.TopPx(), h - Scale(30) - Scale(21));

  // A shorter window keeps the top and bottom panels and shrinks the fill.
  form.SetWindowHeightPx(form.WindowHeightPx() - Scale(40));
  EXPECT_EQ(bottomC.TopPx(), h - Scale(40) - Scale(30));
  EXPECT_EQ(fill.HeightPx(), bottomA.TopPx() - Scale(112));
}

// A held layout places nothing until released, then ends where the same
// steps without the hold end, nested panels and hidden ones included.
TEST(FormKit, HeldLayoutEndsAsTheUnheldOne) {
  // Plain values, so each run can be compared after its form is destroyed at the end of the
  // lambda.
  struct Built {
    int top2, fill, fillHeight, bottom, innerLeft, innerWidth;
  };
  auto build = [](bool hold) {
    TestForm form;
    if (hold) form.HoldLayout();
    Panel& top1 = form.Add<Panel>(Rect{0, 0, 200, 50}, Align::Top);
    Panel& top2 = form.Add<Panel>(Rect{0, 0, 200, 62}, Align::Top);
    Panel& fill = form.Add<Panel>(Rect{0, 0, 200, 10}, Align::Client);
    Panel& bottom = form.Add<Panel>(Rect{0, 0, 120, 30}, Align::Bottom);
    // A child of the bottom panel, right-aligned within it rather than within the form.
    Panel& inner = bottom.Add<Panel>(Rect{0, 0, 40, 30}, Align::Right);
    top1.SetVisible(false);
    // The resize happens while the layout is held, so it must be applied on release.
    form.SetWindowHeightPx(form.WindowHeightPx() - Scale(40));
    if (hold) {
      // Still where they were made.
      EXPECT_EQ(top2.TopPx(), 0);
      EXPECT_EQ(fill.HeightPx(), Scale(10));
      form.ReleaseLayout();
    }
    // Read before the form goes out of scope and is destroyed.
    return Built{top2.TopPx(), fill.TopPx(), fill.HeightPx(), bottom.TopPx(), inner.LeftPx(), bottom.WidthPx()};
  };
  const Built plain = build(false), late = build(true);
  EXPECT_EQ(late.top2, plain.top2);
  EXPECT_EQ(late.top2, 0);  // top1 is hidden
  EXPECT_EQ(late.fill, plain.fill);
  EXPECT_EQ(late.fillHeight, plain.fillHeight);
  EXPECT_EQ(late.bottom, plain.bottom);
  EXPECT_EQ(late.innerLeft, plain.innerLeft);
  // The bottom panel was made 120 wide, but bottom alignment stretches it to the form's 200, so
  // the inner panel starts at 200 - 40.
  EXPECT_EQ(late.innerLeft, Scale(200) - Scale(40));  // right-aligned in the full-width panel
  EXPECT_EQ(late.innerWidth, Scale(200));
}

TEST(FormKit, ClicksInsideNestedPanelsReachTheirHandlers) {
  TestForm form;
  Panel& outer = form.Add<Panel>(Rect{0, 0, 200, 100}, Align::Top);
  Panel& inner = outer.Add<Panel>(Rect{0, 0, 200, 60}, Align::Bottom);
  Button& button = inner.Add<Button>(L"Press", Rect{10, 5, 100, 25});
  CheckBox& box = inner.Add<CheckBox>(L"Tick", Rect{10, 32, 100, 17});
  // Bottom-aligned in the 100-tall outer panel: 100 - 60 = 40.
  EXPECT_EQ(inner.TopPx(), Scale(40));
  EXPECT_EQ(button.LeftPx(), Scale(10));
  int clicks = 0, ticks = 0;
  button.onClick = [&] { ++clicks; };
  box.onClick = [&] { ++ticks; };

  // The button reports the click to its parent, the inner panel, which must route the notification
  // to onClick.
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  SendMessageW(box.hwnd(), BM_CLICK, 0, 0);
  PumpPendingMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_TRUE(box.Checked());
  box.SetChecked(false);  // quiet change
  EXPECT_EQ(ticks, 1);
  // Unlike SetChecked, Click toggles from unchecked to checked and fires onClick.
  box.Click();
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(ticks, 2);
}

TEST(FormKit, ListViewHitTestNamesRowAndColumn) {
  TestForm form(nullptr, 400, 200);
  ListView& list = form.Add<ListView>(Rect{0, 0, 400, 200}, ListViewOptions{.checkBoxes = true});
  list.AddColumn(L"Name", 100);
  list.AddColumn(L"State", 60, LVCFMT_CENTER);
  list.AddColumn(L"Info", 150);
  EXPECT_EQ(list.ColumnCount(), 3);
  EXPECT_EQ(list.ColumnCaption(1), L"State");
  // A non-ASCII arrow checks that wide captions round-trip through the header.
  list.SetColumnCaption(1, L"Status \u25B2");
  EXPECT_EQ(list.ColumnCaption(1), L"Status \u25B2");

  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  EXPECT_EQ(list.AddImage(icon), 0);
  // Texts per column, image index 0 and item data 11; the result is the new row's index.
  EXPECT_EQ(list.AddItem({L"first", L"ON", L"one"}, 0, 11), 0);
  EXPECT_EQ(list.AddItem({L"second", L"OFF", L"two"}, 0, 22), 1);
  EXPECT_EQ(list.ItemText(1, 2), L"two");
  EXPECT_EQ(list.ItemData(1), 22);

  RECT cell{};
  cell.top = 2;  // sub-item index
  cell.left = LVIR_BOUNDS;
  // wParam 1 selects the row; on return cell holds row 1's column-2 rectangle, whose centre is
  // then hit-tested.
  ASSERT_TRUE(SendMessageW(list.hwnd(), LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&cell)));
  ListHit hit = list.HitTest(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
  EXPECT_EQ(hit.item, 1);
  EXPECT_EQ(hit.subItem, 2);
  // 190 units down in a 200-tall list with two rows lies below every row.
  EXPECT_EQ(list.HitTest(POINT{Scale(50), Scale(190)}).item, -1);  // below the rows

  int changed = -1;
  list.onCheckChanged = [&](int item) { changed = item; };
  // Unlike the check box's SetChecked, the list's SetChecked fires onCheckChanged.
  list.SetChecked(0, true);
  EXPECT_TRUE(list.Checked(0));
  EXPECT_EQ(changed, 0);
  EXPECT_FALSE(list.Checked(1));
}

TEST(FormKit, ModalFormDisablesItsOwnerAndNestedLoopsEndInTurn) {
  TestForm owner;
  owner.Show();
  TestForm first(owner.hwnd());
  TestForm second(first.hwnd());
  // The timer belongs to first, so its callback can only run inside first's modal loop, which
  // ShowModal below enters.
  Timer openSecond(first, 10);
  bool ownerDisabledInside = false, firstStillModalAfterSecond = false;
  int secondResult = 0;
  openSecond.onTimer = [&] {
    // Stopped first so the nested modal loop does not fire the callback again.
    openSecond.Stop();
    ownerDisabledInside = !IsWindowEnabled(owner.hwnd());
    // Posted before ShowModal so the close waits in the queue and ends second's loop at once with
    // IDCANCEL.
    PostMessageW(second.hwnd(), WM_CLOSE, 0, 0);
    secondResult = second.ShowModal();
    firstStillModalAfterSecond = first.InModalLoop() && !IsWindowEnabled(owner.hwnd()) &&
                                 IsWindowEnabled(first.hwnd());
    // Ends first's loop from inside its own timer callback, after the nested loop has returned.
    first.EndModal(IDOK);
  };
  openSecond.Start();
  EXPECT_EQ(first.ShowModal(), IDOK);
  EXPECT_TRUE(ownerDisabledInside);
  EXPECT_EQ(secondResult, IDCANCEL);
  EXPECT_TRUE(firstStillModalAfterSecond);
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  EXPECT_FALSE(first.IsVisible());
  EXPECT_TRUE(IsWindow(first.hwnd()));  // hidden, not destroyed: its opener destroys it
}

TEST(FormKit, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
  TestForm owner;
  TestForm tool(owner.hwnd());
  // The quit is queued before the loop starts; the loop must end on it, re-enable the owner and
  // leave a WM_QUIT with code 7 for the outer loop.
  PostQuitMessage(7);
  tool.ShowModal();
  EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(FormKit, NoExceptionLeavesTheWindowProcedure) {
  TestForm form;
  form.onUser = [](UINT msg, WPARAM, LPARAM) -> bool {
    // Escapes OnUserMessage and must be caught by the window-procedure guard.
    if (msg == WM_USER + 5) throw std::runtime_error("handler failed");
    return false;
  };
  int before = EscapedExceptionCount();
  // The guard answers 0, counts the exception and keeps the window alive.
  EXPECT_EQ(SendMessageW(form.hwnd(), WM_USER + 5, 0, 0), 0);
  EXPECT_EQ(EscapedExceptionCount(), before + 1);
  EXPECT_TRUE(IsWindow(form.hwnd()));
  Button& button = form.Add<Button>(L"x", Rect{0, 0, 50, 20});
  // A non-standard exception type is caught and counted too.
  button.onClick = [] { throw 42; };
  SendMessageW(button.hwnd(), BM_CLICK, 0, 0);
  EXPECT_EQ(EscapedExceptionCount(), before + 2);
}

TEST(FormKit, TrayIconAnswersItsMessagesAndComesBackWithANewTaskbar) {
  TestForm form;
  TrayIcon tray(form, nullptr, L"hint");
  PopupMenu menu;
  int opened = 0;
  menu.AddItem(L"&Open", [&] { ++opened; });
  menu.AddItem(L"&Close", [] {});
  tray.popupMenu = &menu;
  tray.onDoubleClick = [&] { ++opened; };
  ASSERT_TRUE(tray.Show());
  // wParam is the icon id and lParam the mouse message, as tray callbacks arrive; a double-click
  // runs onDoubleClick.
  SendMessageW(form.hwnd(), TrayIcon::kCallbackMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(opened, 1);
  // Runs the first item's action as if it were chosen.
  menu.Click(0);
  EXPECT_EQ(opened, 2);
  menu.SetCaption(1, L"E&xit");
  EXPECT_EQ(menu.Caption(1), L"E&xit");
  // The shell broadcasts this registered message when the taskbar is recreated; the icon must add
  // itself again.
  SendMessageW(form.hwnd(), TrayIcon::TaskbarCreatedMessage(), 0, 0);
  EXPECT_TRUE(tray.Shown());
  tray.SetHint(L"new hint");
  EXPECT_EQ(tray.Hint(), L"new hint");
}

TEST(FormKit, PageControlShowsTheSheetOfTheSelectedTab) {
  TestForm form(nullptr, 300, 200);
  PageControl& pages = form.Add<PageControl>(Rect{0, 0, 300, 200}, Align::Client);
  Panel& one = pages.AddSheet(L"One");
  Panel& two = pages.AddSheet(L"Two");
  int changedTo = -1;
  pages.onChange = [&](int index) { changedTo = index; };
  // The first sheet is active from the start and sits below the tab strip.
  EXPECT_TRUE(one.Visible());
  EXPECT_FALSE(two.Visible());
  EXPECT_GT(one.TopPx(), 0);  // below the tabs
  // Switching tabs fires onChange with the new index and swaps which sheet is visible.
  pages.SetActiveIndex(1);
  EXPECT_EQ(changedTo, 1);
  EXPECT_FALSE(one.Visible());
  EXPECT_TRUE(two.Visible());
  pages.SetSheetCaption(1, L"Zwei");
  EXPECT_EQ(pages.SheetCaption(1), L"Zwei");
}

TEST(FormKit, WebPanelWithoutABrowserEngineStaysQuiet) {
  TestForm form;
  WebPanel& web = form.Add<WebPanel>(Rect{10, 6, 180, 100});
  web.Navigate(L"http://www.vantrel.example/ads/ad.html");  // the engine is disabled in the tests
  EXPECT_EQ(web.LastUrl(), L"http://www.vantrel.example/ads/ad.html");
  // About 200 ms of pumping gives any delayed work a chance to run; the window must survive it.
  for (int i = 0; i < 20; ++i) {
    PumpPendingMessages();
    Sleep(10);
  }
  EXPECT_TRUE(IsWindow(web.hwnd()));
  // Destroyed explicitly, then pumped so the destruction messages are delivered inside the test.
  form.Destroy();
  PumpPendingMessages();
}
