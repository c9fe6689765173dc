#pragma once
// The program's data files: one field reader for every file read field by field,
// quoted lines for writing, and atomic rewrites.
//
// WARNING: the field rule and the quoted-line form are what every stored list,
// history and count file relies on; a change breaks the user's files.
#include <QString>
#include <QStringList>

namespace common
{

class DataFile
{
  public:
    // The field rule: spaces and line ends before a field are skipped; a field
    // that begins with a double quote runs to the next double quote, and what
    // follows on that line up to a comma or line end is skipped; any other field
    // runs to the next comma or line end.
    static QStringList parseFields(const QString &text);
    // The fields of a data file's bytes, decoded as TextCodec::decode does
    // (UTF-8, else Shift_JIS): the same as parseFields(TextCodec::decode(bytes)),
    // without first building the whole text (start-up reads a 32767-entry list).
    static QStringList decodeFields(const QByteArray &bytes);

    // Files that hold one value per line (the list files, CntFile.dat,
    // GenreList.dat, the history files): a line that begins and ends with a
    // double quote holds exactly the text between them, quotes and commas
    // included (Linux names may hold both). Any other line is read by the
    // field rule (`Fields`: older and hand-made list files still read) or taken
    // whole (`Whole`: a history entry is one text, commas and all). Blank
    // lines hold nothing. Decoded as decodeFields does.
    enum class OtherLines { Fields, Whole };
    static QStringList decodeValues(const QByteArray &bytes, OtherLines other);
    static QStringList readValues(const QString &path, OtherLines other);

    // Opens the file for appending and closes it again: creates a missing file
    // empty. False when it cannot be written (read-only file or folder).
    static bool ensureWritable(const QString &path);

    // All fields of the file (empty when missing or unreadable).
    static QStringList readFields(const QString &path);

    // The file's lines as text (CR LF or LF alone), for files read line by line.
    static QStringList readLines(const QString &path);

    // A field written back as one line: a double quote, the text, a double quote.
    static QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

    // Rewrites the file with the given lines, each ended by CR LF, atomically:
    // a failure (read-only, full disk) leaves the old file whole. An empty list
    // gives an empty file.
    static bool writeLines(const QString &path, const QStringList &lines);
    // Same, writing every item as a quoted line.
    static bool writeQuotedLines(const QString &path, const QStringList &items);
    // Atomic rewrite with exactly these bytes.
    static bool writeBytes(const QString &path, const QByteArray &bytes);
};

} // namespace common
