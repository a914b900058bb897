/*
 * Carries one press of the draw button through the callbacks of RequestOps: emptiness checks,
 * clearing, conversion, then the draw.
 */
#include "request.h"

#include "texts.h"

namespace floordraw {

void Button1Click(const RequestOps& ops) {
  for (const Field field : {Field::StartFloor, Field::EndFloor, Field::DrawCount}) {
    if (ops.readField(field).empty()) {
      ops.showMessage(
          Message{texts::kMissingInput, texts::kMissingInputCaption, MessageKind::Information});
      return;
    }
  }
  // Clearing precedes converting, so a conversion that throws leaves the list already cleared and
  // draws nothing.
  ops.clearResults();
  const std::int32_t DrawCount = ops.convert(ops.readField(Field::DrawCount));
  const std::int32_t EndFloor = ops.convert(ops.readField(Field::EndFloor));
  const std::int32_t StartFloor = ops.convert(ops.readField(Field::StartFloor));
  ops.drawFloors(StartFloor, EndFloor, DrawCount);
}

}  // namespace floordraw
