#include "PlayCounts.h"

#include <QDir>
#include <cmath>
#include <limits>

#include "common/DataFile.h"
#include "common/Format.h"
#include "common/Prompts.h"

namespace player
{

namespace
{

// The file system's case rule for paths.
constexpr Qt::CaseSensitivity PathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

} // namespace

PlayCounts::PlayCounts(const QString &programDir) : dir(programDir) {}

QString PlayCounts::filePath() const
{
    return QDir(dir).filePath(QStringLiteral("CntFile.dat"));
}

bool PlayCounts::load()
{
    using common::DataFile;
    if (!DataFile::ensureWritable(filePath()))
        return false;
    // One entry a line: a quoted line is exactly its text, quotes and commas of
    // the path included. A line holds a path, the separator and a count.
    constexpr qint64 LineBytes = DataFile::MaxLineBytes + 4 + 11;
    const DataFile::Values read = DataFile::readValues(filePath(), DataFile::OtherLines::Fields,
                                                       DataFile::Limit{MaxEntries, MaxEntries * LineBytes});
    entries.append(read.values);
    loadCut = read.cut;
    return true;
}

int PlayCounts::find(const QString &path) const
{
    // The whole path followed by the separator: a path that is only the start
    // of another entry's path ("a.mp3" of "a.mp3.bak") must not take its count.
    const QString head = path + Separator;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(head, PathCase))
            return i;
    return -1;
}

int PlayCounts::count(const QString &path) const
{
    int i = find(path);
    if (i < 0)
        return 0;
    bool ok = false;
    const double v = entries[i].mid(path.size() + Separator.size()).section(Separator, 0, 0).toDouble(&ok);
    return ok && std::isfinite(v) ? int(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}

bool PlayCounts::canCount(const QString &path)
{
    return !common::DataFile::holdsLineBreak(path);
}

int PlayCounts::CountPlay(const QString &path)
{
    if (!canCount(path))
        return 1;
    int result = 1;
    const int i = find(path);
    if (i >= 0) {
        const QString stored = entries[i].mid(path.size() + Separator.size()).section(Separator, 0, 0);
        bool ok = false;
        const double v = stored.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v)) {
            // Halves go to the even neighbour; the count is a 32-bit value.
            const double next = std::nearbyint(v + 1);
            result = next > 2147483647.0    ? std::numeric_limits<int>::max()
                     : next < -2147483648.0 ? std::numeric_limits<int>::min()
                                            : int(next);
        } else {
            result = 0;
        }
        entries.removeAt(i);
    } else if (entries.size() >= MaxEntries) {
        // Full: the count played longest ago makes room, so the file never
        // holds more than the next start reads.
        entries.removeFirst();
    }
    entries.append(path + Separator + QString::number(result));
    lastSaved = common::DataFile::writeQuotedLines(filePath(), entries, &lastFailure);
    return result;
}

bool PlayCounts::mEditPlayCountAllCrear(common::Prompts &prompts)
{
    common::MessageBox box;
    box.title = QStringLiteral("再生回数の初期化");
    box.lines = {QStringLiteral("再生回数を全て0回に戻します。"), QString(),
                 QStringLiteral("宜しいですか？")};
    box.icon = common::MessageBox::Icon::Question;
    box.buttons = common::MessageBox::Buttons::YesNo;
    box.destructive = true;
    if (prompts.message(box) != common::Answer::Yes)
        return false;
    entries.clear();
    return true;
}

QString PlayCounts::countText(int count)
{
    return common::Format::zeroPad(count, 3) + QLatin1Char('C');
}

} // namespace player
