#pragma once
// The about window: icon, product line with the version, two lines of legal
// notice, the web site as a link, and "&Ok".
#include <QDialog>

class QLabel;

namespace quadrel {

class TGlobalObject;

class WinAbout final : public QDialog {
  Q_OBJECT
 public:
  explicit WinAbout(const TGlobalObject& global, QWidget* parent = nullptr);

  QString ProductLine() const;
  QString LinkText() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const TGlobalObject& global_;
  QLabel* product_ = nullptr;
  QLabel* link_ = nullptr;
};

}  // namespace quadrel
