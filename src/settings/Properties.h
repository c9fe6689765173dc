#pragma once
// The commands of the Properties dialog (Form3) besides its check boxes, which
// show and change the options directly: the initial folder (Text1 with its two
// "..." buttons), OK and Cancel. The dialog hides itself when asked.
#include <QObject>
#include <QString>

namespace common
{
class Prompts;
}

namespace settings
{

class Settings;
class Loudness;

class Properties : public QObject
{
    Q_OBJECT
  public:
    static inline const QString FolderTitle =
        QStringLiteral("Song Listで初期表示するフォルダを選択してください。");

    // settings and prompts must outlive the dialog's commands.
    Properties(Settings &settings, common::Prompts &prompts, QObject *parent = nullptr);

    // Command1 "...": the folder browser, starting at FastDir (else the home
    // folder). A chosen folder becomes FastDir and ticks AddDirSelect (Check5);
    // cancelling changes nothing.
    void chooseFolder();
    // Command2 "...": FastDir := empty; AddDirSelect keeps its state.
    void clearFolder();
    // Command5 "OK": PropertyOpen := 0, SaveSettings, hide.
    void ok();
    // Command6 "Cancel": PropertyOpen := 0, hide. Nothing is saved or undone.
    void cancel();

    // The even-loudness settings the dialog's own section shows and changes.
    Loudness &loudness();

  signals:
    void hideRequested();

  private:
    Settings &settings;
    common::Prompts &prompts;
};

} // namespace settings
