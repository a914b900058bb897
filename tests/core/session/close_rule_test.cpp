/*
 * Checks when the public draw window and the main window may close. ClosePublicDraw looks at the
 * session's state and at whether a box is open, asks through a callback where a record would be
 * lost, and answers Closed, Stays or AfterJob. MainWindowClose acts on that answer and remembers a
 * close that has to wait until the public window is gone. The tests bring a real PublicDrawSession
 * into each state through a View that runs jobs at once.
 */
#include "core/session/close_rule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/draw/draw_job.h"
#include "fake_window.h"
#include "platform/sha256.h"

namespace floordraw {
namespace {

// The public draw window as the session sees it; jobs run on the calling thread.
class View final : public PublicDrawView {
 public:
  std::u16string ReadField(PublicField field) override { return fields[field]; }
  void ShowRefusal(const Refusal&) override { ADD_FAILURE() << "refused"; }
  void ShowNote(std::u16string_view) override {}
  // The hook runs when the session has handed over its job but the job has not started, so
  // whatever it does happens during the draw. The job then finishes before this returns, and so
  // before Draw() returns.
  void RunJob(JobControl& job) override {
    if (duringJob) duringJob(job);
    job.Start();
  }
  void Changed() override {}

  // The defaults form a request the session accepts, 3 of the floors 1 to 30; a refusal would fail
  // the test through ShowRefusal.
  std::map<PublicField, std::u16string> fields{{PublicField::First, u"1"},
                                               {PublicField::Last, u"30"},
                                               {PublicField::Count, u"3"},
                                               {PublicField::Source, u"s"},
                                               {PublicField::Value, u"v"}};
  std::function<void(JobControl&)> duringJob;
};

enum class State { Empty, Unsaved, Saved };

TEST(ClosePublicDraw, AsksOnlyBeforeAnUnsavedRecordGoes) {
  const struct {
    const char* name;
    State state;
    bool boxOpen;
    // Also decides whether the question text is expected at all.
    std::optional<bool> answer;  // none: no question
    CloseOutcome outcome;
  } cases[] = {
      {"nothing drawn", State::Empty, false, std::nullopt, CloseOutcome::Closed},
      {"unsaved, no", State::Unsaved, false, false, CloseOutcome::Stays},
      {"unsaved, yes", State::Unsaved, false, true, CloseOutcome::Closed},
      {"saved", State::Saved, false, std::nullopt, CloseOutcome::Closed},
      {"a box of its own open", State::Unsaved, true, std::nullopt, CloseOutcome::Stays},
      {"a box open, nothing drawn", State::Empty, true, std::nullopt, CloseOutcome::Stays},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    View view;
    PublicDrawSession session(view, {testing::InlineServices(), platform::Sha256});
    if (c.state != State::Empty) {
      // The record comes from announcing first and then drawing. The ASSERT below ends the test if
      // none came about, as the unsaved and saved rows would mean nothing without it.
      session.Announce();
      session.Draw();
      ASSERT_TRUE(session.Drawn());
    }
    if (c.state == State::Saved) session.RecordSaved();
    std::vector<std::u16string> asked;
    const CloseOutcome outcome = ClosePublicDraw(session, c.boxOpen, [&](const Question& q) {
      asked.emplace_back(q.text);
      // A question in a row that expects none is answered yes, and the comparison of the asked
      // texts then reports it.
      return c.answer.value_or(true);
    });
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(asked, c.answer ? std::vector<std::u16string>{u"记录尚未保存，确定关闭吗？"}
                              : std::vector<std::u16string>{});
    // A record kept is still there.
    EXPECT_EQ(session.Drawn(), c.state != State::Empty);
  }
}

TEST(ClosePublicDraw, DuringADrawCancelsItAndPutsTheCloseOff) {
  View view;
  PublicDrawSession session(view, {testing::InlineServices(), platform::Sha256});
  session.Announce();
  // Stays empty if the hook never runs, which the comparison with AfterJob would then show.
  std::optional<CloseOutcome> outcome;
  view.duringJob = [&](JobControl&) {
    // A box is reported open here, yet the outcome is AfterJob and not Stays: a running draw is
    // considered before an open box.
    outcome = ClosePublicDraw(session, true, [](const Question&) {
      ADD_FAILURE() << "asked during the draw";
      return true;
    });
  };
  session.Draw();
  EXPECT_EQ(outcome, CloseOutcome::AfterJob);
  // The job still gets its Start() after the hook, but the cancelled draw leaves no record, and
  // the session keeps note that a close is waiting.
  EXPECT_FALSE(session.Drawn());
  EXPECT_TRUE(session.Closing().TakePutOff());
}

TEST(MainWindowClose, ThePublicWindowGoesFirstOrTheMainWindowStays) {
  const struct {
    const char* name;
    std::optional<CloseOutcome> publicWindow;  // none: not open
    bool mayClose;
    bool closeWhenPublicGone;
  } cases[] = {
      {"no public window", std::nullopt, true, false},
      {"public window closed", CloseOutcome::Closed, true, false},
      {"public window kept", CloseOutcome::Stays, false, false},
      {"public window closing after its draw", CloseOutcome::AfterJob, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindowClose rule;
    int asked = 0;
    std::function<CloseOutcome()> closePublic;
    // Without a public window the function stays empty, and MayClose has to cope with that.
    // Otherwise it counts its calls, so that asking twice would be noticed.
    if (c.publicWindow) closePublic = [&] { return ++asked, *c.publicWindow; };
    EXPECT_EQ(rule.MayClose(closePublic), c.mayClose);
    EXPECT_EQ(asked, c.publicWindow ? 1 : 0);
    EXPECT_EQ(rule.PublicGone(), c.closeWhenPublicGone);
    // Only once: a public window closed later by itself takes nothing with it.
    EXPECT_FALSE(rule.PublicGone());
  }
  // A close put off, then asked again and kept: the earlier one is forgotten.
  MainWindowClose rule;
  // AfterJob leaves a close pending and the Stays that follows clears it, so the public window's
  // later end must not close the main window.
  EXPECT_FALSE(rule.MayClose([] { return CloseOutcome::AfterJob; }));
  EXPECT_FALSE(rule.MayClose([] { return CloseOutcome::Stays; }));
  EXPECT_FALSE(rule.PublicGone());
}

}  // namespace
}  // namespace floordraw
