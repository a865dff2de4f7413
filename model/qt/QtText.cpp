#include "model/qt/QtText.h"

#include "model/Messages.h"
#include "model/TextCodec.h"

bool ToCp932(const QString& text, std::string& bytes) {
    const QByteArray utf8 = text.toUtf8();
    const std::string in(utf8.constData(), static_cast<size_t>(utf8.size()));
    bytes = Utf8ToCp932(in);
    return Cp932ToUtf8(bytes) == in;
}

QString FromCp932(const std::string& bytes) { return Utf8(Cp932ToUtf8(bytes)); }

QString MessageString(int id) { return Utf8(MessageText(id)); }

// The core takes paths as UTF-8 on every system (on Windows it opens them by their wide name);
// QFile::encodeName would give the ANSI code page there, in which Japanese names may not survive.
QString FromLocalPath(const std::string& path) { return Utf8(path); }

std::string ToLocalPath(const QString& path) { return path.toUtf8().toStdString(); }
