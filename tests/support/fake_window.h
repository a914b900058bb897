#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/draw.h"

namespace floordraw::testing {

// A main window reduced to what the draw sees: boxes shown and lines held.
class FakeWindow final : public DrawWindow {
 public:
  void ShowMessage(const Message& message) override { messages.push_back(message); }

  void AppendResults(std::span<const std::int32_t> winners) override {
    if (failAppend) throw std::bad_alloc();
    for (const std::int32_t floor : winners) lines.push_back(FormatResultLine(floor));
  }

  std::uint64_t ResultBytesPerWinner() const override { return bytesPerWinner; }

  std::vector<Message> messages;
  std::vector<std::u16string> lines;
  std::uint64_t bytesPerWinner = 40;
  bool failAppend = false;
};

}  // namespace floordraw::testing
