#pragma once

#include <QLineEdit>

#include <string>

// The text of an input box as the number reader takes it.
inline std::string TextOf(const QLineEdit* box) { return box->text().toStdString(); }
