#pragma once
// The Messages service as modal message boxes.
#include "app/Messages.h"

namespace quadrel {

class QtMessages final : public Messages {
 public:
  bool Show(MessageKind kind, const std::string& text, const std::string& caption) override;
  void Beep() override;
};

}  // namespace quadrel
