/*
 * Builds the exceptions' texts and turns a caught failure into a kind and a message. Both
 * ErrorBoxText overloads end in the same full-stop rule, the one for a failure going through
 * DescribeFailure first.
 */
#include "core/text/errors.h"

#include <memory>
#include <new>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "core/text/texts.h"
#include "core/text/utf.h"

namespace floordraw {

namespace {

std::u16string TypeName(const std::type_info& type) {
#if __has_include(<cxxabi.h>)
  int status = 0;
  // The demangled name is allocated with malloc, so free must release it.
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  if (status == 0 && name) return FromUtf8(name.get());
#endif
  return FromUtf8(type.name());
}

}  // namespace

// message_ is declared before utf8_ and so initialised first; utf8_ converts the member, not the
// moved-from parameter.
Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

ERangeError::ERangeError() : Exception(std::u16string(texts::kRangeError)) {}

EOutOfMemory::EOutOfMemory() : Exception(std::u16string(texts::kOutOfMemory)) {}

std::u16string ErrorBoxText(std::u16string_view message) {
  std::u16string text(message);
  // "?" and "。" lie above "." and gain a full stop; "!" and ")" do not.
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

// `failure` must not be null. The handlers run from specific to general, as the first match wins.
FailureDescription DescribeFailure(std::exception_ptr failure) {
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

std::u16string ErrorBoxText(std::exception_ptr failure) {
  return ErrorBoxText(DescribeFailure(failure).message);
}

}  // namespace floordraw
