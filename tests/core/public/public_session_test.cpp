/*
 * Drives a public draw from announcement to draw, replacements and verification, with a fake
 * window in place of the real one. The session pulls typed text from the view through ReadField
 * and pushes back refusals, notes, jobs and change notices, which the fake records for the checks.
 * Steps build on each other: a draw needs a standing announcement, a replacement needs a draw, and
 * an edit undoes the steps that depended on the field. Because jobs run inline, a hook called just
 * before a job starts is where the tests cancel, close or quit in the middle of a draw. The last
 * tests check number parsing and the shortened record preview without a session.
 */
#include "core/public/public_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/public/drand_round.h"
#include "core/public/post_texts.h"
#include "core/public/report_texts.h"
#include "core/public/verify_dialog_logic.h"
#include "core/text/errors.h"
#include "core/text/texts.h"
#include "core/text/utf.h"
#include "fake_window.h"
#include "public_draw_examples.h"
#include "public_support.h"

namespace floordraw {
namespace {

using testing::kSha256;

// The public draw window reduced to what the session sees. Jobs run on the
// calling thread.
class FakePublicView final : public PublicDrawView {
 public:
  // The map's operator[] makes a field that was not set read as empty text, so a test need only
  // fill in what it cares about.
  std::u16string ReadField(PublicField field) override { return fields[field]; }
  void ShowRefusal(const Refusal& refusal) override { refusals.push_back(refusal); }
  void ShowNote(std::u16string_view note) override {
    notes.emplace_back(note);
    // Keeps how many change notices had come when the latest note arrived, which lets a test prove
    // the window was refreshed before the note was shown. It stays -1 when no note came.
    changesBeforeNote = changes;
  }
  // The job is counted first, then the hook runs, then the job starts. A Cancel from the hook is
  // therefore in place before any work is done, and a cancelled job still counts in jobs. RunJob
  // returns only once the job has ended, so a test can check results on the next line.
  void RunJob(JobControl& job) override {
    ++jobs;
    if (duringJob) duringJob(job);
    job.Start();
  }
  void Changed() override { ++changes; }

  std::map<PublicField, std::u16string> fields;
  std::vector<Refusal> refusals;
  std::vector<std::u16string> notes;
  int changesBeforeNote = -1;
  std::function<void(JobControl&)> duringJob;
  int jobs = 0;
  int changes = 0;
};

// The parameters of the exclusions example record, as a host might type them.
class PublicSession : public ::testing::Test {
 protected:
  PublicSession() {
    // The untidy spellings are deliberate: stray spaces, full-width digits, and Chinese and ASCII
    // separators must still give the known record. They mean floors 1 to 30 without 1, 17, 18, 19
    // and 25, which leaves 25 eligible floors for 3 winners.
    view.fields = {{PublicField::First, u" 1"},
                   {PublicField::Last, u"３０"},
                   {PublicField::Count, u"3 "},
                   {PublicField::Exclude, u"25、17-19，1"},
                   {PublicField::Source, u"  比特币区块 900000 的哈希"},
                   {PublicField::Value, u"00000000000000000001a2b3c4d5e6f"}};
  }

  FakePublicView view;
  PublicDrawServices services{testing::InlineServices(), kSha256};
  // Members are initialised in declaration order, so view and services must stay above the session
  // built from them. The fields are filled in after that, in the constructor body, which works
  // because the session reads them when a step runs.
  PublicDrawSession session{view, services};
};

// Returns the first count lines with their line breaks: "a\nb\nc" and 2 give "a\nb\n", with end
// going 0, 2, 4. The record must hold at least count line breaks, since a failed find gives npos,
// and npos + 1 wraps round to 0.
std::string Lines(std::string_view record, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count; ++i) end = record.find('\n', end) + 1;
  return std::string(record.substr(0, end));
}

TEST_F(PublicSession, ThreeStepsGiveTheKnownRecordAndVerifyIt) {
  session.Announce();
  ASSERT_TRUE(view.refusals.empty());
  const std::string record(testing::kExclusionsRecord);
  // The announcement is the record's head with its fingerprint line.
  EXPECT_EQ(session.AnnouncementText(),
            Lines(record, 6) + record.substr(record.rfind("fingerprint")));
  EXPECT_NE(session.AnnouncementPost().find(session.AnnouncementText()), std::string::npos);
  EXPECT_FALSE(session.Drawn());

  session.Draw();
  session.AddReplacement();
  session.AddReplacement();
  ASSERT_TRUE(view.refusals.empty());
  EXPECT_EQ(session.Record(), record);
  // The winner count stays at 3 after the replacements, while Floors holds winners and
  // replacements together, winners first: 4, 10, 13, then 26, 28.
  EXPECT_EQ(session.WinnerCount(), 3u);
  EXPECT_EQ(std::vector<std::int32_t>(session.Floors().begin(), session.Floors().end()),
            (std::vector<std::int32_t>{4, 10, 13, 26, 28}));
  // One job for the draw and one for each of the two replacements; announcing runs none.
  EXPECT_EQ(view.jobs, 3);

  EXPECT_EQ(session.Verify(session.Record()), std::u16string(texts::kRecordVerified));
  std::string tampered = record;
  // The search text is 10 characters long, as is its substitute, so just the first winner changes
  // from 4 to 5 and the rest of the record keeps its place.
  tampered.replace(tampered.find("winners: 4"), 10, "winners: 5");
  const auto report = session.Verify(tampered);
  ASSERT_TRUE(report);
  // Only the winners differ: the fingerprint is the announcement's alone.
  EXPECT_EQ(*report, u"记录未通过验证：\n中奖楼层不一致\n  记录中：5, 10, 13\n  复算为：4, 10, 13")
      << ToUtf8(*report);
}

TEST_F(PublicSession, ReplacementsNeverMoveEarlierWinnersAndStopAtTheEligibleFloors) {
  // Floors 1 to 8 without floor 1 leave 7 eligible. Three winners and the four replacements below
  // use up exactly those 7, so the next request has no floor left to give.
  view.fields[PublicField::Last] = u"8";
  view.fields[PublicField::Exclude] = u"1";
  session.Announce();
  session.Draw();
  const std::vector<std::int32_t> first(session.Floors().begin(), session.Floors().end());
  for (int i = 0; i < 4; ++i) session.AddReplacement();
  ASSERT_TRUE(view.refusals.empty());
  const std::vector<std::int32_t> all(session.Floors().begin(), session.Floors().end());
  ASSERT_EQ(all.size(), 7u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
  // Skipping the 3 winners leaves the replacements, which the record must list in the order they
  // were drawn.
  EXPECT_NE(session.Record().find("replacements: " + FloorListText(std::span(all).subspan(3))),
            std::string::npos);

  const std::string before = session.Record();
  session.AddReplacement();
  ASSERT_EQ(view.refusals.size(), 1u);
  // The refusal carries the number of eligible floors, 7, and names the replacements rather than a
  // typed field. The record must come through unchanged.
  EXPECT_EQ(view.refusals[0],
            (Refusal{texts::EligibleReplacementsRefusal(7), PublicField::Replacements}));
  EXPECT_EQ(session.Record(), before);
}

TEST_F(PublicSession, RefusalsNameTheFieldAndKeepWhatWasThere) {
  // Each case spoils one field of an otherwise valid form, so the refusal can come from that field
  // alone. A count of 27 fits the 30 floors of the range but not the 25 left after exclusions,
  // which shows that the limit is taken from the eligible floors.
  const struct {
    const char* name;
    PublicField field;
    std::u16string typed;
    Refusal refusal;
  } cases[] = {
      {"first empty", PublicField::First, u" ", {u"必须输入起始楼层！", PublicField::First}},
      {"last not a number",
       PublicField::Last,
       u"3O",
       {u"终止楼层必须是 -2147483648 到 2147483647 之间的整数！", PublicField::Last}},
      {"count too large",
       PublicField::Count,
       u"2147483648",
       {u"抽奖数量必须是 -2147483648 到 2147483647 之间的整数！", PublicField::Count}},
      {"first above last",
       PublicField::First,
       u"31",
       {u"起始楼层不能大于终止楼层！", PublicField::First}},
      {"no winners", PublicField::Count, u"0", {u"抽奖数量至少要有 1 个！", PublicField::Count}},
      {"exclusion outside",
       PublicField::Exclude,
       u"1, 31",
       {u"排除楼层中的“31”不在起止楼层之间！", PublicField::Exclude}},
      {"more winners than floors",
       PublicField::Count,
       u"27",
       {texts::EligibleCountRefusal(25), PublicField::Count}},
      {"no source",
       PublicField::Source,
       u"　",
       {u"必须写明公开随机值的来源！", PublicField::Source}},
      {"a source with a character unseen",
       PublicField::Source,
       u"比特币区块 900000\u2060 的哈希",
       {u"公开随机值的来源中有字符 U+2060：它看不见，或者读起来和看上去不一样，请删去！",
        PublicField::Source, Uncheckable{Uncheckable::Kind::SourceCharacter, U'\u2060'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new view and session for each case keep the counts at one refusal and no change notice,
    // whatever the case before it did.
    FakePublicView refused;
    refused.fields = view.fields;
    refused.fields[c.field] = c.typed;
    PublicDrawSession s(refused, services);
    s.Announce();
    ASSERT_EQ(refused.refusals.size(), 1u);
    EXPECT_EQ(refused.refusals[0], c.refusal);
    EXPECT_FALSE(s.Announced());
    EXPECT_EQ(refused.changes, 0);
  }

  session.Announce();
  const std::string announced = session.AnnouncementText();
  // With a valid announcement standing, only the value can be refused. The four values are empty,
  // blank, split over two lines, and one holding both U+00A0 and U+200B; for the last the refusal
  // names U+200B, although U+00A0 comes first.
  for (const std::u16string value : {u"", u" \t", u"a\nb", u"0001\u00A0a2\u200Bb"}) {
    view.fields[PublicField::Value] = value;
    session.Draw();
  }
  ASSERT_EQ(view.refusals.size(), 4u);
  EXPECT_EQ(view.refusals[1], (Refusal{u"必须输入公开随机值！", PublicField::Value}));
  EXPECT_EQ(view.refusals[2], (Refusal{u"公开随机值只能写成一行！", PublicField::Value}));
  EXPECT_EQ(
      view.refusals[3],
      (Refusal{u"公开随机值中有字符 U+200B：值只能是用空格隔开的 ASCII 字母、数字和符号！",
               PublicField::Value, Uncheckable{Uncheckable::Kind::ValueCharacter, U'\u200B'}}));
  // Refused values leave the announcement as it was, so the host can correct the value and draw
  // without announcing again.
  EXPECT_EQ(session.AnnouncementText(), announced);
  EXPECT_FALSE(session.Drawn());
}

// A source that speaks of drand but names no one round is announced, and the
// host told so over the announcement shown, each time it is announced; a
// source naming its round, the round picker's among them, is not noted.
TEST_F(PublicSession, DrandWithoutOneRoundIsAnnouncedWithANote) {
  // A note is expected unless the source gives quicknet and a single round written as plain
  // digits, or does not speak of drand at all. "34,989,412" does not pass as one round, and
  // neither do two rounds side by side.
  const struct {
    const char* name;
    std::u16string source;
    bool noted;
  } cases[] = {
      {"no round", u"drand 的下一轮", true},
      {"a separator in the round", u"drand quicknet 第 34,989,412 轮", true},
      {"two rounds", u"DRAND quicknet round 7, round 8", true},
      {"quicknet left out", u"drand 第 34989412 轮", true},
      {"one round", u"drand quicknet round 34989412", false},
      {"the round picker's", QuicknetSource(99'999'999), false},
      {"not drand", u"比特币区块 900000 的哈希", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePublicView noted;
    noted.fields = view.fields;
    noted.fields[PublicField::Source] = c.source;
    PublicDrawSession s(noted, services);
    s.Announce();
    EXPECT_TRUE(s.Announced());
    EXPECT_TRUE(noted.refusals.empty());
    if (!c.noted) {
      EXPECT_TRUE(noted.notes.empty());
      continue;
    }
    EXPECT_EQ(noted.notes, std::vector<std::u16string>{std::u16string(texts::kDrandNoRoundNote)});
    // Exactly one change notice came before the note, so the window already had the announcement
    // to show when the note appeared.
    EXPECT_EQ(noted.changesBeforeNote, 1);
    // Announcing the same source again must repeat the note, even though the announcement itself
    // is unchanged.
    s.Announce();
    EXPECT_EQ(noted.notes.size(), 2u);
  }
}

TEST_F(PublicSession, AnEditDropsWhatNoLongerMatchesIt) {
  session.Announce();
  session.Draw();
  ASSERT_TRUE(session.AskBeforeClosing());

  // The value: the draw goes, the announcement stays.
  session.FieldEdited(PublicField::Value);
  EXPECT_TRUE(session.Announced());
  EXPECT_FALSE(session.Drawn());
  EXPECT_TRUE(session.Record().empty());
  EXPECT_TRUE(session.Floors().empty());
  EXPECT_FALSE(session.AskBeforeClosing());

  // Any parameter: both go, and a draw waits for a new announcement.
  for (const PublicField field : {PublicField::First, PublicField::Last, PublicField::Count,
                                  PublicField::Exclude, PublicField::Source}) {
    // Each pass has to announce and draw afresh, because the edit in the pass before dropped both.
    session.Announce();
    session.Draw();
    // Counted after the draw, so the difference below belongs to the edit alone: one notice,
    // although announcement and draw go together.
    const int changes = view.changes;
    session.FieldEdited(field);
    EXPECT_EQ(view.changes, changes + 1);
    EXPECT_FALSE(session.Announced());
    EXPECT_TRUE(session.AnnouncementText().empty());
    EXPECT_FALSE(session.Drawn());
    session.Draw();
    EXPECT_FALSE(session.Drawn());
  }
  // Nothing to drop: nothing to show again.
  const int changes = view.changes;
  // The loop ended with neither announcement nor draw, so this edit has nothing to drop and must
  // not make the window refresh.
  session.FieldEdited(PublicField::Count);
  EXPECT_EQ(view.changes, changes);
}

TEST_F(PublicSession, TheSameAnnouncementAgainKeepsTheDraw) {
  session.Announce();
  session.Draw();
  // FieldEdited is not called here, so it is Announce itself that decides. Both spellings mean 1,
  // 17, 18, 19 and 25, the announcement comes out the same, and the draw made under it still
  // holds.
  view.fields[PublicField::Exclude] = u"1,17..19,25";  // the same floors written otherwise
  session.Announce();
  EXPECT_TRUE(session.Drawn());
  // Leaving out 25 makes that floor eligible, 26 floors instead of 25. The earlier winners no
  // longer belong to what is announced, so the draw goes.
  view.fields[PublicField::Exclude] = u"1,17..19";
  session.Announce();
  EXPECT_TRUE(session.Announced());
  EXPECT_FALSE(session.Drawn());
}

TEST_F(PublicSession, UnsavedUntilSavedAndAgainAfterAReplacement) {
  session.Announce();
  EXPECT_FALSE(session.AskBeforeClosing());
  session.Draw();
  EXPECT_TRUE(session.AskBeforeClosing());
  session.RecordSaved();
  EXPECT_FALSE(session.AskBeforeClosing());
  // A replacement changes the record, so the copy saved before no longer covers it and closing
  // must ask again.
  session.AddReplacement();
  EXPECT_TRUE(session.AskBeforeClosing());
}

TEST_F(PublicSession, ACancelledOrFailedDrawLeavesTheEarlierOne) {
  session.Announce();
  session.Draw();
  const std::string record = session.Record();
  // The cancel arrives before the job starts. The replacement is then given up whole and the
  // record stays as it was, with nothing half added.
  view.duringJob = [](JobControl& job) { job.Cancel(); };
  session.AddReplacement();
  EXPECT_EQ(session.Record(), record);
  // A cancelled verification gives no report at all, which callers must keep apart from a report
  // that the record failed.
  EXPECT_EQ(session.Verify(record), std::nullopt);
  view.duringJob = {};

  PublicDrawServices starved = services;
  // Only the copy of the services reports 16 bytes of free memory. The draw has to throw before it
  // hands a job to the view, hence no jobs counted, and must not leave the session marked as
  // drawing.
  starved.draw.availableMemory = [] { return std::uint64_t{16}; };
  FakePublicView small;
  small.fields = view.fields;
  PublicDrawSession s(small, starved);
  s.Announce();
  EXPECT_THROW(s.Draw(), EOutOfMemory);
  EXPECT_EQ(small.jobs, 0);
  EXPECT_FALSE(s.Drawn());
  EXPECT_FALSE(s.Drawing());
}

TEST_F(PublicSession, TheListLimitRefusesBeforeDrawing) {
  // The capacity does not stop the announcement. The draw of three winners throws before RunJob is
  // reached, so no work is done for a result that could not be listed.
  session.SetResultCapacity({8, 2});
  session.Announce();
  EXPECT_THROW(session.Draw(), EOutOfMemory);
  EXPECT_EQ(view.jobs, 0);
}

// Verifying lists nothing, so a list that shows two lines does not bound it.
TEST_F(PublicSession, VerifyingTakesNoListLimit) {
  session.SetResultCapacity({8, 2});
  const std::string record(testing::kExclusionsRecord);
  EXPECT_EQ(session.Verify(record), std::u16string(texts::kRecordVerified));
  std::string unreadable = record;
  // A leading zero is enough to make the record unreadable, and the report then names the line and
  // the text at fault instead of comparing winners.
  unreadable.replace(unreadable.find("winners: 4"), 10, "winners: 04");
  const auto report = session.Verify(unreadable);
  ASSERT_TRUE(report);
  EXPECT_TRUE(report->starts_with(u"记录无法读取：第 8 行：中奖楼层中的“04”")) << ToUtf8(*report);
  // Both calls ran a job, the one with the unreadable record included.
  EXPECT_EQ(view.jobs, 2);
}

TEST_F(PublicSession, RecordLineEndsForEachPlatform) {
  session.Announce();
  session.Draw();
  const std::string crlf = session.RecordWithLineEnds("\r\n");
  std::string back;
  // Undoes the conversion by dropping each carriage return, and requires a line feed right after
  // it. Reading crlf[i + 1] at the last character is defined for std::string and gives a null
  // character, so a trailing carriage return would fail the check.
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r') {
      ASSERT_EQ(crlf[i + 1], '\n');
      continue;
    }
    back += crlf[i];
  }
  EXPECT_EQ(back, session.Record());
  // Verification must take a record with either kind of line end, since hosts may pass on one
  // saved on another platform.
  EXPECT_EQ(session.Verify(crlf), std::u16string(texts::kRecordVerified));
}

// A close or a quit asked while a job runs cancels it; a close is put off
// until the job's runner has returned and then done once, a quit never is.
TEST_F(PublicSession, CloseWhileIdleDecidesNowAndWhileRunningWaitsForTheJob) {
  enum class Asked { Nothing, Close, CloseTwice, Quit };
  const struct {
    const char* name;
    Asked asked;
    std::vector<CloseStep> steps;  // what each close during the job gave
    bool putOff;
  } cases[] = {
      {"nothing asked", Asked::Nothing, {}, false},
      {"closed", Asked::Close, {CloseStep::AfterJob}, true},
      {"closed twice", Asked::CloseTwice, {CloseStep::AfterJob, CloseStep::AfterJob}, true},
      {"quit", Asked::Quit, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakePublicView v;
    v.fields = view.fields;
    PublicDrawSession s(v, services);
    s.Announce();
    // An announcement alone is nothing to lose, so a close while idle goes ahead at once.
    EXPECT_EQ(s.AskClose(), CloseStep::Now);
    std::vector<CloseStep> steps;
    bool runningMeanwhile = false;
    // The hook runs inside s.Draw(), which is the only moment these tests have to ask while a job
    // is under way. It captures by reference, so the session and the lists must outlive the draw.
    v.duringJob = [&](JobControl&) {
      if (c.asked == Asked::Quit) s.Closing().Quit();
      if (c.asked == Asked::Close || c.asked == Asked::CloseTwice) steps.push_back(s.AskClose());
      if (c.asked == Asked::CloseTwice) steps.push_back(s.AskClose());
      runningMeanwhile = s.Drawing();
    };
    s.Draw();
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_EQ(steps, c.steps);
    // Cancelled: nothing drawn, nothing to lose.
    EXPECT_EQ(s.Drawn(), c.asked == Asked::Nothing);
    EXPECT_FALSE(s.Drawing());
    // Taking the put-off close also clears it, so two requests during one job still lead to a
    // single close, and the second take finds nothing.
    EXPECT_EQ(s.Closing().TakePutOff(), c.putOff);
    EXPECT_FALSE(s.Closing().TakePutOff());
    // Only the undisturbed draw left an unsaved record, so only there must the window ask first.
    // After a cancelled draw it can close directly.
    EXPECT_EQ(s.AskClose(), c.asked == Asked::Nothing ? CloseStep::AskFirst : CloseStep::Now);
  }
}

TEST_F(PublicSession, ACloseLeftOverFromAnEarlierJobIsNotDoneAfterTheNext) {
  session.Announce();
  // The close asked here is left untaken on purpose. The next draw must forget it, or the window
  // would close after a job during which nobody asked for that.
  view.duringJob = [&](JobControl&) { EXPECT_EQ(session.AskClose(), CloseStep::AfterJob); };
  session.Draw();
  view.duringJob = {};
  session.Draw();
  EXPECT_TRUE(session.Drawn());
  EXPECT_FALSE(session.Closing().TakePutOff());
  EXPECT_EQ(session.AskClose(), CloseStep::AskFirst);
  session.RecordSaved();
  EXPECT_EQ(session.AskClose(), CloseStep::Now);
  EXPECT_EQ(UnsavedCloseQuestion().text, texts::kUnsavedClose);
  EXPECT_EQ(UnsavedCloseQuestion().caption, texts::kQuestionCaption);
}

// What each step leaves the window showing, and which buttons take a click.
TEST_F(PublicSession, ViewStateFollowsTheSteps) {
  // The cases run in order on one session, each starting from the state the one before left:
  // announced, 3 floors, then 4. Moving or removing a case changes what the later ones should
  // expect.
  const struct {
    const char* name;
    std::function<void(PublicDrawSession&)> step;
    bool announced;
    bool drawn;
    std::size_t floors;
  } cases[] = {
      {"nothing yet", [](PublicDrawSession&) {}, false, false, 0},
      {"announced", [](PublicDrawSession& s) { s.Announce(); }, true, false, 0},
      {"drawn", [](PublicDrawSession& s) { s.Draw(); }, true, true, 3},
      {"a replacement", [](PublicDrawSession& s) { s.AddReplacement(); }, true, true, 4},
      {"value edited", [](PublicDrawSession& s) { s.FieldEdited(PublicField::Value); }, true, false,
       0},
      {"source edited", [](PublicDrawSession& s) { s.FieldEdited(PublicField::Source); }, false,
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.step(session);
    const PublicViewState state = session.ViewState();
    EXPECT_EQ(state.announcement, FromUtf8(session.AnnouncementText()));
    EXPECT_EQ(state.announcement.empty(), !c.announced);
    EXPECT_EQ(state.copyPost, c.announced);
    EXPECT_EQ(state.draw, c.announced);
    EXPECT_EQ(state.replacement, c.drawn);
    EXPECT_EQ(state.copyRecord, c.drawn);
    EXPECT_EQ(state.saveRecord, c.drawn);
    EXPECT_EQ(state.floors.size(), c.floors);
    // A replacement raises the number of floors to 4 but not the winner count, so the window can
    // tell where the winners end in the list.
    EXPECT_EQ(state.winnerCount, c.drawn ? 3u : 0u);
    EXPECT_EQ(state.record, PreviewText(session.Record()));
    EXPECT_EQ(state.record.empty(), !c.drawn);
  }
}

// The verification dialog's steps: what each shows again, what is verified,
// and the report kept only while it is about the record shown.
TEST_F(PublicSession, VerificationStepsShowWhatTheyChange) {
  RecordVerification verification(session);
  const std::string record(testing::kExclusionsRecord);
  std::string tampered = record;
  tampered.replace(tampered.find("winners: 4"), 10, "winners: 5");
  // The added spaces alone reach the largest typed paste, so with the record in front the text is
  // over the limit and must be taken as data instead of being typed into the box.
  const std::u16string large =
      FromUtf8(record) + std::u16string(RecordInput::kLargestTypedPaste, u' ');

  verification.Typed(FromUtf8(tampered));
  VerifyStep step = verification.Verify();
  EXPECT_TRUE(step.report && !step.input);
  const std::u16string differs = verification.Report();
  EXPECT_NE(differs, texts::kRecordVerified);
  // The dialog's report has to match the one made directly from the same text and hash, so going
  // through the session adds or loses nothing.
  EXPECT_EQ(differs, VerificationReport(*VerifyRecord(tampered, kSha256)));

  // A typed paste is the box's own: nothing shown again, the report stays.
  step = verification.Paste(u"first: 1\n");
  EXPECT_FALSE(step.input || step.report || step.taken);
  EXPECT_EQ(verification.Report(), differs);

  // Bytes that are not text give a warning and touch nothing else: the typed record and the report
  // about it both stay.
  step = verification.Open("\xff\xfe", u"bad.txt");
  EXPECT_EQ(step.warning, texts::kRecordNotText);
  EXPECT_FALSE(step.input || step.report);
  EXPECT_EQ(verification.Report(), differs);
  EXPECT_EQ(verification.Input().Record(), ToUtf8(FromUtf8(tampered)));

  // The opened file replaces the record, so the report on the typed one is dropped with it and
  // both parts are shown again.
  step = verification.Open(record, u"record.txt");
  EXPECT_TRUE(step.input && step.report && step.warning.empty());
  EXPECT_TRUE(verification.Report().empty());
  EXPECT_TRUE(verification.Input().HoldsData());
  // Typing over a preview changes nothing verified.
  verification.Typed(u"x");
  EXPECT_EQ(verification.Input().Record(), record);
  verification.Verify();
  EXPECT_EQ(verification.Report(), texts::kRecordVerified);

  // A cancelled verification keeps the report it had.
  view.duringJob = [&](JobControl&) {
    EXPECT_TRUE(verification.Running());
    EXPECT_FALSE(verification.Closing().Ask());
  };
  step = verification.Verify();
  EXPECT_FALSE(step.report);
  EXPECT_EQ(verification.Report(), texts::kRecordVerified);
  EXPECT_TRUE(verification.Closing().TakePutOff());
  EXPECT_FALSE(verification.Closing().TakePutOff());
  view.duringJob = {};
  EXPECT_TRUE(verification.Closing().Ask());

  // A small paste over data held empties the box for typing.
  step = verification.Paste(u"first: 1\n");
  EXPECT_TRUE(step.input && step.report && !step.taken);
  EXPECT_FALSE(verification.Input().HoldsData());
  EXPECT_TRUE(verification.Report().empty());

  // The whole paste is kept as the record, trailing spaces included, even though the box does not
  // take it as typing.
  step = verification.Paste(large);
  EXPECT_TRUE(step.input && step.report && step.taken);
  EXPECT_EQ(verification.Input().Record(), ToUtf8(large));

  // Verifying first gives Clear a report to remove as well as the data.
  verification.Verify();
  step = verification.Clear();
  EXPECT_TRUE(step.input && step.report);
  EXPECT_TRUE(verification.Report().empty());
  EXPECT_FALSE(verification.Input().HoldsData());
  EXPECT_TRUE(verification.Input().Record().empty());
}

TEST(PublicNumberFields, MainWindowTextsThatPrefill) {
  // Readable numbers come back in plain form, so "007" gives "7" and full-width digits become
  // ASCII. Text that is empty, broken by a space, a lone minus or beyond 32 bits fills in nothing.
  const struct {
    std::u16string_view typed;
    std::optional<std::u16string> filled;
  } cases[] = {
      {u"42", u"42"},
      {u"007", u"7"},
      {u"-3", u"-3"},
      {u"１２", u"12"},
      {u"", std::nullopt},
      {u"4 2", std::nullopt},
      {u"99999999999", std::nullopt},
      {u"-", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberFromMainWindow(c.typed), c.filled) << ToUtf8(c.typed);
  }
  // Both ends of the 32-bit range must parse, the lower one with a full-width minus. std::get
  // throws if the field was refused, which would fail the test.
  EXPECT_EQ(std::get<std::int32_t>(ParseNumberField(u"－2147483648", PublicField::First)),
            INT32_MIN);
  EXPECT_EQ(std::get<std::int32_t>(ParseNumberField(u"2147483647", PublicField::Last)), INT32_MAX);
  EXPECT_TRUE(std::holds_alternative<Refusal>(ParseNumberField(u"--1", PublicField::Last)));
  EXPECT_TRUE(std::holds_alternative<Refusal>(ParseNumberField(u"+1", PublicField::Last)));
}

TEST(PublicPreview, LongLinesAreCutAfterWholeFloorsWithTheirCount) {
  // With a limit of 20, "winners: 10, 20, 30, 40" has 23 characters and is cut at the last comma
  // that fits, after 30. The count of 4 is the commas in the whole line plus one. With 13,
  // "winners: 1, 23" goes back to 1, since cutting at the limit would show a floor 2 that is not
  // there. The limit counts UTF-16 units: 3 units hold one emoji and half of the next, and the
  // half is dropped.
  const struct {
    const char* name;
    std::string_view text;  // UTF-8
    std::size_t maxLineChars;
    std::u16string_view shown;
  } cases[] = {
      {"short lines", "a\nwinners: 1, 2\n", 40, u"a\nwinners: 1, 2\n"},
      {"cut after the last whole floor", "first: 1\nwinners: 10, 20, 30, 40\nfingerprint: ab", 20,
       u"first: 1\nwinners: 10, 20, 30 …（共 4 个楼层，完整内容请复制或保存）\nfingerprint: ab"},
      {"a line as long as allowed", "winners: 1, 2", 13, u"winners: 1, 2"},
      {"one character more", "winners: 1, 23", 13,
       u"winners: 1 …（共 2 个楼层，完整内容请复制或保存）"},
      // Characters are counted, not bytes: 13 of them in 23 bytes.
      {"Chinese counted by character", "source: 比特币区块", 13, u"source: 比特币区块"},
      {"a comma right at the limit", "winners: 楼1, 楼2, 楼3", 11,
       u"winners: 楼1 …（共 3 个楼层，完整内容请复制或保存）"},
      // No comma to cut at: the cut keeps a surrogate pair whole.
      {"no pair split", "😀😀😀", 3, u"😀 …（共 1 个楼层，完整内容请复制或保存）"},
      {"malformed bytes shown as U+FFFD", "ab\xFF\xC0xy", 10, u"ab\uFFFD\uFFFDxy"},
      {"empty", "", 10, u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PreviewText(c.text, c.maxLineChars), c.shown) << c.name;
  }
  // A million winners show as a line of bounded length.
  std::string line = "winners: ";
  // Each entry ends with a comma, the last one too, so a million commas plus one give the 1000001
  // expected below.
  for (int i = 0; i < 1'000'000; ++i) line += "1234567, ";
  const std::u16string shown = PreviewText(line);
  // The bound covers the cut line with its closing remark, for a source line of about nine million
  // characters.
  EXPECT_LT(shown.size(), 2100u);
  EXPECT_TRUE(shown.ends_with(u"（共 1000001 个楼层，完整内容请复制或保存）"));
}

}  // namespace
}  // namespace floordraw
