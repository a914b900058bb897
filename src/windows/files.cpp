/*
 * Moves whole blocks of text between memory, disk and the clipboard. Saving asks for a path,
 * writes a temporary file beside the target and renames it over the target; a failure's reason
 * travels back as text for the box. Reading returns either the bytes or such a reason in one
 * variant. Copying to the clipboard throws on failure, while reading from it returns false. The
 * reasons come from the thread's last error, so it is fetched before another call can replace it.
 */
#include "files.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "controls.h"
#include "core/text/texts.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

// WriteFile and ReadFile take at most this much at once.
constexpr std::size_t kChunk = std::size_t{1} << 30;

struct GlobalDeleter {
  void operator()(HGLOBAL memory) const { GlobalFree(memory); }
};
using GlobalMemory = std::unique_ptr<std::remove_pointer_t<HGLOBAL>, GlobalDeleter>;

std::u16string LastErrorText() {
  return SystemMessage(GetLastError());
}

// Goes on after a partial write from the first byte not yet written; 2.5 GiB, for instance, takes
// at least three turns. A turn that writes nothing counts as a failure, or the loop might never
// end. The flush comes before success is reported, so the rename follows only once the data has
// been sent to the disk.
bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kChunk));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), size, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return FlushFileBuffers(file) != FALSE;
}

}  // namespace

std::optional<std::u16string> WriteFileAtomically(const std::wstring& path,
                                                  std::string_view bytes) {
  // Keeps the trailing slash, so "C:\a.txt" gives "C:\" and not "C:", the drive's current folder;
  // a bare name gives ".".
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
  // A name of our own in the same folder, so the rename stays on one volume.
  std::wstring temporary(MAX_PATH + folder.size(), L'\0');
  // The 0 has the system choose an unused name and create the file, which is why it is opened
  // below with TRUNCATE_EXISTING.
  if (!GetTempFileNameW(folder.c_str(), L"fd", 0, temporary.data())) return LastErrorText();
  temporary.resize(std::wcslen(temporary.c_str()));
  const auto fail = [&temporary] {
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    return SystemMessage(error);
  };
  {
    // Opened in a block of its own so that the handle is closed before the rename; it shares
    // nothing, so MoveFileExW would fail while it was open.
    HANDLE opened = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return fail();
    const OwnedHandle file(opened);
    if (!WriteAll(file.get(), bytes)) return fail();
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail();
  return std::nullopt;
}

bool SaveTextFile(const SystemCalls& calls, HWND owner, std::u16string_view fileName,
                  std::string_view bytes) {
  const std::optional<std::wstring> path = calls.saveFileDialog(owner, ToWide(fileName).c_str());
  if (!path) return false;
  if (const auto reason = WriteFileAtomically(*path, bytes)) {
    calls.messageBox(owner, Wide(texts::SaveFailedText(ToU16(*path), *reason)),
                     Wide(std::u16string(texts::kRefusalCaption)), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

std::variant<std::string, std::u16string> ReadWholeFile(const std::wstring& path) {
  HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return LastErrorText();
  const OwnedHandle file(opened);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return LastErrorText();
  if (static_cast<std::uint64_t>(size.QuadPart) > SIZE_MAX / 2) throw std::bad_alloc();
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD read = 0;
    const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kChunk));
    if (!ReadFile(file.get(), bytes.data() + done, want, &read, nullptr)) return LastErrorText();
    if (read == 0) break;  // the file shrank meanwhile
    done += read;
  }
  bytes.resize(done);
  return bytes;
}

void CopyToClipboard(HWND owner, std::size_t units, const std::function<void(wchar_t*)>& fill) {
  // Leaves room for the null added below: with units under this limit, (units + 1) *
  // sizeof(wchar_t) cannot wrap round to a small block.
  if (units >= SIZE_MAX / sizeof(wchar_t)) throw std::bad_alloc();
  GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, (units + 1) * sizeof(wchar_t)));
  if (!memory) throw std::bad_alloc();
  auto* out = static_cast<wchar_t*>(GlobalLock(memory.get()));
  if (!out) throw std::bad_alloc();
  fill(out);
  out[units] = L'\0';
  GlobalUnlock(memory.get());

  // The block is filled before the clipboard is opened, so running out of memory leaves the old
  // contents in place.
  if (!OpenClipboard(owner)) ThrowWindowFailure();
  EmptyClipboard();
  const bool placed = SetClipboardData(CF_UNICODETEXT, memory.get()) != nullptr;
  const DWORD error = GetLastError();
  CloseClipboard();
  if (!placed) {
    SetLastError(error);
    ThrowWindowFailure();
  }
  memory.release();  // the clipboard's now
}

void CopyToClipboard(HWND owner, std::u16string_view text) {
  CopyToClipboard(owner, text.size(),
                  [text](wchar_t* out) { std::copy(text.begin(), text.end(), out); });
}

bool ReadClipboardText(HWND owner, const std::function<void(std::u16string_view)>& use) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return false;
  // Declared before the unlock and so run after it: the block is unlocked first, then the
  // clipboard closed, even when `use` throws.
  const ScopeExit close([] { CloseClipboard(); });
  const HANDLE memory = GetClipboardData(CF_UNICODETEXT);
  const auto* units = memory ? static_cast<const char16_t*>(GlobalLock(memory)) : nullptr;
  if (!units) return false;
  const ScopeExit unlock([memory] { GlobalUnlock(memory); });
  // Up to its null, which a careless program may have left out.
  const std::u16string_view block(units, GlobalSize(memory) / sizeof(char16_t));
  use(block.substr(0, block.find(u'\0')));
  return true;
}

}  // namespace floordraw::windows_app
