#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/draw/draw_job.h"
#include "core/session/draw_session.h"
#include "core/session/result_line.h"
#include "core/session/window.h"
#include "core/text/utf.h"

namespace floordraw::testing {

// A main window reduced to what the request logic sees: fields, boxes shown,
// lines held, and a log of every call in order. Its draw jobs run on the
// calling thread (see InlineServices), so a job has stopped once Start returns.
class FakeWindow final : public DrawWindow {
 public:
  std::u16string ReadField(Field field) override {
    static const std::map<Field, std::string> names = {
        {Field::StartFloor, "Edit1"}, {Field::EndFloor, "Edit2"}, {Field::DrawCount, "Edit3"}};
    log.push_back("read " + names.at(field));
    return fields[field];
  }
  void ClearResults() override {
    log.push_back("clear");
    lines.clear();
  }
  void ShowMessage(const Message& message) override {
    log.push_back("box " + ToUtf8(message.caption));
    messages.push_back(message);
  }
  void ShowWinners(Winners winners) override {
    log.push_back("lines " + std::to_string(winners.size()));
    if (failShow) throw std::bad_alloc();
    for (const std::int32_t floor : winners) lines.push_back(FormatResultLine(floor));
  }
  void RunJob(JobControl& job) override {
    log.push_back("job " + std::to_string(job.Wanted()));
    if (duringJob) duringJob(job);
    job.Start();
  }

  std::map<Field, std::u16string> fields;
  std::vector<std::string> log;
  std::vector<Message> messages;
  std::vector<std::u16string> lines;
  bool failShow = false;
  // Runs before the job starts, as a nested event loop would.
  std::function<void(JobControl&)> duringJob;
};

// Draw jobs on the calling thread, with no limit on memory.
inline DrawServices InlineServices() {
  return DrawServices{.availableMemory = {},
                      .largestBlockBytes = PTRDIFF_MAX,
                      .startThread = [](std::function<void()> body) { body(); }};
}

}  // namespace floordraw::testing
