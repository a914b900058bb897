#include "error_box.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <typeinfo>

#include "core/app_rules.h"
#include "core/errors.h"
#include "core/texts.h"
#include "win_text.h"

namespace floordraw::windows_app {

namespace {

std::u16string ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return ToU16(path);
    }
    path.resize(path.size() * 2);  // a long path was cut short
  }
}

std::u16string TypeName(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return FromUtf8(status == 0 && name ? name.get() : type.name());
}

struct Failure {
  std::u16string kind;
  std::u16string message;
};

Failure Describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return {FromUtf8(e.ClassName()), e.Message()};
  } catch (const std::bad_alloc&) {
    return {u"EOutOfMemory", std::u16string(texts::kOutOfMemory)};
  } catch (const std::exception& e) {
    return {TypeName(typeid(e)), FromUtf8(e.what())};
  } catch (...) {
    return {u"Exception", {}};
  }
}

}  // namespace

std::u16string ApplicationTitle() {
  return floordraw::ApplicationTitle(ModulePath());
}

void ShowException(const SystemCalls& calls, std::exception_ptr failure) {
  const std::u16string text = ErrorBoxText(Describe(failure).message);
  calls.messageBox(GetActiveWindow(), Wide(text), Wide(ApplicationTitle()), MB_OK | MB_ICONERROR);
}

void RunHandler(const SystemCalls& calls, const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    try {
      ShowException(calls, std::current_exception());
    } catch (...) {
      // Not even the box could be shown; the window carries on regardless.
    }
  }
}

std::u16string StartupFailureText(std::exception_ptr failure) {
  const Failure described = Describe(failure);
  const std::u16string path = ModulePath();
  const std::u16string module = path.substr(path.find_last_of(u"\\/") + 1);
  return u"Exception " + described.kind + u" in module " + module + u".\n" +
         ErrorBoxText(described.message);
}

}  // namespace floordraw::windows_app
