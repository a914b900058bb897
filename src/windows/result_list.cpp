#include "result_list.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "core/session/result_line.h"
#include "core/text/errors.h"
#include "core/text/texts.h"
#include "error_box.h"
#include "files.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// The longest result line, "幸运楼层：-2147483648", with its CR LF.
constexpr std::size_t kLongestLine = 18;

enum MenuCommand : UINT { kCopyCommand = 1, kSelectAllCommand };

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using Menu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

bool ControlHeld() {
  return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

}  // namespace

ResultList::ResultList(HWND parent, ControlArgs place, const Scale& scale, HFONT font,
                       const SystemCalls& calls, bool mainList)
    : calls_(calls), mainList_(mainList) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  line_.reserve(kLongestLine);
  place.className = WC_LISTVIEWW;
  place.style |=
      WS_TABSTOP | WS_VSCROLL | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;
  place.exStyle |= WS_EX_CLIENTEDGE;
  handle_ = CreateControl(parent, place, scale, font);
  SendMessageW(handle_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // Measured with the scroll bar in place, so the line never needs a
  // horizontal one.
  KeepScrollBar();
  RECT client{};
  GetClientRect(handle_, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = client.right;
  if (SendMessageW(handle_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) < 0)
    ThrowWindowFailure();
  KeepScrollBar();
  // Last: nothing may fail once the window points back at this object.
  SetWindowSubclass(handle_, ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void ResultList::Clear() {
  Winners().swap(floors_);
  SendMessageW(handle_, LVM_SETITEMCOUNT, 0, 0);
  KeepScrollBar();
}

void ResultList::Append(Winners winners) {
  if (winners.empty()) return;
  if (winners.size() > static_cast<std::size_t>(INT_MAX) - floors_.size()) throw ERangeError();
  const std::size_t before = floors_.size();
  if (floors_.empty()) {
    floors_ = std::move(winners);  // a hundred million lines are not copied
  } else {
    floors_.insert(floors_.end(), winners.begin(), winners.end());
  }
  if (!SendMessageW(handle_, LVM_SETITEMCOUNT, floors_.size(),
                    LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL)) {
    floors_.resize(before);
    throw EOutOfMemory();
  }
  KeepScrollBar();
}

std::uint64_t ResultList::MaxLines() const {
  // A report line is the font's height and a few pixels of padding, at least
  // a small icon's height; counted generously, so a list at the limit still
  // lays out.
  HDC dc = GetDC(handle_);
  TEXTMETRICW metrics{};
  const auto font = reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0));
  const HGDIOBJ old = SelectObject(dc, font);
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  const int line =
      std::max<int>(metrics.tmHeight + metrics.tmExternalLeading, GetSystemMetrics(SM_CYSMICON)) +
      4;
  return static_cast<std::uint64_t>(INT_MAX / line);
}

void ResultList::KeepScrollBar() const {
  // The list view hides its scroll bar whenever every line fits; a memo's
  // stays, disabled, and so does this one.
  if ((GetWindowLongPtrW(handle_, GWL_STYLE) & WS_VSCROLL) != 0) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(handle_, SB_VERT, &info);
  ShowScrollBar(handle_, SB_VERT, TRUE);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  SetScrollInfo(handle_, SB_VERT, &info, TRUE);
}

template <typename Visit>
void ResultList::ForEachSelected(Visit visit) const {
  const auto selected = static_cast<std::size_t>(SendMessageW(handle_, LVM_GETSELECTEDCOUNT, 0, 0));
  if (selected == floors_.size()) {
    // The usual case after Ctrl+A, without asking row by row.
    for (std::size_t row = 0; row < selected; ++row) visit(row);
    return;
  }
  const auto next = [this](LRESULT after) {
    return SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(after),
                        MAKELPARAM(LVNI_SELECTED, 0));
  };
  for (LRESULT row = next(-1); row >= 0 && static_cast<std::size_t>(row) < floors_.size();
       row = next(row)) {
    visit(static_cast<std::size_t>(row));
  }
}

void ResultList::Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom) {
  Clear();
  SetReplacementsFrom(replacementsFrom);
  Append(Winners(floors.begin(), floors.end()));
}

void ResultList::AppendLine(std::u16string& out, std::size_t row) const {
  ResultLines{floors_, replacementsFrom_}.Append(out, row);
}

std::u16string ResultList::Text() const {
  std::u16string text;
  text.reserve(floors_.size() * kLongestLine);
  for (std::size_t row = 0; row < floors_.size(); ++row) {
    AppendLine(text, row);
    text += u"\r\n";
  }
  return text;
}

std::u16string ResultList::SelectedText() const {
  std::u16string text;
  ForEachSelected([&](std::size_t row) {
    AppendLine(text, row);
    text += u"\r\n";
  });
  return text;
}

std::size_t ResultList::SelectedCount() const {
  return static_cast<std::size_t>(SendMessageW(handle_, LVM_GETSELECTEDCOUNT, 0, 0));
}

void ResultList::SaveAs() {
  RunHandler(calls_, [this] {
    if (floors_.empty()) return;
    std::vector<LineRange> selection;
    ForEachSelected([&](std::size_t row) {
      if (!selection.empty() && selection.back().last + 1 == row) {
        selection.back().last = row;
      } else {
        selection.push_back({row, row});
      }
    });
    SaveTextFile(calls_, GetParent(handle_), texts::kResultsFileName,
                 SavedLinesText({floors_, replacementsFrom_}, selection, "\r\n"));
  });
}

void ResultList::CopySelection() const {
  // A million lines are tens of megabytes: measured first and then written
  // straight into the clipboard's block, so they are never held twice, and a
  // failure to get the block ends in the error box.
  RunHandler(calls_, [this] {
    std::u16string line;
    line.reserve(kLongestLine);
    std::size_t units = 0;
    ForEachSelected([&](std::size_t row) {
      line.clear();
      AppendLine(line, row);
      units += line.size() + 2;
    });
    if (units == 0) return;
    CopyToClipboard(handle_, units, [&](wchar_t* out) {
      ForEachSelected([&](std::size_t row) {
        line.clear();
        AppendLine(line, row);
        line += u"\r\n";
        out = std::copy(line.begin(), line.end(), out);
      });
    });
  });
}

void ResultList::SelectAll() {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(handle_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(handle_, nullptr, TRUE);
}

std::optional<LRESULT> ResultList::Notify(NMHDR& header) {
  if (header.hwndFrom != handle_) return std::nullopt;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if ((item.mask & LVIF_TEXT) == 0 || !item.pszText || item.cchTextMax <= 0) return 0;
      std::size_t length = 0;
      if (item.iItem >= 0 && static_cast<std::size_t>(item.iItem) < floors_.size()) {
        line_.clear();
        AppendLine(line_, static_cast<std::size_t>(item.iItem));
        length = std::min(line_.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
        std::copy_n(line_.begin(), length, item.pszText);
      }
      item.pszText[length] = L'\0';
      return 0;
    }
    case LVN_ODFINDITEMW:
      // Typing does not jump to a line: every line starts alike.
      return -1;
    default:
      return 0;
  }
}

void ResultList::ShowContextMenu(LPARAM where) {
  RunHandler(calls_, [this, where] {
    POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    if (where == -1) {
      // From the keyboard: under the focused line if it is in view, else at
      // the list's corner.
      RECT client{};
      GetClientRect(handle_, &client);
      RECT line{};
      line.left = LVIR_BOUNDS;
      const LRESULT focused = SendMessageW(handle_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                           MAKELPARAM(LVNI_FOCUSED, 0));
      at = {0, 0};
      if (focused >= 0 && SendMessageW(handle_, LVM_GETITEMRECT, static_cast<WPARAM>(focused),
                                       reinterpret_cast<LPARAM>(&line))) {
        at = {std::clamp(line.left, 0L, client.right), std::clamp(line.bottom, 0L, client.bottom)};
      }
      ClientToScreen(handle_, &at);
    }
    const Menu menu(CreatePopupMenu());
    if (!menu) ThrowWindowFailure();
    const bool anySelected = SelectedCount() > 0;
    if (!AppendMenuW(menu.get(), MF_STRING | (anySelected ? 0u : MF_GRAYED), kCopyCommand,
                     ToWide(texts::kCopyMenu).c_str()) ||
        !AppendMenuW(menu.get(), MF_STRING | (floors_.empty() ? MF_GRAYED : 0u), kSelectAllCommand,
                     ToWide(texts::kSelectAllMenu).c_str())) {
      ThrowWindowFailure();
    }
    if (mainList_) {
      const std::u16string_view saveAs = SaveAsMenuText(SelectedCount(), floors_.size());
      if (!AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr) ||
          !AppendMenuW(menu.get(), MF_STRING | (floors_.empty() ? MF_GRAYED : 0u), kSaveAsCommand,
                       ToWide(saveAs).c_str()) ||
          !AppendMenuW(menu.get(), MF_STRING, kPublicDrawCommand,
                       ToWide(texts::kPublicDrawMenu).c_str())) {
        ThrowWindowFailure();
      }
    }
    OnCommand(
        static_cast<UINT>(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                         at.x, at.y, 0, handle_, nullptr)));
  });
}

void ResultList::OnCommand(UINT command) {
  switch (command) {
    case kCopyCommand:
      CopySelection();
      break;
    case kSelectAllCommand:
      SelectAll();
      break;
    case kSaveAsCommand:
      if (mainList_) SaveAs();
      break;
    case kPublicDrawCommand:
      if (mainList_) SendMessageW(GetParent(handle_), WM_COMMAND, kPublicDrawCommand, 0);
      break;
    default:
      break;
  }
}

LRESULT CALLBACK ResultList::ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<ResultList*>(data);
  switch (message) {
    case WM_GETDLGCODE:
      // Giving up Tab lets it move on; without all keys, Enter and Esc stay
      // as inert as in the fields.
      return DefSubclassProc(window, message, wParam, lParam) &
             ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    case WM_KEYDOWN:
      if (ControlHeld() && wParam == 'A') {
        self->SelectAll();
        return 0;
      }
      if (ControlHeld() && (wParam == 'C' || wParam == VK_INSERT)) {
        self->CopySelection();
        return 0;
      }
      break;
    case WM_CHAR:
      // Ctrl+A and Ctrl+C as characters, already acted on as keys.
      if (wParam == 1 || wParam == 3) return 0;
      break;
    case WM_COMMAND:
      // The menu's commands from elsewhere; the list view's own come from its
      // label editor, with a window.
      if (lParam == 0 && HIWORD(wParam) <= 1) {
        self->OnCommand(LOWORD(wParam));
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      self->ShowContextMenu(lParam);
      return 0;
    case WM_PAINT: {
      // The list view settles its scroll bar again at the first paint after
      // lines arrive.
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      self->KeepScrollBar();
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, ListProc, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace floordraw::windows_app
