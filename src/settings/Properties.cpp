/*
 * Runs the Properties dialog's folder, OK and Cancel commands directly on the shared settings, so
 * a change holds at once and OK adds the write to disk.
 */
#include "Properties.h"

#include <QDir>

#include "Options.h"
#include "Settings.h"
#include "WindowPlaces.h"
#include "common/Prompts.h"

namespace settings
{

Properties::Properties(Settings &s, common::Prompts &p, QObject *parent)
    : QObject(parent), settings(s), prompts(p)
{
}

void Properties::chooseFolder()
{
    Options &o = settings.options();
    const QString start = o.FastDir().isEmpty() ? QDir::homePath() : o.FastDir();
    QString folder = prompts.chooseFolder(FolderTitle, start);
    // The text up to its first NUL, as a path never holds one.
    if (const qsizetype nul = folder.indexOf(QChar(0)); nul >= 0)
        folder.truncate(nul);
    // A text that starts with a NUL ends here too, leaving both options as they were.
    if (folder.isEmpty())
        return;
    o.setFastDir(folder);
    o.setValue(Options::AddDirSelect, 1);
}

void Properties::clearFolder()
{
    settings.options().setFastDir(QString());
}

void Properties::ok()
{
    // Cleared before the save because SaveSettings writes this flag; the other order could store
    // the dialog as still open.
    settings.places().setOpenFlag(WindowPlaces::Property, 0);
    settings.SaveSettings();
    emit hideRequested();
}

Loudness &Properties::loudness()
{
    return settings.loudness;
}

void Properties::cancel()
{
    settings.places().setOpenFlag(WindowPlaces::Property, 0);
    emit hideRequested();
}

} // namespace settings
