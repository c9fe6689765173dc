// Writes the data-file fuzzers' starting corpus, one folder a target, with the
// program's own writers: list files, Setting.ini, GEqualizer.dat, Loudness.dat, and the one-
// value-per-line files, in UTF-8 and in the older program's Shift_JIS.
#include <QDir>
#include <QFile>
#include <cstdio>

#include "common/DataFile.h"
#include "equalizer/PresetTable.h"
#include "player/LoudnessFile.h"
#include "settings/IniFile.h"
#include "songlist/ListFile.h"

namespace
{

// Creates the folder with any missing parents first, since QFile does not make folders. Opening
// for writing truncates, so a second run replaces a seed and does not append to it.
void put(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Gives empty bytes when the file cannot be opened, the same result as for an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_dataseeds FOLDER\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString lists = root + QStringLiteral("/listfile");
    const QString values = root + QStringLiteral("/datafile");
    const QString ini = root + QStringLiteral("/ini");
    const QString presets = root + QStringLiteral("/presets");

    // The entries cover what quoting has to survive: a comma and quotes inside a name and a path,
    // text outside ASCII, and an empty name beside a relative path.
    const QList<songlist::SongEntry> entries = {
        {QStringLiteral("Blue Sky"), QStringLiteral("/music/Blue Sky.mp3")},
        {QStringLiteral("a, \"quoted\" name"), QStringLiteral("/music/a, \"quoted\" name.wav")},
        {QStringLiteral("日本語の曲"), QStringLiteral("/音楽/日本語の曲.rmp")},
        {QString(), QStringLiteral("relative/../path.mp2")},
    };
    const QByteArray list = songlist::ListFile::encode(entries);
    put(lists, QStringLiteral("AllList.dat"), list);
    put(values, QStringLiteral("AllList.dat"), list);
    // The older program's Shift_JIS list: "曲" "D:\曲.mp3".
    put(lists, QStringLiteral("sjis.dat"), QByteArray("\"\x8b\xc8\"\r\n\"D:\\\x8b\xc8.mp3\"\r\n"));
    // Unquoted fields split by a comma, bare LF line ends, text after a closing quote, and a last
    // quote that never closes.
    put(lists, QStringLiteral("fields.dat"), QByteArray("name,/music/x.mp3\n \"a\" tail, b\n\"open"));
    // One entry more than a list holds, so the cut is in reach.
    QList<songlist::SongEntry> full(common::DataFile::MaxEntries + 1,
                                    {QStringLiteral("n"), QStringLiteral("/p")});
    put(lists, QStringLiteral("full.dat"), songlist::ListFile::encode(full));
    put(values, QStringLiteral("CntFile.dat"),
        QByteArray("\"/music/Blue Sky.mp3*12\"\r\n\"/m/b.mp3*1\"\r\n"));
    // In order: a quoted value, an unquoted line with leading spaces and a comma, an empty line,
    // and a quoted empty value.
    put(values, QStringLiteral("Title.txt"), QByteArray("\"blue\"\r\n  spaced, with comma\r\n\r\n\"\"\r\n"));
    // Starts with the UTF-8 byte order mark, directly before the first quote.
    put(values, QStringLiteral("bom.txt"), QByteArray("\xEF\xBB\xBF\"Rock\"\r\n\"ポップス\"\r\n"));

    settings::IniFile settingsFile(ini + QStringLiteral("/Setting.ini"));
    // The settings object writes its own file and does not go through put(), so the folder is made
    // here, ahead of save().
    QDir().mkpath(ini);
    settingsFile.setValue(QStringLiteral("LRD Setting"), QStringLiteral("MainLeft"), QStringLiteral("1230"));
    settingsFile.setValue(QStringLiteral("LRD Setting"), QStringLiteral("Property"), QStringLiteral("1"));
    settingsFile.setValue(QStringLiteral("LRD Option"), QStringLiteral("CashMode"), QStringLiteral("1"));
    settingsFile.setValue(QStringLiteral("LRD Option"), QStringLiteral("EcoValue"),
                          QStringLiteral("0,-20,-40,0,0,0,0,20,40,0"));
    settingsFile.setValue(QStringLiteral("LRD Option"), QStringLiteral("CashPath"),
                          QStringLiteral("/音楽/日本語の曲.rmp"));
    // The letter takes one byte, so the value is exactly 10 bytes over MaxValueBytes.
    settingsFile.setValue(QStringLiteral("LRD Option"), QStringLiteral("FastDir"),
                          QString(settings::IniFile::MaxValueBytes + 10, QLatin1Char('d')));
    settingsFile.save();
    // A line before any section, a section name in two letter cases, spaces around a key and its
    // value, a second equals sign inside a value, mixed line ends, and a section header cut off at
    // the end.
    put(ini, QStringLiteral("odd.ini"),
        QByteArray("junk\n[lrd option]\r\n HisFile01 = /a=b \r\n[LRD Option]\nTaskTray=FALSE\n\n[x"));

    equalizer::PresetTable table;
    table.append(QStringLiteral("Rock"), {0, -20, -40, 0, 0, 0, 0, 20, 40, 0});
    // Uses 128 and -128, the two ends of the range the soak moves the sliders over, and a name
    // with a comma.
    table.append(QStringLiteral("低音, 強め"), {128, 128, 64, 0, 0, 0, 0, 0, -64, -128});
    QDir().mkpath(presets);
    table.write(presets + QStringLiteral("/GEqualizer.dat"));
    // The table writes straight to a file, so its bytes are read back for the second folder; this
    // has to follow the write above.
    put(values, QStringLiteral("GEqualizer.dat"), fileBytes(presets + QStringLiteral("/GEqualizer.dat")));
    // A name followed by three lines where the presets above have ten values: a number, a letter,
    // and 999, far above 128.
    put(presets, QStringLiteral("short.dat"), QByteArray("\"Half\"\r\n\"1\"\r\n\"x\"\r\n\"999\"\r\n"));

    const QString loudness = root + QStringLiteral("/loudness");
    // The last number of the first row is odd and above 2^53, so a trip through a double would
    // change it. The second row has zeros there and a path with quotes, a comma and other
    // punctuation.
    const QList<player::LoudnessRow> rows = {
        {QStringLiteral("/music/Blue Sky.mp3"), -9.87, 1.023456, {5242880, 1700000000123456789}},
        {QStringLiteral("/音楽/a, \"quoted\" #%$,name.flac"), -23.0, 0.5, {0, 0}},
    };
    put(loudness, QStringLiteral("Loudness.dat"), player::LoudnessFile::encode(rows));
    put(values, QStringLiteral("Loudness.dat"), player::LoudnessFile::encode(rows));
    // One row more than the table holds, so the cut is in reach.
    put(loudness, QStringLiteral("full.dat"),
        player::LoudnessFile::encode(QList<player::LoudnessRow>(player::LoudnessFile::MaxRows + 1, rows[0])));
    return 0;
}
