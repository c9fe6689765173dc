/*
 * Keeps the option values in one array indexed by key and emits changed() when a stored value
 * really differs. Changes after construction go through the setters, so listeners hear of a reset
 * just as they do of a click.
 */
#include "Options.h"

#include <QMetaEnum>

namespace settings
{

Options::Options(QObject *parent) : QObject(parent)
{
    // Filled directly, not through setValue: these are starting values, so no signal is due.
    for (int k = 0; k < KeyCount; ++k)
        values[k] = defaultValue(Key(k));
}

QString Options::keyName(Key key)
{
    return QString::fromLatin1(QMetaEnum::fromType<Key>().valueToKey(key));
}

int Options::defaultValue(Key key)
{
    switch (key) {
    case AddCursor:
    case RandomFileNo:
    case OpenFileFastPlay:
    case AddDirSelect:
    case AppEndSave:
    case ListIndexNumber:
    case TagGenreNum:
    case ListMode01:
    case ListReturnMode01:
    case ListReturnMode02:
        return 1;
    default:
        return 0;
    }
}

bool Options::setValue(Key key, int value)
{
    if (key < 0 || key >= KeyCount)
        return false;
    if (isBox(key)) {
        if (value < 0 || value > 2)
            return false;
    } else {
        // 5 and 1 both become 1, so the comparison below sees no change between them.
        value = value != 0 ? 1 : 0;
    }
    if (values[key] == value)
        return true;
    values[key] = value;
    emit changed(key);
    return true;
}

void Options::setFastDir(const QString &folder)
{
    if (fastDir == folder)
        return;
    fastDir = folder;
    emit changed(KeyCount);
}

void Options::resetToDefaults()
{
    for (int k = 0; k < KeyCount; ++k)
        setValue(Key(k), defaultValue(Key(k)));
    setFastDir(QString());
}

} // namespace settings
