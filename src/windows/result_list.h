// The result list: a virtual list view over the winners that formats each
// line only when it is shown or copied, so a million lines cost a few bytes
// each and are listed at once, where an edit control would lay out their
// text for tens of seconds. The main window's and the public draw's window's
// lists; the latter's rows from a point on are replacement winners.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "controls.h"
#include "core/draw/draw.h"
#include "system_calls.h"

namespace floordraw::windows_app {

// Context menu commands that also come as WM_COMMAND to the list; the
// public draw's goes on to the list's parent. Multiples of 16 below 0xF000,
// so the public draw's serves the system menu too.
enum ResultListCommand : UINT { kSaveAsCommand = 0x0110, kPublicDrawCommand = 0x0120 };

class ResultList final {
 public:
  // Made at the place and with the id in `place`, next in the parent's tab
  // order. Failures of copying and saving end in boxes shown through
  // `calls`, which must outlive the list. The main window's list also offers
  // saving its lines and the public draw.
  ResultList(HWND parent, ControlArgs place, const Scale& scale, HFONT font,
             const SystemCalls& calls, bool mainList = false);
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  HWND Handle() const { return handle_; }

  void Clear();
  // All or none: on a failure the list is left as it was.
  void Append(Winners winners);
  // The most lines the list view can lay out: it places them in pixels held
  // in an int.
  std::uint64_t MaxLines() const;
  std::size_t LineCount() const { return floors_.size(); }
  // Rows from `row` on read as replacement winners.
  void SetReplacementsFrom(std::size_t row) { replacementsFrom_ = row; }
  // The floors in place of the lines shown, those from `replacementsFrom` on
  // as replacements.
  void Show(std::span<const std::int32_t> floors, std::size_t replacementsFrom);
  // The lines as the user copies them: one per winner, in draw order, each
  // ended by CR LF.
  std::u16string Text() const;
  std::u16string SelectedText() const;
  void CopySelection() const;
  void SelectAll();
  // "另存为…": the lines the core's SavedLinesText picks, as they are shown.
  void SaveAs();

  // The parent's share of the list's WM_NOTIFY: the answer, or nothing when
  // the notice came from another control.
  std::optional<LRESULT> Notify(NMHDR& header);

  // Bytes for each line: the winner here, the list view's selection record,
  // and the old block while the winners grow into a new one.
  static constexpr std::uint64_t kBytesPerLine = sizeof(std::int32_t) + 8 + sizeof(std::int32_t);

 private:
  static LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR id, DWORD_PTR self);
  void ShowContextMenu(LPARAM where);
  void OnCommand(UINT command);
  void AppendLine(std::u16string& out, std::size_t row) const;
  std::size_t SelectedCount() const;
  void KeepScrollBar() const;
  // Calls `visit` with each selected row, in line order.
  template <typename Visit>
  void ForEachSelected(Visit visit) const;

  HWND handle_ = nullptr;
  const SystemCalls& calls_;
  bool mainList_;
  Winners floors_;
  std::size_t replacementsFrom_ = SIZE_MAX;
  std::u16string line_;  // the line the list view is reading, kept between requests
};

}  // namespace floordraw::windows_app
