/*
 * Builds the number, time and path texts with plain string work and no file system access. The
 * path functions share lastSeparator, so a dot in a folder name is never taken for an extension.
 */
#include "Format.h"

namespace common
{

namespace
{
qsizetype lastSeparator(const QString &path)
{
    // -1 when there is no separator; fileName adds 1 and so keeps the whole text.
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, path.lastIndexOf(QLatin1Char('\\')));
#endif
    return slash;
}
} // namespace

QString Format::zeroPad(qint64 value, int digits)
{
    // The sign stays outside the padding: -5 with 4 digits gives -0005.
    if (value < 0)
        return QLatin1Char('-') + zeroPad(-value, digits);
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

QString Format::minSec(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    return zeroPad(seconds / 60, 2) + QLatin1Char(':') + zeroPad(seconds % 60, 2);
}

QString Format::position(int selectedIndex, int count)
{
    // An index of -1 gives 0000 before the slash.
    return zeroPad(selectedIndex + 1 < 0 ? 0 : selectedIndex + 1, 4) + QLatin1Char('/') + zeroPad(count, 4);
}

QString Format::kiloHertz(int hertz)
{
    // Ten significant digits without trailing zeros: 22050 gives 22.05kHz, 48000 gives 48kHz.
    return QString::number(hertz / 1000.0, 'g', 10) + QStringLiteral("kHz");
}

QString Format::fileName(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString Format::baseName(const QString &path)
{
    QString name = fileName(path);
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString Format::extension(const QString &path)
{
    QString name = fileName(path);
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString Format::parentFolder(const QString &path)
{
    qsizetype slash = lastSeparator(path);
    if (slash < 0)
        return QString();
    // For a file directly under the root, "/a.mp3", the separator is itself the folder and must
    // stay.
    if (slash == 0)
        return path.left(1);
    return path.left(slash);
}

} // namespace common
