/*
 * Exceptions holding their text as UTF-16 and UTF-8; utf8_ is made from message_, which must be
 * declared first.
 */
#include "errors.h"

#include "texts.h"
#include "utf.h"

namespace floordraw {

Exception::Exception(std::u16string message)
    : message_(std::move(message)), utf8_(ToUtf8(message_)) {}

ERangeError::ERangeError() : Exception(std::u16string(texts::kRangeError)) {}

EOutOfMemory::EOutOfMemory() : Exception(std::u16string(texts::kOutOfMemory)) {}

}  // namespace floordraw
