#include "TextFile.h"

#include <QSaveFile>

QString SaveTextFile(const QString& AFileName, const QString& AText) {
  QString text = AText;
  text.replace("\r\n", "\n");
  if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
  text.replace("\n", "\r\n");
  // Written aside and renamed at the end: a failed write leaves an older file as it was.
  QSaveFile file(AFileName);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  file.write(text.toUtf8());
  if (!file.commit()) return file.errorString();
  return {};
}
