#pragma once
// The causes of failed system calls in the users' words: the C library and Qt name them in
// English ("Permission denied"); messages shown to users name them in Russian.
#include <QString>

// The cause of the error number AErrno ("нет доступа", "нет такого файла или папки", ...); an
// unknown number gives "системная ошибка N".
QString KvSystemErrorText(int AErrno);

// The cause a library reported in English (QFile::errorString(), strerror()), in Russian when it is
// one of the system's causes or a known text of Qt; any other text is kept as it is.
QString KvSystemErrorText(const QString& AText);
