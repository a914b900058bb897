// The main window's layout, as the program's window has always had it: a
// client area of fixed size and each control's place in it, in pixels at 96
// dpi, centred on the screen. Both main windows are built from it; a label
// keeps its left and top and fits its text.
#pragma once

namespace floordraw::main_layout {

struct Point {
  int left;
  int top;
};

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

inline constexpr int kClientWidth = 401;
inline constexpr int kClientHeight = 292;

inline constexpr Point kLabel1{12, 20};
inline constexpr Point kLabel2{148, 20};
inline constexpr Point kLabel3{284, 20};
inline constexpr Point kLabel4{12, 104};
inline constexpr Point kLabel5{12, 264};
inline constexpr Point kLabel6{276, 264};

inline constexpr Rect kEdit1{72, 16, 45, 21};
inline constexpr Rect kEdit2{208, 16, 45, 21};
inline constexpr Rect kEdit3{344, 16, 45, 21};
inline constexpr Rect kButton1{104, 56, 189, 37};
inline constexpr Rect kMemo1{12, 132, 377, 117};

}  // namespace floordraw::main_layout
