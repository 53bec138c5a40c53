#pragma once

#include <QPixmap>
#include <QString>

// A PNG picture of the window's resources, read by Qt's own PNG reader. Left
// to choose, Qt first loads every image-format plug-in it finds (SVG, GIF,
// ICO, JPEG and the libraries they link) to ask each whether it reads PNG;
// none does, and the loading was a tenth of making the window.
QPixmap ResourcePng(const QString& path);
