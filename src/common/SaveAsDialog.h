#pragma once
// The program's one Save-As dialog, shared by the list exports and the
// conversions. The caller sets SaveAsFileType and SaveAsOwner before every
// use (both keep their last values); ShowSaveAsDialog asks for a name, and
// chooseTarget turns that name into the file to write: the type's extension
// added when it is missing, the program's own data files refused, and a
// question before an existing file is replaced.
#include <QString>
#include <QtGlobal>

namespace common
{

class Prompts;

class SaveAsDialog
{
  public:
    // SaveAsFileType: which single filter the dialog offers.
    enum FileType : quint8 { Wav = 0, Mp3 = 1, Txt = 2, M3u = 3 };
    // SaveAsOwner: the window the dialog belongs to; any other value, none.
    enum Owner : quint8 { MainWindow = 0, SongListWindow = 1 };

    // programDir: where the dialog starts and whose data files are refused.
    SaveAsDialog(const QString &programDir, Prompts &prompts);

    quint8 SaveAsFileType = Wav;
    quint8 SaveAsOwner = MainWindow;
    // The name chosen by the last Save-As owned by the main window, without
    // the extension chooseTarget adds.
    QString SaveAsPath;

    // The dialog alone: titled "名前付けて保存", starting in the program
    // folder, one filter by SaveAsFileType. The chosen path cut at its first
    // NUL; empty when the user cancelled. No length limit.
    QString ShowSaveAsDialog();

    // The whole choice of a file to write: ShowSaveAsDialog, the extension,
    // then the checks, each with its message. The final path; empty when the
    // user cancelled, declined the replace, or chose a file that must not be
    // written.
    QString chooseTarget();

    // ".wav", ".mp3", ".txt", ".m3u"; empty for a type without a filter.
    static QString extension(quint8 type);
    // The path with the type's extension, unless it already ends with it
    // (letter case ignored: list.TXT stays list.TXT).
    static QString withExtension(const QString &path, quint8 type);
    // The path (or the file a link there leads to) is one of the program's
    // own data files: Setting.ini, *.dat, Title.txt, Artist.txt, Album.txt or
    // del.txt in the program folder, letter case ignored.
    bool isProgramDataFile(const QString &path) const;

  private:
    QString dir;
    Prompts &prompts;
};

} // namespace common
