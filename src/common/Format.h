#pragma once
// Number, time and path texts that several windows show.
#include <QString>

namespace common
{

class Format
{
  public:
    // Whole minutes and remaining seconds, each at least two digits, joined by
    // ":" (3725 gives 62:05, 10000 gives 166:40). Negative values count as 0.
    static QString minSec(qint64 seconds);
    // At least `digits` digits, zero-padded (7 with 4 gives 0007; 10000 gives 10000).
    static QString zeroPad(qint64 value, int digits);
    // selected/total, four digits each ("0003/0120").
    static QString position(int selectedIndex, int count);
    // A sampling rate in kHz in its shortest decimal form: 44100 gives 44.1kHz.
    static QString kiloHertz(int hertz);

    // Path parts, as the file browser names them.
    // The last component without its last extension ("D:/Music/Blue Sky.mp3" gives "Blue Sky").
    static QString baseName(const QString &path);
    // The text after the last "." of the file name, without the dot; empty when none.
    static QString extension(const QString &path);
    // The folder holding the file, without a trailing separator.
    static QString parentFolder(const QString &path);
    // The last component of a path.
    static QString fileName(const QString &path);
};

} // namespace common
