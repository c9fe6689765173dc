#pragma once
// Writing the current view out of the program: its display names as a text
// file (the main window's mFileSongAsSave and the Song List's Command5
// "曲名保存...") or its full paths as an m3u play list (mFilem3uSave). Each
// asks first, naming the view, then takes the target from the Save-As dialog.
// The in-memory list is written, so unsaved edits are exported as shown.
//
// Both files are UTF-8 text with CR LF line ends, one entry a line, first
// entry first; an empty view gives an empty file. With ListIndexNumber on, a
// name line begins with the entry's place in the view, four digits and a
// space ("0001 Blue Sky"); an m3u file holds the paths alone.
#include <QByteArray>
#include <QList>

#include "songlist/SongEntry.h"

namespace common
{
class Prompts;
class SaveAsDialog;
} // namespace common
namespace settings
{
class Options;
}

namespace songlist
{

class SongList;

class ListExport
{
  public:
    // All must outlive the export.
    ListExport(const SongList &songs, const settings::Options &options, common::SaveAsDialog &saveAs,
               common::Prompts &prompts);

    void mFileSongAsSave(); // names, the dialog over the main window
    void mFilem3uSave();    // paths, the dialog over the main window
    void Command5();        // names, the dialog over the Song List

    // The bytes each export writes.
    static QByteArray nameBytes(const QList<SongEntry> &entries, bool numbered);
    static QByteArray m3uBytes(const QList<SongEntry> &entries);

  private:
    enum class Kind { Names, M3u };
    void run(Kind kind, quint8 owner);

    const SongList &songs;
    const settings::Options &options;
    common::SaveAsDialog &saveAs;
    common::Prompts &prompts;
};

} // namespace songlist
