// The public draw window's logic, whatever draws it on screen: the three
// steps (announce, draw, verify), what each keeps, and when it is dropped.
// A window forwards its buttons and edits here and shows what this holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/draw/draw_job.h"
#include "core/draw/draw_services.h"
#include "core/public/public_draw.h"
#include "core/public/public_input.h"
#include "core/public/public_record.h"

namespace floordraw {

// What the session needs of the window.
class PublicDrawView {
 public:
  virtual ~PublicDrawView() = default;
  virtual std::u16string ReadField(PublicField field) = 0;
  // A modal warning naming the problem; once dismissed, the focus goes to
  // the field at fault (Replacements: the button that adds one).
  virtual void ShowRefusal(const Refusal& refusal) = 0;
  // A modal warning about what was just done, which stands.
  virtual void ShowNote(std::u16string_view note) = 0;
  // As DrawWindow::RunJob: the draws and the verifications.
  virtual void RunJob(JobControl& job) = 0;
  // What the session holds has changed: show it again.
  virtual void Changed() = 0;
};

struct PublicDrawServices {
  DrawServices draw;
  Sha256Function sha256 = nullptr;
};

// The text a number field is filled with from a main window's field that
// holds a number; none when it holds anything else.
std::optional<std::u16string> NumberFromMainWindow(std::u16string_view text);

// The longest line a preview shows whole, in UTF-16 code units.
inline constexpr std::size_t kPreviewLineChars = 2000;

// A UTF-8 text to show in place of one too long to lay out: each line longer
// than `maxLineChars` UTF-16 code units cut at its last comma that fits, with
// a note giving its items, one more than its commas (the floors of a winners
// or replacements line, not of a range like 17..19), and where the whole of
// it is. Only what is shown is converted, so a record of millions of floors
// costs a scan.
std::u16string PreviewText(std::string_view text, std::size_t maxLineChars = kPreviewLineChars);

// What the window shows, computed from what the session holds: the boxes'
// texts, the winners' list, and which buttons take a click.
struct PublicViewState {
  std::u16string announcement;
  std::span<const std::int32_t> floors;  // the winners, then the replacements
  std::size_t winnerCount = 0;
  std::u16string record;  // its preview
  bool copyPost = false;
  bool draw = false;
  bool replacement = false;
  bool copyRecord = false;
  bool copyLink = false;
  bool saveRecord = false;
};

// What a close asked of the window does.
enum class CloseStep {
  Now,       // nothing would be lost: the window goes
  AskFirst,  // a record never saved: it goes once the user says yes
  AfterJob,  // the running job is cancelled; the close waits for it
};

class PublicDrawSession {
 public:
  PublicDrawSession(PublicDrawView& view, PublicDrawServices services);

  // What the window's list can take; none: no limit.
  void SetResultCapacity(ResultListCapacity capacity) { capacity_ = capacity; }

  // Step one: reads the five parameters and announces, or refuses. A source
  // that speaks of drand but names no round is announced with a note.
  void Announce();
  // Step two: draws the winners from the announcement and the public value.
  void Draw();
  // The next replacement winner; earlier winners never change.
  void AddReplacement();
  // A field was edited: a parameter drops the announcement and the draw, the
  // public value the draw, so a record never mixes two of them.
  void FieldEdited(PublicField field);

  // Step three: the report on a record; none when cancelled. The record is
  // the job's own, since a cancelled job may still be reading it.
  std::optional<std::u16string> Verify(std::string record);
  // The same, the outcome itself: a record that verified comes with its
  // floors for the audience to look theirs up in.
  std::optional<RecordOutcome> VerifyOutcome(std::string record);

  bool Drawing() const { return closing_.Running(); }
  void Cancel() { closing_.Cancel(); }
  // Closing the window or its verification while a job runs.
  CloseGate& Closing() { return closing_; }
  // Asked to close: cancels a running job, whose runner then takes the close
  // from Closing(); otherwise says whether to ask first.
  CloseStep AskClose();

  bool Announced() const { return announcement_.has_value(); }
  // The six lines and the fingerprint, UTF-8; empty before the announcement.
  const std::string& AnnouncementText() const { return announcementText_; }
  // The announcement with the words a host posts around it.
  std::string AnnouncementPost() const;

  bool Drawn() const { return plan_.has_value(); }
  // The winners, then the replacements, in draw order.
  std::span<const std::int32_t> Floors() const { return floors_; }
  std::size_t WinnerCount() const;
  // The record, UTF-8, lines ending in "\n"; empty before a draw.
  const std::string& Record() const { return record_; }
  // The record with its lines ended by `lineEnd`, "\n" or "\r\n", as it is
  // copied or saved.
  std::string RecordWithLineEnds(std::string_view lineEnd) const;
  // What 复制记录 copies: the record, then its link to the verification page
  // when it fits one (RecordPost). UTF-8, lines ending in "\n".
  std::string RecordPost() const;
  // What 复制核对链接 copies; none when the record is too large for a link,
  // which the window says in kRecordTooLargeForLink.
  std::optional<std::string> RecordLink() const;

  PublicViewState ViewState() const;

  // The record was written to a file: closing need not ask.
  void RecordSaved() { unsaved_ = false; }
  // Closing would lose a record never saved.
  bool AskBeforeClosing() const { return unsaved_; }

 private:
  void Drop(bool announcement);
  void Run(PublicPlan plan);

  PublicDrawView& view_;
  PublicDrawServices services_;
  ResultListCapacity capacity_{0, UINT64_MAX};
  std::optional<Announcement> announcement_;
  std::string announcementText_;
  std::optional<PublicPlan> plan_;
  Winners floors_;
  std::string record_;
  bool unsaved_ = false;
  CloseGate closing_;
};

}  // namespace floordraw
