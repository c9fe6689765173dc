/*
 * Adds and removes genres for a dialog, keeping three things in step: the genre list file, the
 * names held by SongList, and each genre's own song file. The dialog's state sits in `shown`;
 * setText2() and selectView() change a copy and pass it to setDisplay(), and createGenre() and
 * deleteGenre() take their input from it. Both write the list file before they update SongList, so
 * a failed write leaves the names in memory unchanged. Creation makes the song file first,
 * deletion removes it last.
 */
#include "GenreLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "common/DataFile.h"
#include "common/Prompts.h"
#include "songlist/SongList.h"

namespace songlist
{

using common::Answer;
using common::DataFile;
using common::MessageBox;

namespace
{

bool isForbidden(QChar c)
{
    return QStringView(u"\\/:*?\"<>|").contains(c);
}

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

QString bracketed(const QString &text)
{
    return QStringLiteral("[ ") + text + QStringLiteral(" ]");
}

} // namespace

QString GenreLists::listFileName(const QString &name)
{
    return QStringLiteral("CList") + name + QStringLiteral(".dat");
}

GenreLists::GenreLists(SongList &songs, common::Prompts &prompts, QObject *parent)
    : QObject(parent), songs(songs), prompts(prompts)
{
    // The dialog's selector holds the same items as the Song List's; a
    // selection the new list no longer has goes back to "全てのジャンル".
    connect(&songs, &SongList::genreNamesChanged, this, [this] {
        // Index equal to size() is already past the end. Only the range is checked here, so an
        // index that is still valid but now means another genre stays as it is.
        if (shown.combo1Index >= this->songs.viewNames().size())
            selectView(SongList::AllSongs);
    });
}

void GenreLists::setDisplay(const GenreFrameDisplay &next)
{
    // Setting the same state again emits nothing, so a view that writes back what it was just
    // shown does not start another round.
    if (next == shown)
        return;
    shown = next;
    emit displayChanged();
}

void GenreLists::setText2(const QString &text)
{
    GenreFrameDisplay next = shown;
    next.text2 = text;
    next.command3Enabled = !text.isEmpty();
    setDisplay(next);
}

void GenreLists::selectView(int index)
{
    // A bad index falls back to the all-songs view rather than being ignored, which also leaves
    // command4 disabled.
    if (index < 0 || index >= songs.viewNames().size())
        index = SongList::AllSongs;
    GenreFrameDisplay next = shown;
    next.combo1Index = index;
    next.command4Enabled = index >= SongList::FirstGenre;
    setDisplay(next);
}

bool GenreLists::namesFile(const QString &name)
{
    for (QChar c : name)
        if (isForbidden(c) || isControl(c))
            return false;
    // The limit is on encoded bytes, not characters. "CList" and ".dat" take 9 of the 255 bytes
    // named in the warning, leaving 246: in UTF-8 that is 246 ASCII letters but only 82 kana of
    // three bytes each.
    return QFile::encodeName(listFileName(name)).size() <= MaxFileNameBytes;
}

GenreLists::NameProblem GenreLists::problemWith(const QString &name) const
{
    if (name.trimmed().isEmpty())
        return NameProblem::Empty;
    for (QChar c : name) {
        if (isForbidden(c))
            return NameProblem::ForbiddenChar;
        if (isControl(c))
            return NameProblem::ControlChar;
    }
    // The loop above has already ruled out forbidden and control characters, so namesFile() can
    // fail here only on length.
    if (!namesFile(name))
        return NameProblem::TooLong;
    const QStringList views = songs.viewNames();
    // With "Jazz" in the list, "jazz" is refused too. The fixed views come before FirstGenre, so
    // the position of the match decides which warning is given.
    for (int i = 0; i < views.size(); ++i)
        if (views[i].compare(name, Qt::CaseInsensitive) == 0)
            return i < SongList::FirstGenre ? NameProblem::FixedView : NameProblem::Existing;
    // The fixed views count towards this limit as well as the genres.
    if (views.size() >= SongList::MaxEntries)
        return NameProblem::TooMany;
    return NameProblem::None;
}

void GenreLists::refuse(NameProblem problem, const QString &name)
{
    QStringList lines;
    switch (problem) {
    case NameProblem::Empty:
        lines = {QStringLiteral("ジャンル名を入力してください。")};
        break;
    case NameProblem::ForbiddenChar:
        lines = {QStringLiteral("ジャンル名には次の文字は使えません。"),
                 QStringLiteral("\\ / : * ? \" < > |")};
        break;
    case NameProblem::ControlChar:
        lines = {QStringLiteral("ジャンル名には改行やタブなどの制御文字は使えません。")};
        break;
    case NameProblem::FixedView:
        lines = {bracketed(name) + QStringLiteral("は固定のリストの名前です。"),
                 QStringLiteral("別のジャンル名を指定してください。")};
        break;
    case NameProblem::Existing:
        lines = {bracketed(name) + QStringLiteral("は既にジャンルリストにあります。"),
                 QStringLiteral("大文字と小文字の違いだけのジャンル名は作れません。")};
        break;
    case NameProblem::TooLong:
        lines = {QStringLiteral("ジャンル名が長すぎます。"),
                 QStringLiteral("リストファイル名(CList + ジャンル名 + .dat)は255バイトまでです。")};
        break;
    case NameProblem::TooMany:
        lines = {QStringLiteral("これ以上ジャンルを追加できません。")};
        break;
    case NameProblem::None:
        return;
    }
    prompts.message(MessageBox{QStringLiteral("ジャンルリスト追加の警告"), lines, MessageBox::Icon::Warning,
                               MessageBox::Buttons::Ok});
}

void GenreLists::cannotWrite(const QString &title, const QStringList &lines)
{
    prompts.message(MessageBox{title, lines, MessageBox::Icon::Warning, MessageBox::Buttons::Ok});
}

QString GenreLists::genreListFile() const
{
    return songs.programDir() + QDir::separator() + SongList::GenreListFile;
}

int GenreLists::saveGenreNames(const QStringList &names)
{
    // A GenreList.dat read only in part loses the rest only after a yes.
    if (!DataFile::confirmRewrite(genreListFile(), SongList::GenreListFile, prompts))
        return DataFile::ReadInPart;
    // Stays 0 unless the write reports a failure; callers take any nonzero result as "not saved".
    int failure = 0;
    DataFile::writeQuotedLines(genreListFile(), names, &failure);
    return failure;
}

bool GenreLists::createGenre()
{
    // Checks, file name and list all use the trimmed name, so " Jazz " is stored as "Jazz".
    const QString name = shown.text2.trimmed();
    if (const NameProblem problem = problemWith(name); problem != NameProblem::None) {
        refuse(problem, name);
        return false;
    }
    if (prompts.message(
            MessageBox{QStringLiteral("ジャンルリスト追加の確認"),
                       {bracketed(name) + QStringLiteral("をジャンルリストに追加します。宜しいですか？")},
                       MessageBox::Icon::Question,
                       MessageBox::Buttons::YesNo}) != Answer::Yes)
        return false;

    const QString title = QStringLiteral("ジャンルリスト追加エラー");
    const QString listFile = songs.viewFilePath(SongList::FirstGenre, name);
    // A list file that is already there (left by a genre whose file could not
    // be removed) is the genre's, songs and all: it is never emptied.
    const QFileInfo info(listFile);
    bool made = false;
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to notice
    // it; isFile() then refuses it, as it does a directory.
    if (info.exists() || info.isSymLink()) {
        if (!info.isFile()) {
            cannotWrite(title, {bracketed(listFileName(name)) + QStringLiteral("を作成できません。"),
                                QStringLiteral("同じ名前のファイルでないものがあります。")});
            return false;
        }
    } else {
        QFile f(listFile);
        // Cleared so that a value left by some earlier call is not reported as the reason for this
        // failure.
        errno = 0;
        // NewOnly makes the open fail if a file has appeared since the check above, so its songs
        // are not truncated. The file stays empty and is closed when f goes out of scope.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // If the failed open left no errno, EACCES stands in, so failureReason() is not asked
            // to explain 0.
            const int failure = errno ? errno : EACCES;
            cannotWrite(title, {bracketed(listFileName(name)) + QStringLiteral("を作成できません。"),
                                DataFile::failureReason(failure)});
            return false;
        }
        made = true;
    }
    QStringList names = songs.genreNames();
    names.append(name);
    if (const int failure = saveGenreNames(names)) {
        // Undo only what this call did: a song file that was there before may hold songs and must
        // stay.
        if (made)
            QFile::remove(listFile);
        cannotWrite(title,
                    {bracketed(SongList::GenreListFile) + QStringLiteral("を書き込めません。"),
                     DataFile::failureReason(failure), QStringLiteral("ジャンルは追加されていません。")});
        return false;
    }
    songs.setGenreNames(names);
    // Also disables command3 until a new name is typed.
    setText2(QString());
    return true;
}

bool GenreLists::deleteGenre()
{
    const int index = shown.combo1Index;
    const QStringList views = songs.viewNames();
    // The index is checked again against the current views; fixed views cannot be deleted.
    if (index < SongList::FirstGenre || index >= views.size())
        return false;
    const QString name = views[index];
    if (prompts.message(
            MessageBox{QStringLiteral("ジャンルリスト削除の確認"),
                       {bracketed(name) + QStringLiteral("をジャンルリストから削除します。宜しいですか？")},
                       MessageBox::Icon::Question,
                       MessageBox::Buttons::YesNo,
                       true}) != Answer::Yes)
        return false;
    // The genre's view can never be the one in memory while it goes.
    if (songs.GenreViewIndex() != SongList::AllSongs) {
        prompts.message(
            MessageBox{QStringLiteral("ジャンルリスト削除の警告"),
                       {QStringLiteral("ジャンルリストの項目を[ 全てのジャンル ]に合わせて下さい。")},
                       MessageBox::Icon::Warning,
                       MessageBox::Buttons::Ok});
        return false;
    }

    const QString title = QStringLiteral("ジャンルリスト削除エラー");
    QStringList names = songs.genreNames();
    // The selector counts the fixed views first, the name list does not: index FirstGenre + 2 is
    // names[2]. Removing by position takes out just the selected entry even if a hand-edited list
    // holds the name twice.
    names.removeAt(index - SongList::FirstGenre);
    if (const int failure = saveGenreNames(names)) {
        cannotWrite(title,
                    {bracketed(SongList::GenreListFile) + QStringLiteral("を書き込めません。"),
                     DataFile::failureReason(failure), QStringLiteral("ジャンルは削除されていません。")});
        return false;
    }
    songs.setGenreNames(names);
    // The handler in the constructor resets only an index past the end. After deleting B from A,
    // B, C the old index would point at C, and a second delete would offer that genre.
    selectView(SongList::AllSongs);

    // Only a name that names a file in the program folder leads to a delete
    // (a hand-edited "../x" deletes nothing), and never a file that a genre
    // of the same name in the list still uses.
    if (!namesFile(name) || names.contains(name))
        return true;
    const QString listFile = songs.viewFilePath(index, name);
    const QFileInfo info(listFile);
    // A file that is already gone is no error. For a symbolic link, remove() deletes the link and
    // not its target.
    if (!listFile.isEmpty() && (info.exists() || info.isSymLink()) && !QFile::remove(listFile))
        cannotWrite(title, {bracketed(name) + QStringLiteral("をジャンルリストから削除しましたが、"),
                            bracketed(listFileName(name)) + QStringLiteral("を削除できませんでした。")});
    // Still true when the file could not be removed, because the genre has left the list; creating
    // the same name later takes up that leftover file with its songs.
    return true;
}

} // namespace songlist
