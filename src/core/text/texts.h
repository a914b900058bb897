// Every text the windows and their boxes show, the post they copy and a
// verification's report, defined once: the front-ends and the core put these
// together and never spell one again. The command line's English usage and
// errors stay in command_line.cpp, a record's keys with its grammar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/digits.h"

namespace floordraw::texts {

inline void AppendPart(std::u16string& text, std::u16string_view part) {
  text += part;
}

inline void AppendPart(std::u16string& text, std::uint64_t number) {
  AppendInt(text, number);
}

// A text with values in it, put together from its parts, numbers written in
// decimal: Joined(kLineOpen, 12, kLineClose) is "第 12 行：".
template <class... Parts>
std::u16string Joined(const Parts&... parts) {
  std::u16string text;
  (AppendPart(text, parts), ...);
  return text;
}

// The program's version, as the command line reports it.
inline constexpr std::string_view kVersion = FLOORDRAW_VERSION;

// The main window.
inline constexpr std::u16string_view kWindowCaption = u"Quisbarn！博客楼层抽奖程序 1.0";
inline constexpr std::u16string_view kStartFloorLabel = u"起始楼层：";
inline constexpr std::u16string_view kEndFloorLabel = u"终止楼层：";
inline constexpr std::u16string_view kDrawCountLabel = u"抽奖数量：";
inline constexpr std::u16string_view kResultsLabel = u"抽奖结果：";
inline constexpr std::u16string_view kCreditLabel = u"程序制作：Quisbarn！";
inline constexpr std::u16string_view kStartButton = u"开始抽奖！";

inline constexpr std::u16string_view kMissingInput = u"必须要输入全部内容才能抽奖！";
inline constexpr std::u16string_view kMissingInputCaption = u"提示";
inline constexpr std::u16string_view kRangeRefusal = u"终止楼层不能小于起始楼层！";
inline constexpr std::u16string_view kCountRefusal = u"起止楼层的总数少于或等于抽奖数，不能抽奖！";
inline constexpr std::u16string_view kRefusalCaption = u"错误";

// "幸运楼层：%d"; the colon is full-width.
inline constexpr std::u16string_view kResultLinePrefix = u"幸运楼层：";

inline constexpr std::u16string_view kRangeError = u"Range check error";
inline constexpr std::u16string_view kOutOfMemory = u"Out of memory";
inline constexpr std::u16string_view kInvalidIntegerOpen = u"''";
inline constexpr std::u16string_view kInvalidIntegerClose = u"'' is not a valid integer value";

inline constexpr std::u16string_view kApplicationErrorCaption = u"Application Error";
// A failure before the window opens: "Exception %1 in module %2.\n%3".
inline constexpr std::u16string_view kStartupFailureOpen = u"Exception ";
inline constexpr std::u16string_view kStartupFailureMiddle = u" in module ";
inline constexpr std::u16string_view kStartupFailureClose = u".\n";

// The result list's context menu.
inline constexpr std::u16string_view kCopyMenu = u"复制(&C)";
inline constexpr std::u16string_view kSelectAllMenu = u"全选(&A)";

// The progress dialog of a long draw.
inline constexpr std::u16string_view kProgressCaption = u"正在抽奖";
inline constexpr std::u16string_view kProgressCancel = u"取消";
// "已抽出 %1 / %2 个幸运楼层"
inline constexpr std::u16string_view kProgressOpen = u"已抽出 ";
inline constexpr std::u16string_view kProgressMiddle = u" / ";
inline constexpr std::u16string_view kProgressClose = u" 个幸运楼层";
std::u16string ProgressText(std::uint64_t drawn, std::uint64_t wanted);

// The public draw's refusals.
inline constexpr std::u16string_view kPublicRangeRefusal = u"起始楼层不能大于终止楼层！";
inline constexpr std::u16string_view kPublicCountRefusal = u"抽奖数量至少要有 1 个！";
inline constexpr std::u16string_view kReplacementsNegative = u"候补数量不能小于 0！";
inline constexpr std::u16string_view kSourceEmpty = u"必须写明公开随机值的来源！";
inline constexpr std::u16string_view kSourceLineBreak = u"公开随机值的来源只能写成一行！";
inline constexpr std::u16string_view kValueEmpty = u"必须输入公开随机值！";
inline constexpr std::u16string_view kValueLineBreak = u"公开随机值只能写成一行！";
// What the audience could not check, the character written "U+200B":
// "公开随机值的来源中有字符 %1：…请删去！", "公开随机值中有字符 %1：…！".
inline constexpr std::u16string_view kSourceCharacterOpen = u"公开随机值的来源中有字符 ";
inline constexpr std::u16string_view kSourceCharacterClose =
    u"：它看不见，或者读起来和看上去不一样，请删去！";
std::u16string SourceCharacterRefusal(std::u16string_view character);
inline constexpr std::u16string_view kValueCharacterOpen = u"公开随机值中有字符 ";
inline constexpr std::u16string_view kValueCharacterClose =
    u"：值只能是用空格隔开的 ASCII 字母、数字和符号！";
std::u16string ValueCharacterRefusal(std::u16string_view character);
// "来源指定了 drand quicknet 第 %1 轮：公开随机值要原样填写这一轮的 randomness（…）！"
inline constexpr std::u16string_view kRoundRandomnessOpen = u"来源指定了 drand quicknet 第 ";
inline constexpr std::u16string_view kRoundRandomnessClose =
    u" 轮：公开随机值要原样填写这一轮的 randomness（64 位小写十六进制）！";
std::u16string RoundRandomnessRefusal(std::uint64_t round);
// Told once an announcement is made whose source the verification page
// reads no round from.
inline constexpr std::u16string_view kDrandNoRoundNote =
    u"来源提到了 drand，但读不出唯一的 quicknet 轮次（应写作“drand quicknet 第 N 轮”，N "
    u"不带分隔符）：核对网页不会替观众查这一轮。";
inline constexpr std::u16string_view kNoteCaption = u"提示";
// "排除楼层中的“%s”…": the item as typed between the quotes.
inline constexpr std::u16string_view kExcludeItemOpen = u"排除楼层中的“";
inline constexpr std::u16string_view kExcludeUnreadableClose = u"”无法识别！";
inline constexpr std::u16string_view kExcludeReversedClose = u"”前一个楼层大于后一个楼层！";
inline constexpr std::u16string_view kExcludeOutsideClose = u"”不在起止楼层之间！";
// "抽奖数量多于可抽的楼层数（%1 个），不能抽奖！"
inline constexpr std::u16string_view kEligibleCountOpen = u"抽奖数量多于可抽的楼层数（";
std::u16string EligibleCountRefusal(std::uint64_t eligible);
// "抽奖数量与候补数量之和多于可抽的楼层数（%1 个），不能抽奖！"
inline constexpr std::u16string_view kEligibleReplacementsOpen =
    u"抽奖数量与候补数量之和多于可抽的楼层数（";
inline constexpr std::u16string_view kEligibleClose = u" 个），不能抽奖！";
std::u16string EligibleReplacementsRefusal(std::uint64_t eligible);

// A number field of the public draw's window: "必须输入%1！" and
// "%1必须是 … 的整数！", with the field's name.
inline constexpr std::u16string_view kPublicFirstName = u"起始楼层";
inline constexpr std::u16string_view kPublicLastName = u"终止楼层";
inline constexpr std::u16string_view kPublicCountName = u"抽奖数量";
inline constexpr std::u16string_view kPublicReplacementsName = u"候补数量";
inline constexpr std::u16string_view kNumberMissingOpen = u"必须输入";
inline constexpr std::u16string_view kNumberMissingClose = u"！";
inline constexpr std::u16string_view kNumberUnreadableClose =
    u"必须是 -2147483648 到 2147483647 之间的整数！";

// The public draw's window and the menu items that lead to it. Access keys
// are written after the text, as Chinese Windows writes them; the two save
// items never show together, so they share theirs.
inline constexpr std::u16string_view kPublicDrawMenu = u"公开抽奖(&P)…";
inline constexpr std::u16string_view kSaveAsMenu = u"另存为(&S)…";
inline constexpr std::u16string_view kSaveSelectionAsMenu = u"所选内容另存为(&S)…";
inline constexpr std::u16string_view kPublicDrawCaption = u"公开抽奖";
inline constexpr std::u16string_view kStepAnnounce = u"第一步：截止前发布公告";
inline constexpr std::u16string_view kStepDraw = u"第二步：截止后开奖";
inline constexpr std::u16string_view kStepVerify = u"第三步：验证记录";
inline constexpr std::u16string_view kExcludeLabel = u"排除楼层：";
inline constexpr std::u16string_view kExcludeHint = u"例如 1，17-19、25";
inline constexpr std::u16string_view kSourceLabel = u"随机值来源：";
inline constexpr std::u16string_view kSourceHint = u"例如 2026年12月20日 福彩3D 开奖号码";
inline constexpr std::u16string_view kAnnounceButton = u"生成公告";
inline constexpr std::u16string_view kCopyPostButton = u"复制公告帖";
inline constexpr std::u16string_view kAnnouncementLabel = u"公告：";
inline constexpr std::u16string_view kValueLabel = u"公开随机值：";
inline constexpr std::u16string_view kDrawButton = u"开奖";
inline constexpr std::u16string_view kReplacementButton = u"补抽一名";
inline constexpr std::u16string_view kCopyRecordButton = u"复制记录";
inline constexpr std::u16string_view kSaveRecordButton = u"保存记录…";
inline constexpr std::u16string_view kRecordLabel = u"抽奖记录：";
inline constexpr std::u16string_view kVerifyButton = u"验证记录…";
// The verification dialog's caption: the button's text without its ellipsis.
inline constexpr std::u16string_view kVerifyCaption = u"验证记录";
// Opens the verification page shipped with the program in the browser.
inline constexpr std::u16string_view kOpenPageButton = u"在浏览器中核对…";
inline constexpr std::u16string_view kVerifyPageFile = u"floordraw-verify.html";
// "找不到核对网页 floordraw-verify.html：" and the places looked in, one to a
// line, then where the page is on the web.
inline constexpr std::u16string_view kVerifyPageMissingOpen = u"找不到核对网页 ";
inline constexpr std::u16string_view kVerifyPageMissingMiddle = u"：这些地方都没有\n";
inline constexpr std::u16string_view kVerifyPageOnWeb =
    u"也可以在浏览器中打开 " FLOORDRAW_VERIFY_ADDRESS u" 核对记录。";
std::u16string VerifyPageMissingText(const std::vector<std::u16string>& lookedIn);
inline constexpr std::u16string_view kVerifyHint =
    u"把抽奖记录粘贴到下面，或从文件打开，然后点“验证”。";
inline constexpr std::u16string_view kOpenRecordButton = u"打开文件…";
inline constexpr std::u16string_view kVerifyRunButton = u"验证";
// Names the report of a verification in its dialog.
inline constexpr std::u16string_view kVerifyReportLabel = u"验证结果：";
inline constexpr std::u16string_view kCloseButton = u"关闭";
inline constexpr std::u16string_view kUnsavedClose = u"记录尚未保存，确定关闭吗？";
inline constexpr std::u16string_view kQuestionCaption = u"确认";
// Lines of the public draw's list after the winners.
inline constexpr std::u16string_view kReplacementLinePrefix = u"候补楼层：";
// The drand quicknet round for the thread's closing time, chosen beside the
// source field: the button, its dialog, and the source it writes,
// "drand quicknet 第 %1 轮的 randomness".
inline constexpr std::u16string_view kRoundButton = u"按截止时间选轮次…";
inline constexpr std::u16string_view kRoundCaption = u"按截止时间选 drand 轮次";
inline constexpr std::u16string_view kRoundHint =
    u"选出评论区截止之后 drand quicknet 的第一轮，它的 randomness 做公开随机值。";
inline constexpr std::u16string_view kClosingTimeLabel = u"截止时间（本机时间）：";
// "截止后的第一轮：第 %1 轮，北京时间 %2 产生"
inline constexpr std::u16string_view kRoundLineOpen = u"截止后的第一轮：第 ";
inline constexpr std::u16string_view kRoundLineMiddle = u" 轮，北京时间 ";
inline constexpr std::u16string_view kRoundLineClose = u" 产生";
inline constexpr std::u16string_view kQuicknetSourceOpen = u"drand quicknet 第 ";
inline constexpr std::u16string_view kQuicknetSourceClose = u" 轮的 randomness";
inline constexpr std::u16string_view kOkButton = u"确定";
inline constexpr std::u16string_view kCancelButton = u"取消";
// The save and open dialogs.
inline constexpr std::u16string_view kTextFilesFilter = u"文本文件 (*.txt)";
inline constexpr std::u16string_view kResultsFileName = u"抽奖结果.txt";
inline constexpr std::u16string_view kRecordFileName = u"抽奖记录.txt";
// "无法保存“%1”：%2" and "无法打开“%1”：%2": the file, the system's reason.
inline constexpr std::u16string_view kSaveFailedOpen = u"无法保存“";
inline constexpr std::u16string_view kOpenFailedOpen = u"无法打开“";
inline constexpr std::u16string_view kFileFailedMiddle = u"”：";
inline constexpr std::u16string_view kRecordNotText = u"这个文件不是 UTF-8 文本，不像抽奖记录。";
std::u16string SaveFailedText(std::u16string_view file, std::u16string_view reason);
std::u16string OpenFailedText(std::u16string_view file, std::u16string_view reason);
// The verification dialog's button that empties the box for typing, and the
// line that names a record taken as data, which is verified in place of the
// box's preview: "正在验证文件“%1”（%2）", "正在验证粘贴的记录（%1）".
inline constexpr std::u16string_view kClearRecordButton = u"清除";
inline constexpr std::u16string_view kVerifyingFileOpen = u"正在验证文件“";
inline constexpr std::u16string_view kVerifyingFileMiddle = u"”（";
inline constexpr std::u16string_view kVerifyingPasteOpen = u"正在验证粘贴的记录（";
inline constexpr std::u16string_view kVerifyingClose = u"）";
std::u16string VerifyingFileText(std::u16string_view name, std::uint64_t bytes);
std::u16string VerifyingPasteText(std::uint64_t bytes);
// A size as "%1 字节" below a kilobyte, else to a tenth in the largest
// unit of 1024 it reaches: "1.2 MB".
inline constexpr std::u16string_view kBytesUnit = u" 字节";
inline constexpr std::u16string_view kSizeUnits[] = {u" KB", u" MB", u" GB"};
std::u16string SizeText(std::uint64_t bytes);
// A line cut for showing: "…（共 %1 个楼层，完整内容请复制或保存）".
inline constexpr std::u16string_view kPreviewCutOpen = u" …（共 ";
inline constexpr std::u16string_view kPreviewCutClose = u" 个楼层，完整内容请复制或保存）";

// The record in a link to the verification page: the page's address, the
// button beside 复制记录, the refusal of a record too large for a link, and
// the line before the link in the record 复制记录 copies (UTF-8, the post's).
inline constexpr std::string_view kVerifyAddress = FLOORDRAW_VERIFY_ADDRESS;
inline constexpr std::u16string_view kCopyLinkButton = u"复制核对链接";
inline constexpr std::u16string_view kRecordTooLargeForLink =
    u"记录超过 8 KiB，放不进链接：请把记录文件发给观众，让他们在核对网页中打开文件核对。";
inline constexpr std::string_view kPostLinkLine = "核对链接：";
// "Is my floor a winner?" below a record that verified: the label, and the
// answers to the floor f typed, "%f 楼不在 %1–%2 之间。", "%f 楼在排除之列。",
// "%f 楼是第 %1 个中奖楼层。", "%f 楼是第 %1 个候补楼层。", "%f 楼未中奖。";
// kFloorMark may follow the number typed.
inline constexpr std::u16string_view kMyFloorLabel = u"我的楼层：";
inline constexpr std::u16string_view kFloorMark = u"楼";
inline constexpr std::u16string_view kFloorUnreadable = u"请输入一个楼层号（整数）。";
inline constexpr std::u16string_view kFloorOutsideOpen = u" 楼不在 ";
inline constexpr std::u16string_view kFloorOutsideDash = u"–";
inline constexpr std::u16string_view kFloorOutsideClose = u" 之间。";
inline constexpr std::u16string_view kFloorExcluded = u" 楼在排除之列。";
inline constexpr std::u16string_view kFloorPositionOpen = u" 楼是第 ";
inline constexpr std::u16string_view kFloorWinnerClose = u" 个中奖楼层。";
inline constexpr std::u16string_view kFloorReplacementClose = u" 个候补楼层。";
inline constexpr std::u16string_view kFloorNoWin = u" 楼未中奖。";
std::u16string FloorOutsideText(std::u16string_view floor, std::u16string_view first,
                                std::u16string_view last);
std::u16string FloorWinnerText(std::u16string_view floor, std::uint64_t position);
std::u16string FloorReplacementText(std::u16string_view floor, std::uint64_t position);

// What the public draw's window says: the post that goes with an
// announcement, and a verification's outcome.
inline constexpr std::string_view kPostHead =
    "【公开抽奖公告】\n"
    "本帖截止后，中奖楼层由下面公告里写明的公开随机值，按公开的算法（floordraw-draw-v1）"
    "算出。这个值在截止前谁也不知道，包括我；开奖后任何人都可以复算。\n\n";
// The page's address stands on a line of its own, so that a forum's link
// takes none of the words around it.
inline constexpr std::string_view kPostTail =
    "\n开奖后我会贴出完整的抽奖记录和它的核对链接。核对方法：用手机或电脑的浏览器点开核对链接，"
    "马上就能看到结果，还能查自己的楼层；或者打开\n" FLOORDRAW_VERIFY_ADDRESS
    "\n把整份记录粘贴进去，点“验证”。这个网页（floordraw-verify.html）也随 floordraw 一起发布，"
    "不联网也能用。记录开头的公告必须和这里的一字不差，指纹也必须相同。\n";
inline constexpr std::u16string_view kRecordVerified =
    u"记录已通过验证：中奖楼层、候补楼层和公告指纹都与复算结果一致。";
inline constexpr std::u16string_view kRecordNotVerified = u"记录未通过验证：";
inline constexpr std::u16string_view kFieldDiffers = u"不一致";
inline constexpr std::u16string_view kClaimed = u"  记录中：";
inline constexpr std::u16string_view kRecomputed = u"  复算为：";
inline constexpr std::u16string_view kNoFloors = u"（无）";
// The record's fields as the report names them, beside the number fields'
// names above.
inline constexpr std::u16string_view kRecordExcludeName = u"排除楼层";
inline constexpr std::u16string_view kRecordSourceName = u"公开随机值的来源";
inline constexpr std::u16string_view kRecordValueName = u"公开随机值";
inline constexpr std::u16string_view kRecordWinnersName = u"中奖楼层";
inline constexpr std::u16string_view kRecordReplacementsName = u"候补楼层";
inline constexpr std::u16string_view kRecordFingerprintName = u"公告指纹";
// After a list shown shortened: "（共 %1 个楼层）".
inline constexpr std::u16string_view kListLengthOpen = u"（共 ";
inline constexpr std::u16string_view kListLengthClose = u" 个楼层）";
std::u16string ListLengthText(std::uint64_t floors);
// Winners not drawn: "（未抽：记录列出 %1 个中奖楼层，抽奖数量是 %2）".
inline constexpr std::u16string_view kNotDrawnOpen = u"（未抽：记录列出 ";
inline constexpr std::u16string_view kNotDrawnMiddle = u" 个中奖楼层，抽奖数量是 ";
inline constexpr std::u16string_view kNotDrawnClose = u"）";
std::u16string NotDrawnText(std::uint64_t listed, std::uint64_t count);
// After the verdict of a record whose source names a drand quicknet round:
// "随机值来源是 drand quicknet 第 %1 轮，北京时间 %2（UTC %3）产生。"
inline constexpr std::u16string_view kReportRoundOpen = u"随机值来源是 drand quicknet 第 ";
inline constexpr std::u16string_view kReportRoundBeijing = u" 轮，北京时间 ";
inline constexpr std::u16string_view kReportRoundUtc = u"（UTC ";
inline constexpr std::u16string_view kReportRoundClose = u"）产生。";
std::u16string ReportRoundText(std::uint64_t round, std::u16string_view beijingTime,
                               std::u16string_view utcTime);
// A record that cannot be read: "记录无法读取：", "第 %1 行：", the reason.
inline constexpr std::u16string_view kRecordUnreadable = u"记录无法读取：";
inline constexpr std::u16string_view kLineOpen = u"第 ";
inline constexpr std::u16string_view kLineClose = u" 行：";
std::u16string LineText(std::uint64_t line);
inline constexpr std::u16string_view kRecordTooLarge = u"记录大于 256 MiB，不像抽奖记录。";
inline constexpr std::u16string_view kRecordNoHeader =
    u"找不到“floordraw-draw-v1”这一行，不像抽奖记录。";
inline constexpr std::u16string_view kRecordTwoHeaders =
    u"又有一行“floordraw-draw-v1”：一次只能验证一份记录。";
// "记录在“%1:”（%2）这一行之前就结束了。": the key, its name.
inline constexpr std::u16string_view kEndsEarlyOpen = u"记录在“";
inline constexpr std::u16string_view kKeyNameMiddle = u":”（";
inline constexpr std::u16string_view kEndsEarlyClose = u"）这一行之前就结束了。";
// "这里应该是“%1:”（%2）这一行。"
inline constexpr std::u16string_view kExpectedKeyOpen = u"这里应该是“";
inline constexpr std::u16string_view kExpectedKeyClose = u"）这一行。";
// "%1中的“%2”" for a list's item, "%1“%2”" for a number: the field, the item.
inline constexpr std::u16string_view kListItemOpen = u"中的“";
inline constexpr std::u16string_view kNumberOpen = u"“";
inline constexpr std::u16string_view kNumberClose =
    u"”不是记录中数的写法：只用半角数字，负数带“-”，不带“+”和前导零，"
    u"在 -2147483648 到 2147483647 之间。";
inline constexpr std::u16string_view kExcludeItemClose =
    u"”不是记录中排除楼层的写法：一个楼层，或用“..”连起来的两个楼层，例如 17..19。";
// "%1中有一项是空的…": the field.
inline constexpr std::u16string_view kEmptyItemClose =
    u"中有一项是空的：两个逗号之间没有内容，或者结尾多了逗号。";
// "排除楼层不是公告的写法，公告会写成“%1”。"
inline constexpr std::u16string_view kExcludeNotCanonicalOpen =
    u"排除楼层不是公告的写法，公告会写成“";
inline constexpr std::u16string_view kExcludeNotCanonicalClose = u"”。";
inline constexpr std::u16string_view kRecordSourceEmpty = u"没有写明公开随机值的来源。";
inline constexpr std::u16string_view kRecordValueEmpty = u"没有写出公开随机值。";
// After the openings of the refusals above, the character between:
// "公开随机值的来源中有字符 U+200B：…。", "公开随机值中有字符 U+200B：…。".
inline constexpr std::u16string_view kRecordSourceCharacterClose =
    u"：它看不见，或者读起来和看上去不一样。";
inline constexpr std::u16string_view kRecordValueCharacterClose =
    u"：值只能是用空格隔开的 ASCII 字母、数字和符号。";
inline constexpr std::u16string_view kRecordBadFingerprint =
    u"公告指纹应该正好是 64 位十六进制数字。";

}  // namespace floordraw::texts
