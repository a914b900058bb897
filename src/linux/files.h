// Text files the windows save and open: the file dialogs (which tests replace)
// and a write that either lands whole or leaves the old file as it was.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace floordraw::linux_app {

// The file to save to, starting from the suggested name; empty: cancelled.
using SaveFileNameFunction = std::function<QString(QWidget* owner, const QString& suggested)>;
// The file to open; empty: cancelled.
using OpenFileNameFunction = std::function<QString(QWidget* owner)>;

QString AskSaveFileName(QWidget* owner, const QString& suggested);
QString AskOpenFileName(QWidget* owner);

// Writes the bytes through a temporary file renamed into place; a failure
// shows the error box naming the file and the system's reason.
bool SaveTextFile(QWidget* owner, const QString& path, std::string_view bytes);

// The file's bytes; a failure shows the error box and gives none.
std::optional<std::string> LoadTextFile(QWidget* owner, const QString& path);

// The platform's line end in a saved text file.
inline constexpr std::string_view kFileLineEnd = "\n";

}  // namespace floordraw::linux_app
