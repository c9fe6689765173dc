/*
 * Turns the user's answer in a save dialog into a path the caller may write. chooseTarget drives
 * the rest: it shows the dialog, completes the extension, then tests the completed path in turn
 * for a program data file, a folder and an existing file. An empty string stands for "no file" at
 * every stage, so a caller needs only one test. The file type and the owner are public fields read
 * during the call, so they must be set before it.
 */
#include "SaveAsDialog.h"

#include <QDir>
#include <QFileInfo>

#include "Prompts.h"

namespace common
{

namespace
{

struct Filter {
    const char *description;
    const char *pattern;
};

// Indexed by SaveAsFileType.
constexpr Filter Filters[] = {
    {"waveサウンド形式(*.wav)", "*.wav"},
    {"MP3サウンド形式(*.mp3)", "*.mp3"},
    {"テキスト文章形式(*.txt)", "*.txt"},
    {"Windows Medea Player PlayList形式(*.m3u)", "*.m3u"},
};

MessageBox warning(const QString &title, const QStringList &lines)
{
    return MessageBox{title, lines, MessageBox::Icon::Warning, MessageBox::Buttons::Ok};
}

} // namespace

SaveAsDialog::SaveAsDialog(const QString &programDir, Prompts &prompts) : dir(programDir), prompts(prompts) {}

QString SaveAsDialog::extension(quint8 type)
{
    // The type is a plain byte that any caller can set, so it may lie beyond the table; the empty
    // result then tells withExtension to add nothing.
    if (type >= std::size(Filters))
        return {};
    // Drops the star of the pattern: "*.mp3" gives ".mp3".
    return QString::fromUtf8(Filters[type].pattern).mid(1);
}

QString SaveAsDialog::withExtension(const QString &path, quint8 type)
{
    const QString ext = extension(type);
    // A different extension is kept, not replaced: "song.wav" with type Mp3 becomes
    // "song.wav.mp3".
    if (ext.isEmpty() || path.endsWith(ext, Qt::CaseInsensitive))
        return path;
    return path + ext;
}

QString SaveAsDialog::ShowSaveAsDialog()
{
    FileDialog d;
    d.title = QStringLiteral("名前付けて保存");
    if (SaveAsFileType < std::size(Filters)) {
        const Filter &f = Filters[SaveAsFileType];
        d.filters = {QString::fromUtf8(f.description) + QStringLiteral(" (") + QString::fromUtf8(f.pattern) +
                     QLatin1Char(')')};
    }
    d.filterIndex = 0;
    d.folder = dir;
    d.owner = SaveAsOwner == MainWindow       ? FileDialog::Owner::MainWindow
              : SaveAsOwner == SongListWindow ? FileDialog::Owner::SongList
                                              : FileDialog::Owner::None;
    // The question about replacing a file is asked by chooseTarget, about the
    // name with its extension.
    d.confirmOverwrite = false;
    QString path = prompts.saveFile(d);
    // System file calls end a name at its first NUL, so the path is cut there before anything
    // checks or shows it.
    if (const qsizetype nul = path.indexOf(QChar(0)); nul >= 0)
        path.truncate(nul);
    // A cancelled dialog, or one owned by another window, leaves the last path as it was.
    if (!path.isEmpty() && SaveAsOwner == MainWindow)
        SaveAsPath = path;
    return path;
}

bool SaveAsDialog::isProgramDataFile(const QString &path) const
{
    // canonicalPath resolves links and dots, so two spellings of one folder compare equal. It is
    // empty for a folder that does not exist; without the early return, a target in a missing
    // folder would match a missing program folder.
    const QString programDir = QDir(dir).canonicalPath();
    if (programDir.isEmpty())
        return false;
    auto isDataFile = [&](const QFileInfo &file) {
        // Only files directly in the program folder count; one in a subfolder has a different
        // parent.
        if (QDir(file.absolutePath()).canonicalPath() != programDir)
            return false;
        const QString name = file.fileName();
        static const char *const Names[] = {"Setting.ini", "Title.txt", "Artist.txt", "Album.txt", "del.txt"};
        for (const char *n : Names)
            if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive);
    };
    // A link is written through, even one whose target does not exist yet:
    // the file it leads to is the one to check.
    QFileInfo file(path);
    // Checks the path itself first, then what each link leads to, so a data file is found anywhere
    // along a chain. The limit ends a loop of links.
    for (int depth = 0; depth < 128; ++depth) {
        if (isDataFile(file))
            return true;
        if (!file.isSymLink())
            return false;
        file.setFile(file.symLinkTarget());
    }
    return true; // a loop of links names no file to write
}

QString SaveAsDialog::chooseTarget()
{
    const QString chosen = ShowSaveAsDialog();
    if (chosen.isEmpty())
        return {};
    // From here on only the completed name counts: "list" typed for type Txt is checked, shown and
    // returned as "list.txt".
    const QString path = withExtension(chosen, SaveAsFileType);
    const QFileInfo file(path);
    const QString shown = QStringLiteral("[ ") + QDir::toNativeSeparators(path) + QStringLiteral(" ]");
    if (isProgramDataFile(path)) {
        prompts.message(warning(QStringLiteral("保存先の警告"),
                                {shown + QStringLiteral("はLirandelのデータファイルです。"),
                                 QStringLiteral("別の名前か別のフォルダを指定してください。")}));
        return {};
    }
    if (file.isDir()) {
        prompts.message(
            warning(QStringLiteral("保存先の警告"), {shown + QStringLiteral("はフォルダです。"),
                                                     QStringLiteral("別の名前を指定してください。")}));
        return {};
    }
    // exists() follows a link and is false when its target is missing; isSymLink() makes sure the
    // user is asked about such a link too.
    if (file.exists() || file.isSymLink()) {
        const Answer answer = prompts.message(
            MessageBox{QStringLiteral("上書きの確認"),
                       {shown + QStringLiteral("は既に存在します。"), QStringLiteral("置き換えますか？")},
                       MessageBox::Icon::Question,
                       MessageBox::Buttons::YesNo,
                       true});
        if (answer != Answer::Yes)
            return {};
    }
    return path;
}

} // namespace common
