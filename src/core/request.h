#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "draw.h"

namespace floordraw {

enum class Field { StartFloor, EndFloor, DrawCount };  // Edit1, Edit2, Edit3

// The five operations a draw request needs of its window, so it runs without one.
struct RequestOps {
  std::function<std::u16string(Field)> readField;
  std::function<void()> clearResults;
  std::function<std::int32_t(std::u16string_view)> convert;
  std::function<void(const Message&)> showMessage;
  std::function<void(std::int32_t StartFloor, std::int32_t EndFloor, std::int32_t DrawCount)>
      drawFloors;
};

// The start-draw button: the notice when a field is empty; otherwise clear the
// result list, convert the count, the end floor and the start floor, and draw.
// Conversion and draw failures propagate to the window's error box.
void Button1Click(const RequestOps& ops);

}  // namespace floordraw
