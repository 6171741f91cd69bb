#pragma once
// A drop-down list of colours with swatches: the sixteen standard colours, four
// extra ones, then the system colours. Values are record colours (red in the
// lowest byte; a system colour is a reference resolved when drawn).
#include <QComboBox>

#include "batch/JobRecord.h"

namespace quadrel {

class ColorList final : public QComboBox {
  Q_OBJECT
 public:
  explicit ColorList(QWidget* parent = nullptr);

  TColor Color() const;
  // Selects the entry of that colour; a colour the list lacks is added at its end.
  void SetColor(TColor color);
};

}  // namespace quadrel
