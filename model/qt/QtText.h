#pragma once
#include <QString>
#include <string>

// The windows' side of the core's texts: record texts are CP932 bytes, messages and the core's
// other texts UTF-8, paths UTF-8 on every system (on Linux the file system's own bytes).

// False when the text holds a character CP932 cannot carry, so the caller can refuse it
// instead of storing a replacement.
bool ToCp932(const QString& text, std::string& bytes);
QString FromCp932(const std::string& bytes);
inline QString FromAscii(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<int>(s.size())); }
inline QString Utf8(const char* s) { return QString::fromUtf8(s); }
inline QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }
// The string table's text of id, in the language chosen.
QString MessageString(int id);

QString FromLocalPath(const std::string& path);
std::string ToLocalPath(const QString& path);
