// The public draw's window: opened from the main window, its three steps,
// refusals, saving and closing, verification.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/public/post_texts.h"
#include "core/public/public_draw.h"
#include "core/public/record_link.h"
#include "harness.h"
#include "platform/sha256.h"
#include "public_draw_examples.h"
#include "windows/controls.h"
#include "windows/progress_window.h"
#include "windows/public_window.h"
#include "windows/result_list.h"
#include "windows/win_text.h"

namespace floordraw::windows_tests {
namespace {

using windows_app::kPublicDrawCommand;
using windows_app::PublicDrawWindow;

// Windows's wide strings are UTF-16, so the char16_t units from the helper can be copied one by
// one into wchar_t; a surrogate pair stays two units. Most expected texts here go through this
// before being compared with what a control shows.
std::wstring FromUtf8(std::string_view text) {
  const std::u16string wide = windows_app::FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

// Puts a CR before each LF and looks at nothing else: "a\nb\n" becomes "a\r\nb\r\n". Pass only
// text with bare LFs, for "\r\n" would come out as "\r\r\n". Needed since the core writes records
// with LF while edit controls, the clipboard and saved files hold CR LF.
std::string CrLf(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The same for wide text. The overload is chosen by the argument: pass the UTF-8 record to get
// file bytes, FromUtf8's result to get text for a control.
std::wstring CrLf(const std::wstring& text) {
  std::wstring out;
  for (const wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

// A folder of its own under the temporary folder, emptied and removed after.
class TempFolder {
 public:
  // GetTempPathW gives a path that ends in a backslash, so none is added. The process id keeps
  // test programs running side by side apart, but two TempFolder objects alive at once in one
  // process would share a folder, and the first to go would empty it.
  TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"floordraw-public-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  // Deletes plain files only: DeleteFileW fails on ".", ".." and subfolders, which is harmless for
  // the first two. A test that makes a subfolder must remove it itself, or RemoveDirectoryW finds
  // the folder not empty. The search handle is closed first because it keeps the directory open.
  ~TempFolder() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(path_.c_str());
  }
  // A copy would have its own destructor, and the first of the two to run would delete the folder
  // under the other.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Joins with one backslash and checks nothing, so a name may hold a further path, even one that
  // doesn't exist, as the test of failed saving wants.
  std::wstring operator/(const wchar_t* name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// Binary mode keeps the bytes as given; in text mode the C runtime would turn each LF into CR LF
// and spoil the records written here with bare LFs. A file already there is replaced.
void WriteBytes(const std::wstring& path, std::string_view bytes) {
  if (FILE* file = _wfopen(path.c_str(), L"wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// The public draw's window opened from the system menu; none when it failed.
PublicDrawWindow* OpenFromSystemMenu(TForm1& f) {
  // The message Windows itself sends when the item is chosen from the system menu. It is sent, not
  // posted, so the command's handler has returned before the queue is pumped.
  SendMessageW(f.Handle(), WM_SYSCOMMAND, kPublicDrawCommand, 0);
  Pump(f);
  return f.PublicDraw();
}

// The main window shown and the public draw's window opened over it.
struct Opened {
  // The order of these members matters: they are initialised as declared, `f` refers into `shown`
  // and `w` is opened through `f`. The tests' `auto& [shown, f, w]` names them in this order too,
  // so a member added or moved here changes every such line.
  Shown shown;
  TForm1& f;
  PublicDrawWindow& w;

  explicit Opened(TForm1Seams seams = {}) : shown(seams), f(*shown.form), w(Open(f)) {}

 private:
  // A reference member can't be left empty, so a window that didn't open has to end the
  // construction with an exception; an EXPECT would go on to bind `w` to nothing.
  static PublicDrawWindow& Open(TForm1& form) {
    PublicDrawWindow* window = OpenFromSystemMenu(form);
    if (!window) throw std::runtime_error("the public draw's window did not open");
    return *window;
  }
};

// BM_CLICK is sent and returns once the button's command has been handled. Use it only for
// commands that end by themselves: one that opens a modal dialog doesn't return until the dialog
// closes, which is why the round and verification dialogs are driven through WhileRunning instead.
void Press(TForm1& f, HWND button) {
  SendMessageW(button, BM_CLICK, 0, 0);
  Pump(f);
}

// The texts of step one's five fields, exactly as typed. They stay text rather than numbers so
// that a case can hold what the window must refuse, such as "2，x".
struct Parameters {
  const wchar_t* first;
  const wchar_t* last;
  const wchar_t* count;
  const wchar_t* exclude;
  const wchar_t* source;
};

// Mixes a full-width comma, a range and an enumeration comma in the exclusions. The test of
// announcing and drawing hands the same texts to the core as literals and expects floors 4, 10 and
// 13, so a change here must be made there as well, and in the committed record it is compared
// with.
constexpr Parameters kExample{L"1", L"30", L"3", L"1，17-19、25", L"比特币区块 900000 的哈希"};
constexpr wchar_t kExampleValue[] = L"00000000000000000001a2b3c4d5e6f";

// Setting a field's text counts as editing it: after an announcement it drops the announcement and
// the draw, as the test of edits shows. So call this before AnnounceButton is pressed. It also
// overwrites whatever the window took over from the main window.
void Enter(PublicDrawWindow& w, const Parameters& p) {
  SetWindowTextW(w.FirstEdit, p.first);
  SetWindowTextW(w.LastEdit, p.last);
  SetWindowTextW(w.CountEdit, p.count);
  SetWindowTextW(w.ExcludeEdit, p.exclude);
  SetWindowTextW(w.SourceEdit, p.source);
}

// Announces the example and draws it with its public value.
void DrawExample(TForm1& f, PublicDrawWindow& w) {
  // The order is the window's own: DrawButton is disabled until there is an announcement, so
  // announcing comes before drawing. Afterwards the window holds three winners and a record not
  // yet saved, which is what makes closing ask.
  Enter(w, kExample);
  Press(f, w.AnnounceButton);
  SetWindowTextW(w.ValueEdit, kExampleValue);
  Press(f, w.DrawButton);
}

// Takes the rows top to bottom as shown, so one comparison checks the texts, their order and their
// number at once.
std::vector<std::wstring> Lines(HWND list) {
  std::vector<std::wstring> lines;
  for (int row = 0; row < LineCount(list); ++row) lines.push_back(Line(list, row));
  return lines;
}

// A control's place in its window's client area.
RECT InWindow(HWND control) {
  // GetWindowRect answers in screen coordinates. MapWindowPoints with a count of 2 takes the RECT
  // as its two corner points and makes them relative to the top-level window's client area,
  // whatever the control's direct parent is. A control scrolled out above therefore has a negative
  // top, which the scrolling tests rely on.
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetAncestor(control, GA_ROOT), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Among child windows the previous one in z-order is normally the one created just before, and it
// is the static text in that place that names an edit box for screen readers. A control created
// between a label and its box would break this.
HWND LabelBefore(HWND control) {
  return GetWindow(control, GW_HWNDPREV);
}

// The buffer starts zeroed and takes at most 63 characters and the terminator, so the result is a
// proper string, and an empty one when the call fails.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

WINDOW_TEST("public draw opens from the system menu and the list, one window at most") {
  Shown shown;
  TForm1& f = *shown.form;
  // Alt+Space offers it last, after a separator.
  const HMENU system = GetSystemMenu(f.Handle(), FALSE);
  // Positions count from 0, so the last item is items - 1 and the separator before it items - 2.
  // Another item appended to the system menu after this one would fail these checks.
  const int items = GetMenuItemCount(system);
  wchar_t text[64] = {};
  GetMenuStringW(system, static_cast<UINT>(items - 1), text, 64, MF_BYPOSITION);
  EXPECT_TEXT(text, L"公开抽奖(&P)…");
  EXPECT(GetMenuItemID(system, items - 1) == kPublicDrawCommand);
  EXPECT((GetMenuState(system, static_cast<UINT>(items - 2), MF_BYPOSITION) & MF_SEPARATOR) != 0);

  // The main window's fields that hold numbers fill the public draw's.
  Fill(f, L"7", L"x", L"３");
  PublicDrawWindow* w = OpenFromSystemMenu(f);
  EXPECT(w != nullptr);
  if (!w) return;
  EXPECT_TEXT(Text(w->Handle()), L"公开抽奖");
  // No owner is wanted: Windows keeps an owned window above its owner at all times, and the main
  // window then could never be brought in front of this one.
  EXPECT(IsWindowVisible(w->Handle()) && GetWindow(w->Handle(), GW_OWNER) == nullptr);
  // The main window was filled with "7", "x" and a full-width "３". The 7 is carried over, "x" is
  // no number and leaves its field empty, and the full-width digit arrives as a plain 3.
  EXPECT_TEXT(Text(w->FirstEdit), L"7");
  EXPECT(Text(w->LastEdit).empty());
  EXPECT_TEXT(Text(w->CountEdit), L"3");
  EXPECT_TEXT(FontOf(w->FirstEdit).lfFaceName, L"Tahoma");
  EXPECT(FontOf(w->FirstEdit).lfHeight == FontOf(f.Edit1).lfHeight);
  // Nothing to draw from, copy or save yet.
  for (HWND button : {w->CopyPostButton, w->DrawButton, w->ReplacementButton, w->CopyRecordButton,
                      w->CopyLinkButton, w->SaveRecordButton})
    EXPECT(!IsWindowEnabled(button));

  // Each text box is named by the label just before it.
  const struct {
    HWND control;
    const wchar_t* label;
  } named[] = {{w->FirstEdit, L"起始楼层："},    {w->LastEdit, L"终止楼层："},
               {w->CountEdit, L"抽奖数量："},    {w->ExcludeEdit, L"排除楼层："},
               {w->SourceEdit, L"随机值来源："}, {w->AnnouncementView, L"公告："},
               {w->ValueEdit, L"公开随机值："},  {w->WinnersList, L"抽奖结果："},
               {w->RecordView, L"抽奖记录："}};
  for (const auto& [control, label] : named) {
    EXPECT(ClassOf(LabelBefore(control)) == L"Static");
    EXPECT_TEXT(Text(LabelBefore(control)), label);
  }
  // Numbers may be negative: no digits-only edits.
  for (HWND field : {w->FirstEdit, w->LastEdit, w->CountEdit}) EXPECT(!HasStyle(field, ES_NUMBER));

  // The list's menu command raises the same window.
  SendMessageW(f.Memo1, WM_COMMAND, kPublicDrawCommand, 0);
  Pump(f);
  // The pointer is the same as before, so the second command found the open window and made no
  // other.
  EXPECT(f.PublicDraw() == w);
  EXPECT(GetForegroundWindow() == w->Handle());

  // From here on `w` points to a window that is gone and must not be used. The reopened window is
  // only checked for being there, since a new one could well lie at the old address.
  SendMessageW(w->Handle(), WM_CLOSE, 0, 0);
  Pump(f);
  EXPECT(f.PublicDraw() == nullptr);
  SendMessageW(f.Memo1, WM_COMMAND, kPublicDrawCommand, 0);
  Pump(f);
  EXPECT(f.PublicDraw() != nullptr);
  EXPECT(shown.recorder.boxes.empty());
}

WINDOW_TEST("public draw scaled for a denser screen as the main window is") {
  // Declared before the form because the form calls back into it: locals are destroyed in reverse
  // order, so the recorder outlives the form. The density is passed in as a seam, which makes the
  // test independent of the screen it runs on.
  Recorder recorder;
  TForm1 f(GetModuleHandleW(nullptr), {.calls = recorder.Calls(), .dpi = 144});
  f.OpenPublicDraw();
  Pump(f);
  EXPECT(f.PublicDraw() != nullptr);
  if (!f.PublicDraw()) return;
  const PublicDrawWindow& w = *f.PublicDraw();
  EXPECT(FontOf(w.FirstEdit).lfHeight == FontOf(f.Edit1).lfHeight);
  // As the main window: by the scaled font's text height over 13.
  const int height =
      windows_app::TextHeight(reinterpret_cast<HFONT>(SendMessageW(w.FirstEdit, WM_GETFONT, 0, 0)));
  // MulDiv rounds to the nearest whole pixel. With a text height of 20, for example, an edit of 21
  // becomes 32 (32.3) and a button of 25 becomes 38 (38.5 less a little). The window has to round
  // the same way for the exact comparisons below to hold.
  const auto scaled = [&](int pixels) { return MulDiv(pixels, height, 13); };
  // At a height of 13 scaled() would give back its argument and the checks below would pass for a
  // window that isn't scaled at all.
  EXPECT(height > 13);
  // Edits and buttons are as high as the main window's would be.
  const RECT field = InWindow(w.ValueEdit);
  const RECT button = InWindow(w.DrawButton);
  EXPECT(field.bottom - field.top == scaled(21) && field.right - field.left >= scaled(200));
  EXPECT(button.bottom - button.top == scaled(25));
  EXPECT(recorder.boxes.empty());
}

WINDOW_TEST("public draw: announce, draw, replacements, copy and save") {
  Opened opened;
  // The names refer to the members of `opened`, so they are valid as long as it lives. `w` is the
  // exception: once the window is closed, only `f.PublicDraw()` may be asked about it.
  auto& [shown, f, w] = opened;

  // What the core announces for these parameters.
  const auto announced = floordraw::Announce({.first = 1,
                                              .last = 30,
                                              .count = 3,
                                              .exclude = u"1，17-19、25",
                                              .source = u"比特币区块 900000 的哈希"});
  EXPECT(std::holds_alternative<Announcement>(announced));
  // std::get on the wrong alternative throws, so after a failed check the test stops here and
  // reports that one plain failure.
  if (!std::holds_alternative<Announcement>(announced)) return;
  const Announcement& announcement = std::get<Announcement>(announced);
  // The expected view is built from the core's functions, not from a literal: this test is about
  // the window showing what the core gives. The fingerprint line isn't part of AnnouncementText
  // and is added here with its own line end.
  const std::string announcementText = AnnouncementText(announcement) + "fingerprint: " +
                                       Fingerprint(announcement, platform::Sha256) + "\n";

  Enter(w, kExample);
  // Enter in any of step one's fields announces.
  SetFocus(w.SourceEdit);
  // The key goes to the focused control, hence the SetFocus just before. The button is not
  // pressed, so an announcement appearing shows that the key alone did it.
  PressKey(f, VK_RETURN);
  EXPECT_TEXT(Text(w.AnnouncementView), FromUtf8(CrLf(announcementText)));
  EXPECT(IsWindowEnabled(w.CopyPostButton) && IsWindowEnabled(w.DrawButton));
  // Fills the clipboard with something else first. Without it, text left there earlier could make
  // the next check pass though the button copied nothing.
  EXPECT(SetClipboardText(f.Handle(), L"before"));
  Press(f, w.CopyPostButton);
  EXPECT_TEXT(ClipboardText(), FromUtf8(CrLf(AnnouncementPost(announcement, platform::Sha256))));

  // Enter in the value draws.
  SetWindowTextW(w.ValueEdit, kExampleValue);
  SetFocus(w.ValueEdit);
  PressKey(f, VK_RETURN);
  EXPECT(Lines(w.WinnersList) ==
         (std::vector<std::wstring>{L"幸运楼层：4", L"幸运楼层：10", L"幸运楼层：13"}));
  // Each press adds one replacement below the winners and leaves the earlier rows as they were: 26
  // after the first press, 28 after the second.
  Press(f, w.ReplacementButton);
  Press(f, w.ReplacementButton);
  EXPECT(Lines(w.WinnersList) ==
         (std::vector<std::wstring>{L"幸运楼层：4", L"幸运楼层：10", L"幸运楼层：13",
                                    L"候补楼层：26", L"候补楼层：28"}));
  // Copied from the list as they are shown.
  SetFocus(w.WinnersList);
  PressKey(f, 'A', VK_CONTROL);
  PressKey(f, 'C', VK_CONTROL);
  EXPECT_TEXT(ClipboardText(),
              L"幸运楼层：4\r\n幸运楼层：10\r\n幸运楼层：13\r\n候补楼层：26\r\n候补楼层：28\r\n");

  // The record as the core writes it, and as the committed example has it.
  const auto plan = PlanPublicDraw(announcement, u"00000000000000000001a2b3c4d5e6f", 2);
  // The plan was asked for with 2 replacements because the button was pressed twice. The two
  // numbers must be changed together, or the record the core writes differs from the one in the
  // window.
  EXPECT(std::holds_alternative<PublicPlan>(plan));
  if (!std::holds_alternative<PublicPlan>(plan)) return;
  const auto floors = DrawPublic(std::get<PublicPlan>(plan), platform::Sha256, {});
  EXPECT(floors.has_value());
  if (!floors) return;
  const std::string record = RecordText(std::get<PublicPlan>(plan), *floors, platform::Sha256);
  // The record is compared in two steps, the core's text with the committed example and then the
  // window's with the core's. A failure of the first alone points to the core, a failure of the
  // second alone to the window.
  EXPECT(record == testing::kExclusionsRecord);
  EXPECT_TEXT(Text(w.RecordView), FromUtf8(CrLf(record)));
  Press(f, w.CopyRecordButton);
  EXPECT_TEXT(ClipboardText(), FromUtf8(CrLf(RecordPost(record))));
  // What `floordraw link` prints for tests/data/public_draw/window_example.txt,
  // less its line end.
  Press(f, w.CopyLinkButton);
  // RecordLink gives nothing when a record has no link. The word "none" then takes its place, so
  // that the check fails with a readable text and doesn't throw.
  EXPECT_TEXT(ClipboardText(), FromUtf8(RecordLink(record).value_or("none")));

  // Saved with CR LF, under the name offered.
  const TempFolder folder;
  // The recorder answers the window's save dialog with this path, so no real dialog opens. The
  // name the window offered is recorded apart from the path chosen, and is checked on its own.
  shown.recorder.savePath = folder / L"记录.txt";
  Press(f, w.SaveRecordButton);
  EXPECT(shown.recorder.offeredNames == std::vector<std::wstring>{L"抽奖记录.txt"});
  // Compared byte for byte, so besides the line ends this also rules out a byte order mark at the
  // start of the file.
  EXPECT(FileBytes(folder / L"记录.txt") == CrLf(record));
  // Saved: closing need not ask.
  SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
  Pump(f);
  EXPECT(f.PublicDraw() == nullptr);
  // Counted at the very end, so it covers every step above: none of them, the closing included,
  // may show a box.
  EXPECT(shown.recorder.boxes.empty());
}

WINDOW_TEST("public draw: a record over 8 KiB gets a box for its link, and is copied alone") {
  Opened opened;
  auto& [shown, f, w] = opened;
  // The size doesn't depend on which floors are drawn. Even the shortest 2000 numbers, 1 to 2000,
  // have 6893 digits, and 1999 separators of two characters add 3998: 10891 bytes, already more
  // than 8192.
  Enter(w, {L"1", L"99999", L"2000", L"", L"s"});
  Press(f, w.AnnounceButton);
  SetWindowTextW(w.ValueEdit, L"v");
  Press(f, w.DrawButton);
  EXPECT(LineCount(w.WinnersList) == 2000);
  EXPECT(SetClipboardText(f.Handle(), L"before"));
  Press(f, w.CopyLinkButton);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (shown.recorder.boxes.size() == 1) {
    const Box& box = shown.recorder.boxes[0];
    EXPECT_TEXT(
        box.text,
        L"记录超过 8 KiB，放不进链接：请把记录文件发给观众，让他们在核对网页中打开文件核对。");
    EXPECT_TEXT(box.caption, L"错误");
    EXPECT(box.style == (MB_OK | MB_ICONWARNING) && box.owner == w.Handle());
  }
  // The refused link leaves the clipboard as it was; the user's own text in it isn't lost.
  EXPECT_TEXT(ClipboardText(), L"before");
  Press(f, w.CopyRecordButton);
  // The copied text starts with the record's first line and holds no mention of a link, since
  // there is none to add at this size.
  EXPECT(ClipboardText().starts_with(L"floordraw-draw-v1\r\n"));
  EXPECT(ClipboardText().ends_with(L"\r\n") &&
         ClipboardText().find(L"核对链接") == std::wstring::npos);
}

// The core holds the table of refusals; here one at each step shows its box
// and its field.
WINDOW_TEST("public draw refusals name the problem and focus its field") {
  // `field` is a pointer to a member, so the table can name a control before any window exists;
  // each round applies it to its own window. An empty `value` differs from none: with L""
  // DrawButton is pressed and the missing value refused, with nullptr the case ends at the
  // announcement.
  const struct {
    Parameters parameters;
    const wchar_t* value;  // none: refused at the announcement
    const wchar_t* message;
    HWND PublicDrawWindow::*field;
  } cases[] = {
      {{L"1", L"30", L"3", L"2，x", L"s"},
       nullptr,
       L"排除楼层中的“x”无法识别！",
       &PublicDrawWindow::ExcludeEdit},
      {{L"-1", L"1", L"3", L"", L"s"}, L"", L"必须输入公开随机值！", &PublicDrawWindow::ValueEdit},
  };
  for (const auto& c : cases) {
    // The count is taken before the case and compared after it, so the case is named on the output
    // only when one of its own checks failed. The other loops over cases do the same.
    const int failures = FailureCount();
    Opened opened;
    auto& [shown, f, w] = opened;
    Enter(w, c.parameters);
    Press(f, w.AnnounceButton);
    if (c.value) {
      SetWindowTextW(w.ValueEdit, c.value);
      Press(f, w.DrawButton);
    }
    EXPECT(shown.recorder.boxes.size() == 1);
    if (shown.recorder.boxes.size() == 1) {
      const Box& box = shown.recorder.boxes[0];
      EXPECT_TEXT(box.text, c.message);
      EXPECT_TEXT(box.caption, L"错误");
      EXPECT(box.style == (MB_OK | MB_ICONWARNING));
      EXPECT(box.owner == w.Handle());
    }
    // The refusal must put the focus in the field that has to be corrected, even though a button
    // was the last thing pressed.
    EXPECT(GetFocus() == w.*c.field);
    // Nothing typed is lost.
    EXPECT_TEXT(Text(w.LastEdit), c.parameters.last);
    EXPECT_TEXT(Text(w.ExcludeEdit), c.parameters.exclude);
    EXPECT(LineCount(w.WinnersList) == 0 && Text(w.RecordView).empty());
    if (FailureCount() != failures)
      std::printf("    in the case of \"%s\"\n", Narrow(c.message).c_str());
  }
}

WINDOW_TEST("public draw: a pasted value holding a zero-width space is refused in its field") {
  Opened opened;
  auto& [shown, f, w] = opened;
  Enter(w, {L"1", L"30", L"3", L"", L"s"});
  Press(f, w.AnnounceButton);
  // Goes through the clipboard and Ctrl+V, as a user's paste does, because the character can't be
  // seen in the field. The check before drawing makes sure the edit control kept it; had it been
  // dropped there, the refusal would be about something else.
  EXPECT(SetClipboardText(f.Handle(), L"12\u200B34"));
  SetFocus(w.ValueEdit);
  PressKey(f, 'V', VK_CONTROL);
  EXPECT_TEXT(Text(w.ValueEdit), L"12\u200B34");
  Press(f, w.DrawButton);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (shown.recorder.boxes.size() == 1) {
    const Box& box = shown.recorder.boxes[0];
    EXPECT_TEXT(box.text,
                L"公开随机值中有字符 U+200B：值只能是用空格隔开的 ASCII 字母、数字和符号！");
    EXPECT_TEXT(box.caption, L"错误");
    EXPECT(box.style == (MB_OK | MB_ICONWARNING));
    EXPECT(box.owner == w.Handle());
  }
  EXPECT(GetFocus() == w.ValueEdit);
  EXPECT(LineCount(w.WinnersList) == 0 && Text(w.RecordView).empty());
}

WINDOW_TEST("public draw: drand without one round is announced, then a box says so") {
  Opened opened;
  auto& [shown, f, w] = opened;
  // The round is written with thousands separators, so no single round number can be read from it.
  // Unlike a refusal this is a notice: the announcement is made and DrawButton enabled, and the
  // box is captioned 提示 and not 错误.
  Enter(w, {L"1", L"30", L"3", L"", L"drand quicknet 第 34,989,412 轮"});
  Press(f, w.AnnounceButton);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (shown.recorder.boxes.size() == 1) {
    const Box& box = shown.recorder.boxes[0];
    EXPECT_TEXT(box.text,
                L"来源提到了 drand，但读不出唯一的 quicknet 轮次（应写作“drand quicknet 第 N "
                L"轮”，N 不带分隔符）：核对网页不会替观众查这一轮。");
    EXPECT_TEXT(box.caption, L"提示");
    EXPECT(box.style == (MB_OK | MB_ICONWARNING));
    EXPECT(box.owner == w.Handle());
  }
  // The line ends on both sides are part of the search, so the source must stand on a line of its
  // own, unchanged, and not merely occur somewhere.
  EXPECT(Text(w.AnnouncementView).find(L"\r\nsource: drand quicknet 第 34,989,412 轮\r\n") !=
         std::wstring::npos);
  EXPECT(IsWindowEnabled(w.DrawButton));
}

WINDOW_TEST("replacements run out; edits drop what no longer holds") {
  Opened opened;
  auto& [shown, f, w] = opened;
  // Three floors, two winners: one replacement, then no more.
  Enter(w, {L"-1", L"1", L"2", L"", L"s"});
  Press(f, w.AnnounceButton);
  SetWindowTextW(w.ValueEdit, L"v");
  Press(f, w.DrawButton);
  EXPECT(LineCount(w.WinnersList) == 2);
  Press(f, w.ReplacementButton);
  EXPECT(LineCount(w.WinnersList) == 3 && Line(w.WinnersList, 2).starts_with(L"候补楼层："));
  // Floors -1, 0 and 1 make three. Two winners and one replacement use them all up, and a second
  // replacement would need four, so it is refused and the list stays at three rows.
  Press(f, w.ReplacementButton);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty())
    EXPECT_TEXT(shown.recorder.boxes[0].text,
                L"抽奖数量与候补数量之和多于可抽的楼层数（3 个），不能抽奖！");
  // No field is at fault here, so the focus stays on the button that was pressed.
  EXPECT(GetFocus() == w.ReplacementButton);
  EXPECT(LineCount(w.WinnersList) == 3);

  // A new value drops the draw and keeps the announcement.
  const std::wstring announcement = Text(w.AnnouncementView);
  // The announcement doesn't depend on the value, so it stays and a new draw can follow at once.
  // The record does, and with it go the buttons that copy, link, save or extend it.
  SetWindowTextW(w.ValueEdit, L"w");
  EXPECT(LineCount(w.WinnersList) == 0 && Text(w.RecordView).empty());
  EXPECT(Text(w.AnnouncementView) == announcement && IsWindowEnabled(w.DrawButton));
  for (HWND button :
       {w.ReplacementButton, w.CopyRecordButton, w.CopyLinkButton, w.SaveRecordButton})
    EXPECT(!IsWindowEnabled(button));
  Press(f, w.DrawButton);
  EXPECT(LineCount(w.WinnersList) == 2);
  // A parameter drops both.
  SetWindowTextW(w.SourceEdit, L"t");
  EXPECT(LineCount(w.WinnersList) == 0 && Text(w.RecordView).empty() &&
         Text(w.AnnouncementView).empty());
  EXPECT(!IsWindowEnabled(w.DrawButton) && !IsWindowEnabled(w.CopyPostButton));
  // Nothing unsaved is left, so closing does not ask.
  SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
  Pump(f);
  EXPECT(f.PublicDraw() == nullptr);
  // The one box is that for the replacements which ran out; closing added none.
  EXPECT(shown.recorder.boxes.size() == 1);
}

WINDOW_TEST("public draw keyboard: Tab follows the steps, Esc closes") {
  Opened opened;
  auto& [shown, f, w] = opened;
  // Drawn first because Tab passes over disabled controls: without an announcement and a record,
  // seven of the buttons and stops listed below could not all be reached.
  DrawExample(f, w);
  // FirstEdit stands at both ends, so the walk also checks that Tab wraps from the last control to
  // the first, and Shift+Tab from the first to the last.
  const HWND order[] = {w.FirstEdit,         w.LastEdit,     w.CountEdit,        w.ExcludeEdit,
                        w.SourceEdit,        w.RoundButton,  w.AnnounceButton,   w.AnnouncementView,
                        w.CopyPostButton,    w.ValueEdit,    w.DrawButton,       w.WinnersList,
                        w.ReplacementButton, w.RecordView,   w.CopyRecordButton, w.CopyLinkButton,
                        w.SaveRecordButton,  w.VerifyButton, w.OpenPageButton,   w.FirstEdit};
  SetFocus(w.FirstEdit);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    PressKey(f, VK_TAB);
    if (GetFocus() != order[i]) std::printf("    Tab to control %zu\n", i);
    EXPECT(GetFocus() == order[i]);
  }
  // The condition compares before it decrements, so `i` runs from 18 down to 0 for the 20 entries.
  // The focus starts at entry 19, which is FirstEdit again, and the first Shift+Tab must reach
  // entry 18, OpenPageButton.
  for (std::size_t i = std::size(order) - 1; i-- > 0;) {
    PressKey(f, VK_TAB, VK_SHIFT);
    if (GetFocus() != order[i]) std::printf("    Shift+Tab to control %zu\n", i);
    EXPECT(GetFocus() == order[i]);
  }

  // An unsaved record: Esc asks, No keeps the window, Yes closes it.
  shown.recorder.answers = {IDNO, IDYES};
  SetFocus(w.ValueEdit);
  PressKey(f, VK_ESCAPE);
  EXPECT(f.PublicDraw() == &w && IsWindowVisible(w.Handle()));
  EXPECT(LineCount(w.WinnersList) == 3);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (shown.recorder.boxes.size() == 1) {
    const Box& box = shown.recorder.boxes[0];
    EXPECT_TEXT(box.text, L"记录尚未保存，确定关闭吗？");
    EXPECT_TEXT(box.caption, L"确认");
    EXPECT(box.style == (MB_YESNO | MB_ICONQUESTION));
    EXPECT(box.owner == w.Handle());
  }
  SetFocus(w.WinnersList);
  PressKey(f, VK_ESCAPE);
  EXPECT(shown.recorder.boxes.size() == 2);
  EXPECT(f.PublicDraw() == nullptr);
}

// Room left in the control for its text on one line, in its font: negative
// when the text is cut.
int RoomForText(HWND control) {
  // DT_CALCRECT draws nothing and only widens `needed` to the text. A fresh device context has the
  // system font, so the control's own has to be selected first, and the old one put back before
  // the release. DT_NOPREFIX counts an "&" as a character. A client width of 200 and a text of 212
  // give -12 and the note that 12 pixels more are needed.
  const std::wstring text = Text(control);
  HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT needed{};
  DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT client;
  GetClientRect(control, &client);
  const int room = client.right - needed.right;
  if (room < 0) std::printf("    \"%s\" needs %d pixels more\n", Narrow(text).c_str(), -room);
  return room;
}

// What the round dialog over `w` showed: `answer` runs in it once the
// closing time is picked, and must answer it.
struct SeenRound {
  // Each member keeps its starting value when the dialog never appeared, so check `opened` first:
  // an empty line or caption says nothing by itself.
  bool opened = false;
  bool ownerDisabled = false;
  std::wstring caption, line;
  bool lineFits = false;
};

SeenRound PickRound(TForm1& f, PublicDrawWindow& w, const SYSTEMTIME& closing,
                    const std::function<void(HWND dialog)>& answer) {
  SeenRound seen;
  int tries = 0;
  // The click doesn't return while the dialog is up, so everything that looks at the dialog or
  // answers it has to happen in the second function, which runs meanwhile.
  WhileRunning([&] { SendMessageW(w.RoundButton, BM_CLICK, 0, 0); },
               [&] {
                 const HWND dialog = FindWindowW(windows_app::kRoundClass, nullptr);
                 // No dialog yet: try again, but give up after 3000 turns. The caller then sees
                 // `opened` still false instead of a test that hangs.
                 if (!dialog) return ++tries > 3000;
                 seen.opened = true;
                 seen.ownerDisabled = !IsWindowEnabled(w.Handle());
                 seen.caption = Text(dialog);
                 // As the picker does when its user changes it.
                 const HWND picker = GetDlgItem(dialog, windows_app::kRoundTimeId);
                 SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID,
                              reinterpret_cast<LPARAM>(&closing));
                 // A date picker doesn't notify its parent when its time is set by message, so the
                 // notification is made up here with the same time. Without it the dialog would go
                 // on showing the round of the time it opened with.
                 NMDATETIMECHANGE change{};
                 change.nmhdr = {picker, static_cast<UINT_PTR>(windows_app::kRoundTimeId),
                                 static_cast<UINT>(DTN_DATETIMECHANGE)};
                 change.dwFlags = GDT_VALID;
                 change.st = closing;
                 SendMessageW(dialog, WM_NOTIFY, windows_app::kRoundTimeId,
                              reinterpret_cast<LPARAM>(&change));
                 seen.line = Text(GetDlgItem(dialog, windows_app::kRoundLineId));
                 seen.lineFits = RoomForText(GetDlgItem(dialog, windows_app::kRoundLineId)) >= 0;
                 // The answer should post its click or key, not send it: the dialog is then closed
                 // by its own message loop after this function has returned.
                 answer(dialog);
                 return true;
               });
  Pump(f);
  return seen;
}

WINDOW_TEST("round picker: the first drand round after the closing time goes in the source") {
  Opened opened;
  auto& [shown, f, w] = opened;
  Enter(w, kExample);
  Press(f, w.AnnounceButton);
  EXPECT(IsWindowEnabled(w.DrawButton));
  // 2026-12-20 12:00 UTC, 20:00 in Beijing, in whatever zone this computer has.
  const SYSTEMTIME utc{2026, 12, 0, 20, 12, 0, 0, 0};
  SYSTEMTIME closing;
  // With no zone given, Windows uses the computer's own, so `closing` is a different wall-clock
  // time on different computers but the same instant, and the expected round holds on all of them.
  // The third number of the SYSTEMTIME, the day of the week, isn't used for this.
  EXPECT(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &closing));
  // Tests the edge of "after": quicknet's rounds are three seconds apart, so round 34988212 falls
  // exactly on the closing time, 20:00:00. That one is not after it, and the next, 34988213 at
  // 20:00:03, is expected.
  const std::wstring line = L"截止后的第一轮：第 34988213 轮，北京时间 2026-12-20 20:00:03 产生";

  // Cancelled: nothing changes.
  SeenRound seen = PickRound(f, w, closing, [](HWND dialog) {
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT(seen.opened && seen.ownerDisabled);
  EXPECT_TEXT(seen.caption, L"按截止时间选 drand 轮次");
  EXPECT_TEXT(seen.line, line);
  EXPECT(seen.lineFits);
  // The button's caption with room for its edges.
  EXPECT_TEXT(Text(w.RoundButton), L"按截止时间选轮次…");
  EXPECT(RoomForText(w.RoundButton) >= 8);
  // The dialog must be destroyed, not just hidden, and the window behind it enabled again;
  // otherwise the user would be left with a window that takes no input.
  EXPECT(FindWindowW(windows_app::kRoundClass, nullptr) == nullptr);
  EXPECT_TEXT(Text(w.SourceEdit), kExample.source);
  EXPECT(IsWindowEnabled(w.Handle()) && IsWindowEnabled(w.DrawButton));

  // Enter in the picker accepts: the source is as if typed, so the
  // announcement of the old one goes.
  seen = PickRound(f, w, closing, [](HWND dialog) {
    const HWND picker = GetDlgItem(dialog, windows_app::kRoundTimeId);
    // PostKey puts the key in the queue, so the dialog's message loop treats Enter as it would a
    // user's. A key sent straight to the picker would pass that loop by.
    SetFocus(picker);
    PostKey(picker, VK_RETURN);
  });
  EXPECT(seen.opened);
  EXPECT_TEXT(seen.line, line);
  EXPECT(FindWindowW(windows_app::kRoundClass, nullptr) == nullptr);
  const std::wstring source = L"drand quicknet 第 34988213 轮的 randomness";
  EXPECT_TEXT(Text(w.SourceEdit), source);
  EXPECT(GetFocus() == w.SourceEdit);
  // The text in the field is now another source than the one announced, so the old announcement is
  // dropped as after typing, and drawing waits for a new one. Announcing again then has to show
  // the new source on its own line.
  EXPECT(!IsWindowEnabled(w.DrawButton));
  EXPECT(Text(w.AnnouncementView).empty());
  Press(f, w.AnnounceButton);
  EXPECT(Text(w.AnnouncementView).find(L"\r\nsource: " + source + L"\r\n") != std::wstring::npos);
  EXPECT(shown.recorder.boxes.empty());
}

// As its own close box does, the public draw's window asks before a record
// never saved goes, and the main window goes only with it.
WINDOW_TEST("closing the main window closes the public draw, asking first") {
  // `answer` is what the question gets if it comes. In the last case nothing was drawn, so no box
  // may show and the IDYES there is never used.
  const struct {
    const char* name;
    bool drawn;
    int answer;
    bool closed;
  } cases[] = {
      {"unsaved record, no", true, IDNO, false},
      {"unsaved record, yes", true, IDYES, true},
      {"nothing to lose", false, IDYES, true},
  };
  for (const auto& c : cases) {
    const int failures = FailureCount();
    Opened opened;
    auto& [shown, f, w] = opened;
    if (c.drawn) DrawExample(f, w);
    // Kept because the `w` reference is no longer valid once the window is closed, while a handle
    // can still be passed to IsWindow and compared with the box's owner.
    const HWND window = w.Handle();
    shown.recorder.answers = {c.answer};
    SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
    Pump(f);
    EXPECT(shown.recorder.boxes.size() == (c.drawn ? 1u : 0u));
    if (c.drawn && shown.recorder.boxes.size() == 1) {
      const Box& box = shown.recorder.boxes[0];
      EXPECT_TEXT(box.text, L"记录尚未保存，确定关闭吗？");
      EXPECT(box.style == (MB_YESNO | MB_ICONQUESTION));
      EXPECT(box.owner == window);
    }
    EXPECT(IsWindow(window) == !c.closed);
    EXPECT((f.Handle() == nullptr) == c.closed);
    // Only the case that stays open may look at `w`; in the others the window it refers to is
    // gone.
    if (!c.closed) EXPECT(f.PublicDraw() == &w && LineCount(w.WinnersList) == 3);
    if (FailureCount() != failures) std::printf("    in the case \"%s\"\n", c.name);
  }
}

// Windows ending the session asks the same question; the window stays until
// the session really ends.
WINDOW_TEST("ending the session asks before an unsaved record goes") {
  Opened opened;
  auto& [shown, f, w] = opened;
  DrawExample(f, w);
  shown.recorder.answers = {IDNO, IDYES};
  // Windows asks each top-level window with this message, and FALSE refuses the end of the
  // session. The second time TRUE agrees, but as no WM_ENDSESSION follows, the window and its
  // record have to be there still.
  EXPECT(SendMessageW(w.Handle(), WM_QUERYENDSESSION, 0, 0) == FALSE);
  EXPECT(SendMessageW(w.Handle(), WM_QUERYENDSESSION, 0, 0) == TRUE);
  EXPECT(shown.recorder.boxes.size() == 2);
  for (const Box& box : shown.recorder.boxes) EXPECT_TEXT(box.text, L"记录尚未保存，确定关闭吗？");
  EXPECT(f.PublicDraw() == &w && IsWindow(w.Handle()));
}

// Passed through the enumeration's LPARAM: `owner` goes in, `found` comes out and stays null when
// no window matched.
struct ProgressSearch {
  HWND owner;
  HWND found = nullptr;
};

// Called for each top-level window of the thread. TRUE goes on to the next, FALSE ends the search.
// The owner is compared as well as the class, so that only the progress window of this very draw
// counts, and a hidden one is passed over because the user couldn't see it yet.
BOOL CALLBACK FindProgress(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<ProgressSearch*>(data);
  if (GetWindow(window, GW_OWNER) != search->owner || !IsWindowVisible(window) ||
      ClassOf(window) != windows_app::kProgressClass)
    return TRUE;
  search->found = window;
  return FALSE;
}

WINDOW_TEST("closing either window during a public draw cancels it, then both close") {
  for (const bool closeMain : {false, true}) {
    // With no delay the progress window is shown as soon as the draw starts, so the test doesn't
    // have to wait for it.
    Opened opened({.progressDelay = std::chrono::milliseconds(0)});
    auto& [shown, f, w] = opened;
    // The whole 32-bit range, 4294967296 floors, with twenty million winners: a draw long enough
    // to be still running when the close message arrives.
    Enter(w, {L"-2147483648", L"2147483647", L"20000000", L"", L"s"});
    Press(f, w.AnnounceButton);
    SetWindowTextW(w.ValueEdit, L"v");
    const HWND window = w.Handle();
    bool closed = false;
    WhileRunning([&] { SendMessageW(w.DrawButton, BM_CLICK, 0, 0); },
                 [&] {
                   ProgressSearch search{window};
                   EnumThreadWindows(GetCurrentThreadId(), FindProgress,
                                     reinterpret_cast<LPARAM>(&search));
                   if (!search.found) return false;
                   // Despite its name this records that the progress window was found and that the
                   // draw's window was disabled meanwhile. WM_CLOSE can still be posted to a
                   // disabled window; a user's click on its close box would not get through.
                   closed = !IsWindowEnabled(window);
                   PostMessageW(closeMain ? f.Handle() : window, WM_CLOSE, 0, 0);
                   return true;
                 });
    Pump(f);
    EXPECT(closed);
    EXPECT(f.PublicDraw() == nullptr && !IsWindow(window));
    // The main window goes only when it was the one told to close. The draw's window goes both
    // times, and without a question, since a cancelled draw leaves no record to save.
    EXPECT((f.Handle() == nullptr) == closeMain);
    EXPECT(shown.recorder.boxes.empty());
  }
}

WINDOW_TEST("the verification page beside the exe opens; missing, a box says where it looked") {
  const TempFolder folder;
  // One path serves all three cases, so each must leave it free for the next: the file is deleted
  // at the end of its case and the folder at the end of its own. In the case with nothing there,
  // the removal has nothing to do.
  const std::wstring page = folder / L"floordraw-verify.html";
  enum class Place { File, None, Folder };
  for (const Place place : {Place::File, Place::None, Place::Folder}) {
    if (place == Place::File) WriteBytes(page, "<!DOCTYPE html>");
    // A folder of that name is not the page.
    if (place == Place::Folder) CreateDirectoryW(page.c_str(), nullptr);
    Opened opened;
    auto& [shown, f, w] = opened;
    // Set after the window is open and before the button is pressed, so the page is looked for at
    // the press and not remembered from the opening.
    shown.recorder.programPath = folder / L"floordraw.exe";
    EXPECT_TEXT(Text(w.OpenPageButton), L"在浏览器中核对…");
    EXPECT(IsWindowEnabled(w.OpenPageButton));
    Press(f, w.OpenPageButton);
    if (place == Place::File) {
      EXPECT(shown.recorder.boxes.empty());
      EXPECT(shown.recorder.shellCalls.size() == 1);
      if (shown.recorder.shellCalls.size() == 1) {
        const ShellCall& call = shown.recorder.shellCalls[0];
        EXPECT(call.owner == w.Handle());
        EXPECT(call.verb == L"open");
        EXPECT_TEXT(call.file.value_or(L""), page);
        // Neither parameters nor a directory may be given: the page alone is handed to the shell,
        // which opens it in the program set for such files.
        EXPECT(!call.parameters && !call.directory);
        EXPECT(call.show == SW_SHOWNORMAL);
      }
      DeleteFileW(page.c_str());
    } else {
      EXPECT(shown.recorder.shellCalls.empty());
      EXPECT(shown.recorder.boxes.size() == 1);
      if (shown.recorder.boxes.size() == 1) {
        const Box& box = shown.recorder.boxes[0];
        const std::wstring head = L"找不到核对网页 floordraw-verify.html：";
        // Only the start of the text is fixed. When it doesn't match, EXPECT_TEXT is called with a
        // text that can't be equal, so the failure prints what the box really said.
        if (!box.text.starts_with(head)) EXPECT_TEXT(box.text, head + L"…");
        // The place looked in, and the page on the web.
        EXPECT(box.text.find(page) != std::wstring::npos);
        // The empty wide literal makes the compiler join the macro's narrow literal to it as wide
        // text.
        EXPECT(box.text.find(L"" FLOORDRAW_VERIFY_ADDRESS) != std::wstring::npos);
        EXPECT_TEXT(box.caption, L"错误");
        EXPECT(box.style == (MB_OK | MB_ICONERROR));
        EXPECT(box.owner == w.Handle());
      }
      RemoveDirectoryW(page.c_str());
    }
  }
}

WINDOW_TEST("saving fails: an error box names the file, nothing is marked saved") {
  const TempFolder folder;
  WriteBytes(folder / L"file", "a file, not a folder");
  // Two ways for a path to be impossible: its folder doesn't exist, or the part taken for a folder
  // is a file.
  const std::wstring paths[] = {folder / L"missing\\抽奖记录.txt", folder / L"file\\抽奖记录.txt"};
  for (const std::wstring& path : paths) {
    Opened opened;
    auto& [shown, f, w] = opened;
    DrawExample(f, w);
    shown.recorder.savePath = path;
    Press(f, w.SaveRecordButton);
    EXPECT(shown.recorder.boxes.size() == 1);
    if (!shown.recorder.boxes.empty()) {
      const Box& box = shown.recorder.boxes[0];
      const std::wstring head = L"无法保存“" + path + L"”：";
      if (!box.text.starts_with(head)) EXPECT_TEXT(box.text, head + L"…");
      // After the name a reason must follow. Windows's own error texts end in a line break, which
      // would leave an empty line in the box, so the last character is checked too.
      EXPECT(box.text.size() > head.size());
      EXPECT(box.text.back() != L'\n' && box.text.back() != L'\r');
      EXPECT_TEXT(box.caption, L"错误");
      EXPECT(box.style == (MB_OK | MB_ICONERROR));
      EXPECT(box.owner == w.Handle());
    }
    // The failed save takes nothing away: the winners are still listed and the user can save again
    // elsewhere.
    EXPECT(LineCount(w.WinnersList) == 3);
    // Still unsaved: closing asks.
    shown.recorder.answers = {IDOK, IDNO};
    SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
    Pump(f);
    EXPECT(shown.recorder.boxes.size() == 2 && f.PublicDraw() == &w);
  }
  // The file standing where a folder was expected keeps its content.
  EXPECT_TEXT(FromUtf8(FileBytes(folder / L"file")), L"a file, not a folder");
}

// One turn of the user's in the verification dialog: run once the messages
// the turn before posted have been handled, and again while it returns false.
using Step = std::function<bool(HWND dialog)>;

HWND Item(HWND dialog, int id) {
  return GetDlgItem(dialog, id);
}

// Drives the verification dialog over `w` from inside its own message loop,
// a step at a time with the keys held as before each, then clicks 关闭. False
// when the dialog went before every step was done, or a step never was.
bool InVerifyDialog(TForm1& f, PublicDrawWindow& w, const std::vector<Step>& steps) {
  // The keyboard state is saved once and set again before every turn. A Ctrl or Shift that a step
  // holds down thus lasts while the dialog handles the key posted with it, and is released before
  // the next step looks or types.
  BYTE keys[256];
  GetKeyboardState(keys);
  HWND dialog = nullptr;
  std::size_t done = 0;
  int tries = 0;
  WhileRunning([&] { SendMessageW(w.VerifyButton, BM_CLICK, 0, 0); },
               [&] {
                 if (!dialog) dialog = FindWindowW(windows_app::kVerifyClass, nullptr);
                 if (!dialog) return false;
                 SetKeyboardState(keys);
                 if (done < steps.size()) {
                   // At most one step is finished per turn. Returning false afterwards lets the
                   // dialog handle what the step posted, so the next step sees its effect; run
                   // back to back, a look would come before the click it should follow. Each
                   // finished step starts the count of tries anew.
                   if (steps[done](dialog)) {
                     ++done;
                     tries = 0;
                   }
                   // A guard against a step that never gets done: the test fails, not hangs.
                   if (++tries < 12000) return false;
                 }
                 PostMessageW(Item(dialog, IDCANCEL), BM_CLICK, 0, 0);
                 return true;
               });
  SetKeyboardState(keys);
  Pump(f);
  // Also true when the last step itself closed the dialog, as Esc does, since by then every step
  // has been counted.
  return done == steps.size();
}

// Waits for a verification's report.
Step AwaitReport(std::wstring& report) {
  // Holds a reference, so the string must outlive the steps. An empty report means the
  // verification hasn't finished, and the step is run again. A report left from earlier would
  // satisfy it at once; Verify wipes the box for that reason.
  return [&report](HWND dialog) {
    report = Text(Item(dialog, windows_app::kVerifyReportId));
    return !report.empty();
  };
}

// Clicks 验证, the report before it wiped, and waits for its report.
Step Verify(std::wstring& report) {
  // The step remembers that it has clicked: its first turn wipes the report, clicks and returns
  // false, and later turns only wait. It is good for one run, so make a new one for every
  // verification.
  return [await = AwaitReport(report), clicked = false](HWND dialog) mutable {
    if (clicked) return await(dialog);
    clicked = true;
    SetWindowTextW(Item(dialog, windows_app::kVerifyReportId), L"");
    PostMessageW(Item(dialog, windows_app::kVerifyRunId), BM_CLICK, 0, 0);
    return false;
  };
}

// A key to the focused control, through the dialog's loop, with VK_SHIFT or
// VK_CONTROL held.
Step Key(WORD key, BYTE held = 0) {
  // The modifiers are put in the thread's keyboard state, where GetKeyState looks for them when
  // the key is handled; posting the key alone would bring a plain V, not Ctrl+V. The key goes to
  // whatever has the focus when the step runs, so set the focus in a step before.
  return [key, held](HWND) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = held == VK_SHIFT ? 0x80 : 0;
    keys[VK_CONTROL] = held == VK_CONTROL ? 0x80 : 0;
    SetKeyboardState(keys);
    PostKey(GetFocus(), key);
    return true;
  };
}

Step ClickOn(int id) {
  // Posted, so the step returns before the button acts. The next step runs after the click has
  // been handled.
  return [id](HWND dialog) {
    PostMessageW(Item(dialog, id), BM_CLICK, 0, 0);
    return true;
  };
}

// The record box as its user sees it.
struct SeenBox {
  std::wstring text;
  std::wstring status;
  bool readOnly = false;
  LRESULT length = 0;
};

// All four are read in the same turn, so they describe one state of the dialog. The length is
// asked for separately to tell a short preview from the whole record laid out in the box.
SeenBox Look(HWND dialog) {
  const HWND box = Item(dialog, windows_app::kVerifyRecordId);
  return {Text(box), Text(Item(dialog, windows_app::kVerifyStatusId)), HasStyle(box, ES_READONLY),
          SendMessageW(box, WM_GETTEXTLENGTH, 0, 0)};
}

struct SeenVerification {
  HWND dialog = nullptr;
  bool ownerDisabled = false;
  std::wstring report;
};

// The verification dialog over `w`, as its user goes through it: `fill`
// puts a record in, then 验证 is clicked when `verify`, then 关闭.
SeenVerification Verification(TForm1& f, PublicDrawWindow& w, const std::function<void(HWND)>& fill,
                              bool verify) {
  // The steps refer to `seen`, `fill` and `w`, which is fine because InVerifyDialog returns only
  // when the dialog is gone. For the same reason `seen.dialog` is a dead handle afterwards:
  // compare it with a box's owner or ask IsWindow, nothing more.
  SeenVerification seen;
  std::vector<Step> steps{[&](HWND dialog) {
    seen.dialog = dialog;
    seen.ownerDisabled = !IsWindowEnabled(w.Handle());
    fill(dialog);
    return true;
  }};
  if (verify) steps.push_back(Verify(seen.report));
  EXPECT(InVerifyDialog(f, w, steps));
  return seen;
}

// A record the draw gives for this source, as the window would make it.
std::string GenuineRecord(std::u16string_view source, std::int32_t last, std::int32_t count) {
  // Floors start at 1, nothing is excluded, the value is "v" and there are no replacements, so
  // only the source and the two numbers tell one record from another. Parameters the core refuses
  // make std::get throw, and a draw that gives nothing yields an empty record.
  auto announced =
      Announce({.first = 1, .last = last, .count = count, .exclude = u"", .source = source});
  const auto plan =
      std::get<PublicPlan>(PlanPublicDraw(std::get<Announcement>(std::move(announced)), u"v", 0));
  const auto drawn = DrawPublic(plan, platform::Sha256, {});
  return drawn ? RecordText(plan, *drawn, platform::Sha256) : std::string();
}

// The announcement writes one space; a rich-text forum passes it on as a
// no-break space, which the record's blanks take in.
std::string NoBreakRecord(std::int32_t last, std::int32_t count) {
  std::string record = GenuineRecord(u"比特币区块 900000 的哈希", last, count);
  // Replaces the first "区块 " only. The length has to be that of the UTF-8 bytes, 7 here: three for
  // each character and one for the space. The no-break space takes two bytes, so the record grows
  // by one.
  return record.replace(record.find("区块 "), std::string_view("区块 ").size(), "区块\u00A0");
}
const std::wstring kVerified = L"记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。";

WINDOW_TEST("verification of pasted and opened records") {
  Opened opened;
  auto& [shown, f, w] = opened;
  const std::wstring valid = L"记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。";
  std::string tampered(testing::kExclusionsRecord);
  // Both texts are 9 characters long, so the record keeps its form and only the third winner, 13,
  // becomes 14. It can still be read but no longer agrees with the floors computed again.
  tampered.replace(tampered.find("4, 10, 13"), 9, "4, 10, 14");

  const auto paste = [](std::string_view record) {
    return [text = CrLf(FromUtf8(record))](HWND dialog) {
      SetWindowTextW(GetDlgItem(dialog, windows_app::kVerifyRecordId), text.c_str());
    };
  };
  const SeenVerification seen = Verification(f, w, paste(testing::kExclusionsRecord), true);
  EXPECT_TEXT(seen.report, valid);
  EXPECT(seen.ownerDisabled);
  EXPECT(IsWindowEnabled(w.Handle()) && !IsWindow(seen.dialog));
  const std::wstring report = Verification(f, w, paste(tampered), true).report;
  EXPECT(report.starts_with(L"记录未通过验证：") && report.find(L"\r\n") != std::wstring::npos);
  // The first LF must directly follow the first CR, so no bare LF comes before it; an edit box
  // would not break the line there.
  EXPECT(report.find(L'\n') == report.find(L"\r\n") + 1);

  // From files: a record saved with CR LF, a file not UTF-8, one missing.
  const TempFolder folder;
  const auto open = [](HWND dialog) {
    PostMessageW(GetDlgItem(dialog, windows_app::kVerifyOpenId), BM_CLICK, 0, 0);
  };
  WriteBytes(folder / L"record.txt", CrLf(testing::kFullRangeRecord));
  shown.recorder.openPath = folder / L"record.txt";
  EXPECT_TEXT(Verification(f, w, open, true).report, valid);
  WriteBytes(folder / L"latin1.txt", "first: \xB9\n");
  // The byte B9 can only continue a character in UTF-8 and nothing here begins one, so the file
  // isn't valid UTF-8.
  shown.recorder.openPath = folder / L"latin1.txt";
  const HWND notText = Verification(f, w, open, false).dialog;
  shown.recorder.openPath = folder / L"missing.txt";
  const HWND missing = Verification(f, w, open, false).dialog;
  EXPECT(shown.recorder.boxes.size() == 2);
  if (shown.recorder.boxes.size() == 2) {
    EXPECT_TEXT(shown.recorder.boxes[0].text, L"这个文件不是 UTF-8 文本，不像抽奖记录。");
    EXPECT(
        shown.recorder.boxes[1].text.starts_with(L"无法打开“" + folder / L"missing.txt" + L"”："));
    EXPECT(shown.recorder.boxes[1].style == (MB_OK | MB_ICONERROR));
    // The error boxes must belong to the dialog and not to the window behind it, which is disabled
    // at that time.
    EXPECT(shown.recorder.boxes[0].owner == notText && shown.recorder.boxes[1].owner == missing);
    for (const Box& box : shown.recorder.boxes) EXPECT_TEXT(box.caption, L"错误");
  }
}

// The box may hold CR LF where the copied text has LF alone. Without the CRs the two can be
// compared.
std::wstring WithoutCr(std::wstring text) {
  std::erase(text, L'\r');
  return text;
}

WINDOW_TEST("verify dialog: an opened record stays what is verified until 清除 or a paste") {
  using namespace windows_app;
  Opened opened;
  auto& [shown, f, w] = opened;
  // A hundred thousand floors of mostly nine or ten digits, with their separators, come to a
  // little over a megabyte, so the status line has to give the size in MB.
  const std::string record = NoBreakRecord(2000000000, 100000);
  std::string tampered(testing::kExclusionsRecord);
  tampered.replace(tampered.find("4, 10, 13"), 9, "4, 10, 14");
  const TempFolder folder;
  WriteBytes(folder / L"十万.txt", record);
  WriteBytes(folder / L"latin1.txt", "first: \xB9\n");
  shown.recorder.openPath = folder / L"十万.txt";
  SeenBox file, typedOver, notText, pasted, cleared;
  std::wstring verified, pastedReport, clearedReport;
  bool focusBack = false;
  // One dialog goes through every state in turn, and each look is kept in a variable and checked
  // after it has closed. The order counts: the file that isn't text and the typing come while the
  // first file is held, and the verification after them shows which record was really kept.
  EXPECT(InVerifyDialog(f, w,
                        {ClickOn(kVerifyOpenId),
                         [&](HWND dialog) {
                           file = Look(dialog);
                           SetFocus(Item(dialog, kVerifyRecordId));
                           return true;
                         },
                         // Typed over and back: before, this dropped the file for its preview.
                         Key('X'), Key(VK_BACK),
                         [&](HWND dialog) {
                           typedOver = Look(dialog);
                           shown.recorder.openPath = folder / L"latin1.txt";
                           return true;
                         },
                         ClickOn(kVerifyOpenId),
                         [&](HWND dialog) {
                           notText = Look(dialog);
                           return true;
                         },
                         Verify(verified),
                         // Over the file the box is read-only, and still takes a paste.
                         [&](HWND dialog) {
                           SetClipboardText(dialog, FromUtf8(tampered));
                           SetFocus(Item(dialog, kVerifyRecordId));
                           return true;
                         },
                         Key('V', VK_CONTROL),
                         [&](HWND dialog) {
                           pasted = Look(dialog);
                           shown.recorder.openPath = folder / L"十万.txt";
                           return true;
                         },
                         Verify(pastedReport), ClickOn(kVerifyOpenId),
                         [&](HWND dialog) {
                           // The focus goes to the 清除 button and Enter presses it, so this also
                           // covers the keyboard; the button must then hand the focus back to the
                           // record box.
                           SetFocus(Item(dialog, kVerifyClearId));
                           return true;
                         },
                         Key(VK_RETURN),
                         [&](HWND dialog) {
                           cleared = Look(dialog);
                           clearedReport = Text(Item(dialog, kVerifyReportId));
                           focusBack = GetFocus() == Item(dialog, kVerifyRecordId);
                           return true;
                         }}));

  // Less than ten thousand characters for a record of over a megabyte: the box holds a preview
  // that tells the number of floors, while the whole file is what gets verified.
  EXPECT(file.readOnly && file.length < 10'000 && file.text.find(L"个楼层") != std::wstring::npos);
  const std::wstring named = L"正在验证文件“十万.txt”（";
  if (!file.status.starts_with(named) || !file.status.ends_with(L" MB）"))
    EXPECT_TEXT(file.status, named + L"… MB）");
  EXPECT(typedOver.text == file.text && typedOver.status == file.status && typedOver.readOnly);
  // A file that is not text leaves what was held.
  EXPECT(notText.text == file.text && notText.status == file.status);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty())
    EXPECT_TEXT(shown.recorder.boxes[0].text, L"这个文件不是 UTF-8 文本，不像抽奖记录。");
  // The no-break space and the hundred thousand floors come through whole, after typing into the
  // box and after opening a file that was refused.
  EXPECT_TEXT(verified, kVerified);

  EXPECT_TEXT(WithoutCr(pasted.text), FromUtf8(tampered));
  // The paste takes the file's place: the status line is empty and the box can be edited again,
  // and the report is now about the pasted record.
  EXPECT(!pasted.readOnly && pasted.status.empty());
  EXPECT(pastedReport.starts_with(L"记录未通过验证："));
  EXPECT(cleared.text.empty() && cleared.status.empty() && !cleared.readOnly);
  EXPECT(clearedReport.empty() && focusBack);
}

WINDOW_TEST("verify dialog: a paste reaches the verifier as copied, a large one never laid out") {
  using namespace windows_app;
  const std::string record = NoBreakRecord(30, 3);
  // Works on a fresh copy each time. The first "900000" is the one in the source, so the inserted
  // character lands inside that line.
  const auto before900000 = [&record](std::string_view inserted) {
    std::string changed = record;
    return changed.insert(changed.find("900000"), inserted);
  };
  // A line or paragraph separator inside the source reached the verifier as
  // copied only if the verifier names it there: made a line break, the next
  // line would be the one refused.
  const auto refused = [](const wchar_t* name) {
    return std::wstring(L"记录无法读取：第 6 行：公开随机值的来源中有字符 ") + name;
  };
  const std::wstring huge = CrLf(FromUtf8(NoBreakRecord(2000000000, 300000)));
  // Makes sure the case is as large as it is meant to be: three hundred thousand floors at some
  // eleven or twelve characters each give well over three million.
  EXPECT(huge.size() > 3'000'000);
  // Where `unit` is set, the paste is expected to be kept as data, with a read-only preview and
  // its size in the status line; where it is null, the text goes into the box as if typed. Both
  // paste shortcuts, Ctrl+V and Shift+Insert, occur in the table.
  const struct {
    const char* name;
    std::wstring copied;
    WORD key;
    BYTE held;
    const wchar_t* unit;  // of the status line; none: typed
    std::wstring report;
  } cases[] = {
      {"no-break space", FromUtf8(record), 'V', VK_CONTROL, nullptr, kVerified},
      {"CR LF", CrLf(FromUtf8(record)), VK_INSERT, VK_SHIFT, L" 字节）", kVerified},
      {"line separator", FromUtf8(before900000("\u2028")), VK_INSERT, VK_SHIFT, nullptr,
       refused(L"U+2028")},
      {"paragraph separator", FromUtf8(before900000("\u2029")), 'V', VK_CONTROL, L" 字节）",
       refused(L"U+2029")},
      {"megabytes", huge, VK_INSERT, VK_SHIFT, L" MB）", kVerified},
  };
  for (const auto& c : cases) {
    const int failures = FailureCount();
    Opened opened;
    auto& [shown, f, w] = opened;
    SeenBox box, afterVerifying;
    std::wstring report;
    EXPECT(InVerifyDialog(f, w,
                          {[&](HWND dialog) {
                             EXPECT(SetClipboardText(dialog, c.copied));
                             SetFocus(Item(dialog, kVerifyRecordId));
                             return true;
                           },
                           Key(c.key, c.held),
                           [&](HWND dialog) {
                             box = Look(dialog);
                             return true;
                           },
                           Verify(report),
                           [&](HWND dialog) {
                             afterVerifying = Look(dialog);
                             return true;
                           }}));
    EXPECT(box.readOnly == (c.unit != nullptr));
    if (c.unit) {
      const std::wstring named = L"正在验证粘贴的记录（";
      // The size between the fixed start and the unit isn't compared, so a change in the length of
      // an example doesn't break the test.
      if (!box.status.starts_with(named) || !box.status.ends_with(c.unit))
        EXPECT_TEXT(box.status, named + L"…" + c.unit);
      EXPECT(box.length < 10'000);
    } else {
      EXPECT(box.status.empty());
      // A separator such as U+2028 must still be in the box as it was copied; only CRs are left
      // out of the comparison.
      EXPECT_TEXT(WithoutCr(box.text), c.copied);
    }
    // Verifying must not put the whole record into the box in place of the preview.
    EXPECT(afterVerifying.length == box.length);
    // A verified report is one fixed sentence and is compared whole. Of a refusal only the start
    // is fixed, the line number and the character named.
    if (c.report == kVerified) {
      EXPECT_TEXT(report, c.report);
    } else if (!report.starts_with(c.report)) {
      EXPECT_TEXT(report, c.report + L"…");
    }
    if (FailureCount() != failures) std::printf("    in the case of \"%s\"\n", c.name);
  }
}

// Typed as the keyboard's characters reach an edit.
Step Typed(int id, std::wstring_view text) {
  // The text is copied into the step, because the step runs later than the call that made it.
  // WM_CHAR goes to the control by its id, with a repeat count of 1, and doesn't need the focus.
  return [id, text = std::wstring(text)](HWND dialog) {
    for (const wchar_t c : text) PostMessageW(Item(dialog, id), WM_CHAR, c, 1);
    return true;
  };
}

WINDOW_TEST("verify dialog: 我的楼层 is answered under a verified verdict only") {
  using namespace windows_app;
  Opened opened;
  auto& [shown, f, w] = opened;
  std::string tampered(testing::kExclusionsRecord);
  tampered.replace(tampered.find("4, 10, 13"), 9, "4, 10, 14");
  const TempFolder folder;
  WriteBytes(folder / L"tampered.txt", tampered);
  shown.recorder.openPath = folder / L"tampered.txt";
  struct Seen {
    bool shown = false;
    std::wstring text, answer;
  };
  // Each look fills the Seen it was given, so what the dialog showed at four moments can be
  // checked after it has closed.
  const auto look = [](Seen& into) -> Step {
    return [&into](HWND in) {
      into = {IsWindowVisible(Item(in, kVerifyFloorId)) != FALSE, Text(Item(in, kVerifyFloorId)),
              Text(Item(in, kVerifyFloorAnswerId))};
      return true;
    };
  };
  Seen before, winner, noWin, afterTampered;
  std::wstring verified, differs;
  // The field first holds "10楼". Two Backspaces leave "1", and a typed "1" makes it "11".
  // Backspace goes to the focused control, so the field is given the focus first. The tampered
  // file is opened last, when an answer from the verified record is showing and must disappear.
  EXPECT(InVerifyDialog(f, w,
                        {[&](HWND in) {
                           SetClipboardText(in, CrLf(FromUtf8(testing::kExclusionsRecord)));
                           SetFocus(Item(in, kVerifyRecordId));
                           return true;
                         },
                         Key('V', VK_CONTROL), look(before), Verify(verified),
                         [](HWND in) {
                           SetFocus(Item(in, kVerifyFloorId));
                           return true;
                         },
                         Typed(kVerifyFloorId, L"10楼"), look(winner), Key(VK_BACK), Key(VK_BACK),
                         Typed(kVerifyFloorId, L"1"), look(noWin), ClickOn(kVerifyOpenId),
                         Verify(differs), look(afterTampered)}));
  EXPECT(!before.shown);
  EXPECT_TEXT(verified, kVerified);
  EXPECT(winner.shown);
  // The winners are 4, 10 and 13, so 10 is the second. The 楼 typed after the number doesn't keep
  // it from being read.
  EXPECT_TEXT(winner.answer, L"10 楼是第 2 个中奖楼层。");
  EXPECT_TEXT(noWin.text, L"11");
  EXPECT_TEXT(noWin.answer, L"11 楼未中奖。");
  EXPECT(differs.starts_with(L"记录未通过验证："));
  // Hiding the field isn't enough: its text and answer are emptied too, so nothing of the verified
  // record is left for the next one.
  EXPECT(!afterTampered.shown && afterTampered.text.empty() && afterTampered.answer.empty());
}

WINDOW_TEST("verify dialog keyboard: Tab order, Enter presses the focused button, Esc closes") {
  using namespace windows_app;
  Opened opened;
  auto& [shown, f, w] = opened;
  // The walk starts in the record box, so the list begins with the stop after it and ends with the
  // box itself once Tab has gone all the way round.
  const std::vector<int> order = {kVerifyOpenId,   kVerifyClearId, kVerifyRunId,
                                  kVerifyReportId, IDCANCEL,       kVerifyRecordId};
  std::vector<int> forward, backward;
  const auto focused = [](std::vector<int>& into) -> Step {
    return [&into](HWND) {
      into.push_back(GetDlgCtrlID(GetFocus()));
      return true;
    };
  };
  HWND dialog = nullptr;
  std::wstring report;
  SeenBox cleared;
  bool focusBack = false;
  // Taken as data, the box is read-only; Tab still leaves it.
  std::vector<Step> steps{[&](HWND in) {
                            dialog = in;
                            SetClipboardText(in, CrLf(FromUtf8(testing::kExclusionsRecord)));
                            SetFocus(Item(in, kVerifyRecordId));
                            return true;
                          },
                          Key('V', VK_CONTROL)};
  // The key and the look at the focus are separate steps, since a posted Tab has moved the focus
  // only by the next turn.
  for (std::size_t i = 0; i < order.size(); ++i) {
    steps.push_back(Key(VK_TAB));
    steps.push_back(focused(forward));
  }
  for (std::size_t i = 0; i < order.size(); ++i) {
    steps.push_back(Key(VK_TAB, VK_SHIFT));
    steps.push_back(focused(backward));
  }
  steps.insert(steps.end(), {[&](HWND in) {
                               SetFocus(Item(in, kVerifyRunId));
                               return true;
                             },
                             Key(VK_RETURN), AwaitReport(report),
                             [&](HWND in) {
                               SetFocus(Item(in, kVerifyClearId));
                               return true;
                             },
                             Key(VK_RETURN),
                             [&](HWND in) {
                               cleared = Look(in);
                               focusBack = GetFocus() == Item(in, kVerifyRecordId);
                               return true;
                             },
                             Key(VK_ESCAPE)});
  // Esc is the last step, so the dialog is closed by it and not by the click on 关闭 that would
  // otherwise follow; the handle is checked below to be gone.
  EXPECT(InVerifyDialog(f, w, steps));
  EXPECT(forward == order);
  const std::vector<int> back = {IDCANCEL,       kVerifyReportId, kVerifyRunId,
                                 kVerifyClearId, kVerifyOpenId,   kVerifyRecordId};
  EXPECT(backward == back);
  EXPECT_TEXT(report, kVerified);
  EXPECT(cleared.text.empty() && !cleared.readOnly && focusBack);
  EXPECT(!IsWindow(dialog) && IsWindowEnabled(w.Handle()));
}

// ---- fitting the screen ----------------------------------------------------

// Work areas of two common screens: 1366×768 less a 40-pixel taskbar below,
// 1920×1080 less one above.
const struct Screen {
  const char* name;
  // The second area starts at 40, not 0, so a window placed from the top of the screen instead of
  // the work area would be found out.
  RECT workArea;
} kScreens[] = {{"1366x768", {0, 0, 1366, 728}}, {"1920x1080", {0, 40, 1920, 1080}}};
// 100 %, 125 %, 150 % and 200 %.
constexpr int kDensities[] = {96, 120, 144, 192};

// Edges may touch: a window exactly as large as its work area counts as within it.
bool Within(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

RECT FrameOf(HWND window) {
  RECT frame;
  GetWindowRect(window, &frame);
  return frame;
}

bool CentredIn(const RECT& frame, const RECT& area) {
  // Compares the margins on opposite sides. They may differ by one pixel, for an odd remainder
  // can't be halved: 565 left over gives 282 and 283.
  return std::abs((frame.left - area.left) - (area.right - frame.right)) <= 1 &&
         std::abs((frame.top - area.top) - (area.bottom - frame.bottom)) <= 1;
}

// Lines a multiline box shows at once: its client height over its font's.
int VisibleLines(HWND box) {
  // The client area leaves out a horizontal scroll bar, and the whole-number division drops a line
  // that shows only in part.
  RECT client;
  GetClientRect(box, &client);
  const HDC dc = GetDC(box);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return client.bottom / metrics.tmHeight;
}

// Lines as the box lays them out: a line it wrapped counts twice.
int BoxLines(HWND box) {
  return static_cast<int>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
}

int TextLines(const std::wstring& text) {
  // One more than the line breaks, so text that ends in a line break counts its empty last line,
  // just as the edit control does. "a\r\nb\r\n" gives 3.
  return static_cast<int>(std::count(text.begin(), text.end(), L'\n')) + 1;
}

// True when the window scrolls along `bar`.
bool Scrolls(HWND window, int bar) {
  // A window scrolls when its range is longer than one page: 0 to 727 with a page of 728 doesn't.
  // Asking fails for a window without that bar, which counts as not scrolling.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  return GetScrollInfo(window, bar, &info) &&
         info.nMax - info.nMin + 1 > static_cast<int>(info.nPage);
}

// Scrolled to its far corner: whether `control` is then in the client area.
bool ReachedByScrolling(HWND window, HWND control) {
  // For a window that doesn't scroll these messages change nothing, and the control just has to be
  // in view. It is scrolled back to the top left before returning, because later checks measure
  // positions from there.
  SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(window, WM_HSCROLL, SB_RIGHT, 0);
  RECT client;
  GetClientRect(window, &client);
  const bool reached = Within(InWindow(control), client);
  SendMessageW(window, WM_VSCROLL, SB_TOP, 0);
  SendMessageW(window, WM_HSCROLL, SB_LEFT, 0);
  return reached;
}

// A drawn example with two replacements: three winners, two more after.
void DrawWithReplacements(TForm1& f, PublicDrawWindow& w) {
  DrawExample(f, w);
  Press(f, w.ReplacementButton);
  Press(f, w.ReplacementButton);
}

// The main window at `dpi` on a screen whose work area is `area`, the public
// draw's window opened over it.
struct OpenedOn {
  Shown shown;
  PublicDrawWindow* w;
  OpenedOn(int dpi, const RECT& area) : shown(TForm1Seams{.dpi = dpi}) {
    // Set when the main window already exists but the draw's window does not, so it is the draw's
    // window that is placed in this area.
    shown.recorder.workArea = area;
    w = OpenFromSystemMenu(*shown.form);
  }
};

// `check` on the public draw's window opened on each screen at each density;
// a failing case is named.
void OnEveryScreen(const std::function<void(Shown&, PublicDrawWindow&, const RECT& area)>& check) {
  for (const Screen& screen : kScreens) {
    for (const int dpi : kDensities) {
      const int failures = FailureCount();
      // A new main window and draw's window for each of the eight pairs, closed again before the
      // next, so nothing carries over from one density to another.
      OpenedOn opened(dpi, screen.workArea);
      EXPECT(opened.w != nullptr);
      if (opened.w) check(opened.shown, *opened.w, screen.workArea);
      if (FailureCount() != failures) std::printf("    at %d dpi on %s\n", dpi, screen.name);
    }
  }
}

WINDOW_TEST("public draw opens centred in the work area at every density, showing all it holds") {
  OnEveryScreen([](Shown& shown, PublicDrawWindow& w, const RECT& area) {
    TForm1& f = *shown.form;
    // The main window's monitor.
    EXPECT(shown.recorder.workAreaOwners == std::vector<HWND>{f.Handle()});
    const RECT frame = FrameOf(w.Handle());
    EXPECT(Within(frame, area) && CentredIn(frame, area));
    EXPECT(HasStyle(w.Handle(), WS_THICKFRAME | WS_MAXIMIZEBOX));

    DrawWithReplacements(f, w);
    EXPECT(LineCount(w.WinnersList) == 5);
    // No line wraps: they scroll sideways.
    for (const HWND box : {w.AnnouncementView, w.RecordView}) {
      EXPECT(HasStyle(box, WS_HSCROLL | ES_AUTOHSCROLL));
      // A wrapped line would make the box count more lines than the text has.
      EXPECT(BoxLines(box) == TextLines(Text(box)));
    }
    // A window as high as the work area may have been cut to fit it. Its boxes can then be too low
    // to show everything, so only reaching the controls by scrolling is asked of it.
    const bool cut = frame.bottom - frame.top == area.bottom - area.top;
    if (!cut) {
      // The whole announcement with its fingerprint, the whole record.
      EXPECT(VisibleLines(w.AnnouncementView) >= BoxLines(w.AnnouncementView));
      EXPECT(VisibleLines(w.RecordView) >= BoxLines(w.RecordView));
      EXPECT(!Scrolls(w.Handle(), SB_VERT) && !Scrolls(w.Handle(), SB_HORZ));
    }
    // Cut to the work area, it scrolls only when even its least does not fit.
    EXPECT(ReachedByScrolling(w.Handle(), w.OpenPageButton));
    EXPECT(ReachedByScrolling(w.Handle(), w.DrawButton));

    // The edits of the first two steps start on one column.
    const LONG column = InWindow(w.FirstEdit).left;
    for (const HWND edit : {w.ExcludeEdit, w.SourceEdit, w.AnnouncementView, w.ValueEdit})
      EXPECT(InWindow(edit).left == column);
    // The labels must end before the column where the edits start, or a longer label at some
    // density would run under its edit.
    for (const HWND edit : {w.FirstEdit, w.ExcludeEdit, w.SourceEdit, w.ValueEdit})
      EXPECT(InWindow(LabelBefore(edit)).right <= column);
  });
}

WINDOW_TEST("public draw: larger, its boxes grow; it keeps a least size, and scrolls below it") {
  {
    OpenedOn opened(96, {0, 40, 1920, 1080});
    EXPECT(opened.w != nullptr);
    if (!opened.w) return;
    PublicDrawWindow& w = *opened.w;
    DrawWithReplacements(*opened.shown.form, w);
    const HWND boxes[] = {w.AnnouncementView, w.WinnersList, w.RecordView};
    RECT before[std::size(boxes)];
    for (std::size_t i = 0; i < std::size(boxes); ++i) before[i] = InWindow(boxes[i]);
    const RECT opening = FrameOf(w.Handle());
    // Larger by 200 across and 300 down. Every box has to gain height; width is compared only for
    // the record's box, the third one measured.
    SetWindowPos(w.Handle(), nullptr, 0, 0, opening.right - opening.left + 200,
                 opening.bottom - opening.top + 300, SWP_NOMOVE | SWP_NOZORDER);
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
      const RECT after = InWindow(boxes[i]);
      EXPECT(after.bottom - after.top > before[i].bottom - before[i].top);
    }
    EXPECT(InWindow(w.RecordView).right - InWindow(w.RecordView).left >
           before[2].right - before[2].left);
    // The list's one column spans it.
    RECT list;
    GetClientRect(w.WinnersList, &list);
    EXPECT(SendMessageW(w.WinnersList, LVM_GETCOLUMNWIDTH, 0, 0) == list.right);

    // Made as small as it goes: its least size, smaller than it opened,
    // with everything still in view.
    MINMAXINFO limits{};
    // Asks the window for its limits as Windows does before a resize, so the expected least size
    // comes from the window and isn't written here.
    SendMessageW(w.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT(limits.ptMinTrackSize.x < opening.right - opening.left &&
           limits.ptMinTrackSize.y < opening.bottom - opening.top);
    // Far below the least size on purpose. For a window with a sizing frame Windows applies the
    // least tracking size to SetWindowPos too, so the frame must end up at exactly that size.
    SetWindowPos(w.Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
    const RECT least = FrameOf(w.Handle());
    EXPECT(least.right - least.left == limits.ptMinTrackSize.x &&
           least.bottom - least.top == limits.ptMinTrackSize.y);
    EXPECT(!Scrolls(w.Handle(), SB_VERT) && !Scrolls(w.Handle(), SB_HORZ));
    RECT client;
    GetClientRect(w.Handle(), &client);
    for (const HWND control : {w.FirstEdit, w.CountEdit, w.RoundButton, w.AnnounceButton,
                               w.AnnouncementView, w.CopyPostButton, w.DrawButton, w.WinnersList,
                               w.RecordView, w.SaveRecordButton, w.OpenPageButton})
      EXPECT(Within(InWindow(control), client));
  }
  {
    // 200 % on 1366×768: 683×364 logical pixels hold nothing whole. The
    // window takes the work area's height and its content scrolls, by the
    // bar and by the wheel.
    const RECT area{0, 0, 1366, 728};
    OpenedOn opened(192, area);
    EXPECT(opened.w != nullptr);
    if (!opened.w) return;
    PublicDrawWindow& w = *opened.w;
    const RECT frame = FrameOf(w.Handle());
    EXPECT(frame.top == area.top && frame.bottom == area.bottom);
    EXPECT(Scrolls(w.Handle(), SB_VERT));
    MINMAXINFO limits{};
    SendMessageW(w.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The least size must not exceed the work area, or Windows would force the window to be larger
    // than the screen leaves room for.
    EXPECT(limits.ptMinTrackSize.y <= area.bottom - area.top);
    const LONG top = InWindow(w.VerifyButton).top;
    // A negative wheel delta turns the wheel towards the user, which scrolls down. Each way must
    // move the content up, so the button's top gets smaller, and starts again from the top.
    const std::function<void()> downs[] = {
        [&] { SendMessageW(w.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); },
        [&] { SendMessageW(w.Handle(), WM_VSCROLL, SB_LINEDOWN, 0); },
        [&] { SendMessageW(w.Handle(), WM_VSCROLL, SB_PAGEDOWN, 0); }};
    for (const auto& down : downs) {
      down();
      EXPECT(InWindow(w.VerifyButton).top < top);
      SendMessageW(w.Handle(), WM_VSCROLL, SB_TOP, 0);
      EXPECT(InWindow(w.VerifyButton).top == top);
    }
    EXPECT(ReachedByScrolling(w.Handle(), w.OpenPageButton));

    // Tab scrolls to the control it moves to, down and, past the last, up.
    DrawWithReplacements(*opened.shown.form, w);
    RECT client;
    GetClientRect(w.Handle(), &client);
    // The button has to be out of view to begin with; otherwise Tab could reach it without any
    // scrolling and the loop would show nothing.
    EXPECT(!Within(InWindow(w.VerifyButton), client));
    SetFocus(w.SaveRecordButton);
    for (const HWND next : {w.VerifyButton, w.OpenPageButton, w.FirstEdit}) {
      PressKey(*opened.shown.form, VK_TAB);
      EXPECT(GetFocus() == next && Within(InWindow(next), client));
    }
  }
}

WINDOW_TEST("verification and round dialogs open in the public window's work area") {
  const std::wstring record = CrLf(FromUtf8(testing::kExclusionsRecord));
  OnEveryScreen([&](Shown& shown, PublicDrawWindow& w, const RECT& area) {
    TForm1& f = *shown.form;
    auto& owners = shown.recorder.workAreaOwners;

    struct {
      std::wstring caption;
      RECT frame{};
      int visible = 0, held = 0;
      bool reached = false;
    } verify;
    // Everything is measured while the dialog is up, since its handles are gone when Verification
    // returns. Nothing is verified here, as only the layout matters.
    Verification(
        f, w,
        [&](HWND dialog) {
          const HWND box = GetDlgItem(dialog, windows_app::kVerifyRecordId);
          SetWindowTextW(box, record.c_str());
          verify.caption = Text(dialog);
          verify.frame = FrameOf(dialog);
          verify.visible = VisibleLines(box);
          verify.held = BoxLines(box);
          verify.reached = ReachedByScrolling(dialog, GetDlgItem(dialog, IDCANCEL));
        },
        false);
    EXPECT_TEXT(verify.caption, L"验证记录");
    EXPECT(!owners.empty() && owners.back() == w.Handle());
    EXPECT(Within(verify.frame, area) && CentredIn(verify.frame, area));
    EXPECT(verify.reached);
    // As with the main test of layout, a dialog cut to the work area's height is let off showing
    // the whole record at once.
    if (verify.frame.bottom - verify.frame.top < area.bottom - area.top)
      EXPECT(verify.visible >= verify.held);

    // Emptied so that the list afterwards holds the requests of the round dialog alone, and
    // exactly one of them.
    owners.clear();
    RECT round{};
    bool roundReached = false;
    PickRound(f, w, SYSTEMTIME{2026, 12, 0, 20, 12, 0, 0, 0}, [&](HWND dialog) {
      round = FrameOf(dialog);
      roundReached = ReachedByScrolling(dialog, GetDlgItem(dialog, IDOK));
      PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT(owners == std::vector<HWND>{w.Handle()});
    EXPECT(Within(round, area) && CentredIn(round, area) && roundReached);
  });
}

WINDOW_TEST("公开抽奖… again brings the open window to the front; its questions are its own") {
  Opened opened;
  auto& [shown, f, w] = opened;
  DrawExample(f, w);
  const struct {
    const char* how;
    std::function<void()> choose;
    bool minimised;
  } ways[] = {
      {"system menu", [&] { SendMessageW(f.Handle(), WM_SYSCOMMAND, kPublicDrawCommand, 0); },
       false},
      {"system menu", [&] { SendMessageW(f.Handle(), WM_SYSCOMMAND, kPublicDrawCommand, 0); },
       true},
      {"list menu", [&] { SendMessageW(f.Memo1, WM_COMMAND, kPublicDrawCommand, 0); }, false},
      {"list menu", [&] { SendMessageW(f.Memo1, WM_COMMAND, kPublicDrawCommand, 0); }, true},
  };
  for (const auto& way : ways) {
    const int failures = FailureCount();
    if (way.minimised) ShowWindow(w.Handle(), SW_MINIMIZE);
    // The main window is brought to the front and that is checked first. Otherwise the draw's
    // window, still in front from the case before, would pass without the command doing anything.
    SetForegroundWindow(f.Handle());
    Pump(f);
    EXPECT(GetForegroundWindow() == f.Handle());
    way.choose();
    Pump(f);
    EXPECT(f.PublicDraw() == &w);
    EXPECT(GetForegroundWindow() == w.Handle() && !IsIconic(w.Handle()));
    if (FailureCount() != failures)
      std::printf("    from the %s, %s\n", way.how, way.minimised ? "minimised" : "behind");
  }

  // The unsaved record's question stands over the window it asks about.
  shown.recorder.answers = {IDNO};
  SendMessageW(w.Handle(), WM_CLOSE, 0, 0);
  Pump(f);
  EXPECT(shown.recorder.boxes.size() == 1);
  if (!shown.recorder.boxes.empty()) EXPECT(shown.recorder.boxes[0].owner == w.Handle());
  EXPECT(f.PublicDraw() == &w && IsWindow(w.Handle()));
}

}  // namespace
}  // namespace floordraw::windows_tests
