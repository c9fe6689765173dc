#pragma once
// Loudness.dat in the program folder: the songs whose loudness the player
// measured itself (their tags store no gain), so that their next play is
// levelled. One song a quoted line, oldest first:
//   "path#%$,loudness,truePeak,size,modified"
// the integrated loudness in LUFS, the true peak linear (1.0 full scale),
// the file's size in bytes and its modification time in nanoseconds since
// 1970 when it was measured. A song whose size or time differs now has
// changed since, and its row is not used.
//
// WARNING: this byte form is what the user's file holds; changing it loses the
// measurements (they are measured again, nothing worse).
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "common/DataFile.h"

namespace player
{

// A song file's identity as a measurement remembers it.
struct FileStamp {
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since 1970
    bool operator==(const FileStamp &) const = default;

    // The file's stamp now; nullopt when it is not a regular file.
    static std::optional<FileStamp> of(const QString &path);
};

struct LoudnessRow {
    QString path;
    double lufs = 0.0;
    double truePeak = 0.0;
    FileStamp stamp;
};

class LoudnessFile
{
  public:
    static inline const QString FileName = QStringLiteral("Loudness.dat");
    static inline const QString Separator = QStringLiteral("#%$,");
    static constexpr qsizetype MaxRows = common::DataFile::MaxEntries;

    struct Read {
        QList<LoudnessRow> rows;
        bool cut = false; // more rows than MaxRows, or lines beyond the byte cap
    };
    // The rows of the file's bytes, at most MaxRows; a row that does not read
    // as one (damaged numbers, a loudness or peak out of range) is dropped.
    static Read parse(const QByteArray &bytes);
    // One row's text (the quoted line without its quotes); nullopt when it is
    // not a row.
    static std::optional<LoudnessRow> parseRow(const QString &text);
    static QString rowText(const LoudnessRow &row);
    static QByteArray encode(const QList<LoudnessRow> &rows);
    // What a file of MaxRows rows can fill.
    static common::DataFile::Limit limit();
    // A path the file can hold: a line break would end its line.
    static bool canHold(const QString &path);
};

} // namespace player
