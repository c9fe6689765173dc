#pragma once
// Every message box and file dialog the logic shows goes through this
// interface: the windows implement it with Qt dialogs, tests with a script.
#include <QString>
#include <QStringList>

namespace common
{

struct MessageBox {
    enum class Icon { None, Warning, Question, Information };
    enum class Buttons { Ok, YesNo, OkCancel };
    QString title;     // "Lirandel" when the box has no title of its own
    QStringList lines; // shown one per line
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    // The box asks before something is lost or turned up at once (a list
    // cleared, a file replaced, the volume at its maximum): Enter answers
    // いいえ (キャンセル), and only a deliberate はい goes on.
    bool destructive = false;
};

enum class Answer { Ok, Yes, No, Cancel };

struct FileDialog {
    // The window the dialog belongs to: the one the user is working in, or a
    // named one, or none.
    enum class Owner { Active, MainWindow, SongList, None };
    QString title;
    QStringList filters;   // "サウンドファイル (*.mp3;*.mp1)" style, as shown
    int filterIndex = 0;   // the filter chosen at first
    QString folder;        // where the dialog opens; empty: its own choice
    QString fileName;      // suggested name (save dialogs)
    QString defaultSuffix; // added when the user types none (save dialogs)
    Owner owner = Owner::Active;
    // Save dialogs: the dialog asks before a typed name replaces a file. Off
    // when the caller asks itself, about the name it will really write.
    bool confirmOverwrite = true;
};

class Prompts
{
  public:
    virtual ~Prompts() = default;
    virtual Answer message(const MessageBox &box) = 0;
    // The chosen file; empty when cancelled.
    virtual QString openFile(const FileDialog &dialog) = 0;
    // The chosen files; empty when cancelled.
    virtual QStringList openFiles(const FileDialog &dialog) = 0;
    // The chosen file; empty when cancelled. The chosen file's folder exists
    // (the dialog does not accept a name in a missing folder); the file need not.
    virtual QString saveFile(const FileDialog &dialog) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString chooseFolder(const QString &title, const QString &start) = 0;
};

} // namespace common
