#pragma once
// The program's data files: one field reader for every file read field by field,
// one value reader for the files that hold one value per line, quoted lines for
// writing, bounded reads and atomic rewrites.
//
// WARNING: the field rule and the quoted-line form are what every stored list,
// history and count file relies on; a change breaks the user's files.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace common
{

struct MessageBox;
class Prompts;

class DataFile
{
  public:
    // Every list of the program holds at most this many entries (its counts
    // and indices are 16-bit signed numbers).
    static constexpr qsizetype MaxEntries = 32767;
    // The longest line a data file holds for one value: a path (4095 bytes, the
    // longest the system takes) in double quotes, then CR LF.
    static constexpr qint64 MaxLineBytes = 4095 + 4;

    // How much of a file a reader takes, so that no file, however large or
    // hostile, can exhaust memory or time: at most `bytes` bytes are read, and
    // splitting stops after `values` values. The rest is left unread.
    struct Limit {
        qsizetype values = MaxEntries;
        qint64 bytes = MaxEntries * MaxLineBytes;
    };
    struct Values {
        QStringList values;
        bool cut = false; // the file held more than the limit; only its start was taken
    };
    struct Bytes {
        QByteArray bytes;
        bool opened = false; // a regular file was there to read
        bool cut = false;    // the file holds more than the cap
    };

    // A data file's bytes, at most `cap` of them, never reserving more than the
    // file holds. Only a regular file is read: a folder, a pipe or a device in
    // its place reads as empty at once and never blocks.
    static Bytes readBytes(const QString &path, qint64 cap);

    // The field rule: spaces and line ends before a field are skipped; a field
    // that begins with a double quote runs to the next double quote, and what
    // follows on that line up to a comma or line end is skipped; any other field
    // runs to the next comma or line end.
    static QStringList parseFields(const QString &text);
    // The fields of a data file's bytes, decoded as TextCodec::decode does
    // (UTF-8, else Shift_JIS): the same as parseFields(TextCodec::decode(bytes)),
    // up to maxFields fields, without first building the whole text (start-up
    // reads a 32767-entry list).
    static Values decodeFields(const QByteArray &bytes, qsizetype maxFields);
    static QStringList decodeFields(const QByteArray &bytes)
    {
        return decodeFields(bytes, MaxEntries).values;
    }

    // Files that hold one value per line (the list files, CntFile.dat,
    // GenreList.dat, the history files): a line that begins and ends with a
    // double quote holds exactly the text between them, quotes and commas
    // included (Linux names may hold both). Any other line is read by the
    // field rule (`Fields`: older and hand-made list files still read) or taken
    // whole (`Whole`: a history entry is one text, commas and all). Blank
    // lines hold nothing. Decoded as decodeFields does, up to maxValues values.
    enum class OtherLines { Fields, Whole };
    static Values decodeValues(const QByteArray &bytes, OtherLines other, qsizetype maxValues);
    static QStringList decodeValues(const QByteArray &bytes, OtherLines other)
    {
        return decodeValues(bytes, other, MaxEntries).values;
    }
    static Values readValues(const QString &path, OtherLines other, Limit limit);
    // Within the default limit; a cut is not reported.
    static QStringList readValues(const QString &path, OtherLines other)
    {
        return readValues(path, other, Limit{}).values;
    }

    // Opens the file for appending and closes it again: creates a missing file
    // empty. False when that fails for whatever reason (a read-only file or
    // folder, a folder or a pipe in the file's place).
    static bool ensureWritable(const QString &path);

    // All fields of the file within the limit (empty when missing or unreadable).
    static Values readFields(const QString &path, Limit limit);
    static QStringList readFields(const QString &path) { return readFields(path, Limit{}).values; }

    // The file's lines as text (CR LF or LF alone), for files read line by line.
    static QStringList readLines(const QString &path);

    // A field written back as one line: a double quote, the text, a double quote.
    static QString quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

    // The warning shown once when a data file held more than its reader takes
    // ("[Title.txt]に読み込める項目は32767件までです。"); the list files have
    // their own, counted in songs.
    static MessageBox cutWarning(const QString &fileName, qsizetype limit = MaxEntries);

    // A save the program makes by itself (the counts at every open, the recent
    // songs) tells the user the first time it fails (a full disk, a read-only
    // folder), not at every save: `told` stays set until one succeeds again.
    // "[CntFile.dat]を保存できませんでした。"
    static void reportSave(bool saved, bool &told, Prompts &prompts, const QString &fileName,
                           int failure = 0);

    // A line-based file cannot hold a value with a line break (CR or LF): such
    // a name is refused where it would be stored.
    static bool holdsLineBreak(const QString &text);
    // The text with each line break shown as "↵", for a message that names it.
    static QString shownWithLineBreaks(const QString &text);

    // A file read only in part (its reader's entry limit or byte cap, a damaged
    // last record) would lose the rest if it were rewritten with what was read.
    // Such a read marks the file (as it is on disk: another file put in its
    // place later is not marked); writeBytes refuses a marked file with
    // failure ReadInPart, until the user said yes (confirmRewrite) or a save
    // replaced it on purpose (forgetReadInPart).
    static constexpr int ReadInPart = -1;
    static void markReadInPart(const QString &path);
    static bool isReadInPart(const QString &path);
    static void forgetReadInPart(const QString &path);
    // For a marked file: asks once whether it may be rewritten with only what
    // was read; yes lifts the mark. True when the file is not marked or the
    // user said yes; false when the user said no, now or before.
    static bool confirmRewrite(const QString &path, const QString &fileName, Prompts &prompts);

    // Rewrites the file with the given lines, each ended by CR LF, atomically:
    // a failure (read-only, full disk) leaves the old file whole. An empty list
    // gives an empty file.
    static bool writeLines(const QString &path, const QStringList &lines, int *failure = nullptr);
    // Same, writing every item as a quoted line.
    static bool writeQuotedLines(const QString &path, const QStringList &items, int *failure = nullptr);
    // Atomic rewrite with exactly these bytes through a temporary file named
    // SavePrefix + six letters or digits in the same folder; the folder is
    // synced after the rename. The rewritten file keeps its permission bits.
    // When the folder takes no new file but the file is writable, the file is
    // rewritten where it is (written, then synced). On failure *failure holds
    // the system's error number (0 on success).
    static bool writeBytes(const QString &path, const QByteArray &bytes, int *failure = nullptr);
    // The one place a failed save's reason is worded for the user: the line
    // that says why, for an error number writeBytes gave.
    static QString failureReason(int error);
    // The name every temporary file of a save begins with.
    static inline const QString SavePrefix = QStringLiteral(".lirandel-save.");
    // Removes what saves cut short by a crash left in the folder (temporary
    // files of SavePrefix's form, nothing else); returns how many went.
    static int removeStaleRewrites(const QString &folder);
};

} // namespace common
