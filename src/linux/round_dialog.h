// The drand quicknet round for the thread's closing time, picked in this
// computer's local time; no network is asked. Accepted, Source() is what the
// public draw's source field gets.
#pragma once

#include <QDateTimeEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <string>

namespace floordraw::linux_app {

class RoundDialog final : public QDialog {
  Q_OBJECT
 public:
  explicit RoundDialog(QWidget* parent);

  QDateTimeEdit* closingEdit;
  QLabel* roundLabel;  // the round and its Beijing time
  QPushButton* okButton;
  QPushButton* cancelButton;

  std::u16string Source() const;

 private:
  std::int64_t ClosingTime() const;
};

}  // namespace floordraw::linux_app
