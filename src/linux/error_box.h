// The application's standard error box: what a failure that escapes a
// handler ends in. Qt must never see a C++ exception cross its event loop.
#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

#include "core/text/message.h"

namespace floordraw::linux_app {

// Qt's own strings (the OK button) in the given language, when Qt has them.
void InstallQtTranslations(const QLocale& locale);

// The title made from the executable's file name; the error box's caption.
QString ApplicationTitle();

// A message box over `owner`, its icon from the message's kind; returns when
// it is closed.
void ShowMessageBox(QWidget* owner, const Message& message);

// Shows the failure being handled (call from a catch block).
void ShowException(std::exception_ptr failure);

// Runs one event handler; a failure ends it and is shown in the error box.
void RunHandler(const std::function<void()>& handler);

}  // namespace floordraw::linux_app
