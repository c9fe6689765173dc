/*
 * Writes the current view out as names or as paths, after a question and a choice of target. The
 * three commands only pick a kind and the window that owns the dialog, and run does the rest: it
 * sets up the shared Save-As dialog, asks, takes the target, then builds and writes the bytes. No
 * bytes are built until both the question and the dialog are answered, and the song list is only
 * read.
 */
#include "ListExport.h"

#include <QDir>

#include "common/DataFile.h"
#include "common/FailureReason.h"
#include "common/Prompts.h"
#include "common/SaveAsDialog.h"
#include "common/TextCodec.h"
#include "settings/Options.h"
#include "songlist/SongList.h"

namespace songlist
{

using common::Answer;
using common::MessageBox;
using common::SaveAsDialog;

ListExport::ListExport(const SongList &songs, const settings::Options &options, SaveAsDialog &saveAs,
                       common::Prompts &prompts)
    : songs(songs), options(options), saveAs(saveAs), prompts(prompts)
{
}

// The number is i + 1, so the first entry gets "0001 ". rightJustified pads but does not cut:
// entry 10000 takes five digits, and the space still parts the number from the name.
QByteArray ListExport::nameBytes(const QList<SongEntry> &entries, bool numbered)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (numbered)
            bytes += QByteArray::number(i + 1).rightJustified(4, '0') + ' ';
        bytes += common::TextCodec::encode(entries[i].name);
        bytes += "\r\n";
    }
    return bytes;
}

QByteArray ListExport::m3uBytes(const QList<SongEntry> &entries)
{
    QByteArray bytes;
    for (const SongEntry &e : entries) {
        bytes += common::TextCodec::encode(e.path);
        bytes += "\r\n";
    }
    return bytes;
}

void ListExport::mFileSongAsSave()
{
    run(Kind::Names, SaveAsDialog::MainWindow);
}

void ListExport::mFilem3uSave()
{
    run(Kind::M3u, SaveAsDialog::MainWindow);
}

void ListExport::Command5()
{
    run(Kind::Names, SaveAsDialog::SongListWindow);
}

// The dialog object is shared and keeps its last settings, so type and owner are both set on each
// run, before chooseTarget.
void ListExport::run(Kind kind, quint8 owner)
{
    saveAs.SaveAsFileType = kind == Kind::Names ? SaveAsDialog::Txt : SaveAsDialog::M3u;
    saveAs.SaveAsOwner = owner;
    // The selector shows the view in memory.
    const QString view = songs.viewNames().value(songs.GenreViewIndex());
    if (prompts.message(
            MessageBox{QStringLiteral("リスト項目の確認"),
                       {QStringLiteral("[ ") + view + QStringLiteral(" ]のリスト項目曲名が保存されます。"),
                        QStringLiteral("宜しいですか？")},
                       MessageBox::Icon::Question,
                       MessageBox::Buttons::YesNo}) != Answer::Yes)
        return;
    // An empty path means there is no target, and the export ends without a message.
    const QString path = saveAs.chooseTarget();
    if (path.isEmpty())
        return;
    const QByteArray bytes =
        kind == Kind::Names ? nameBytes(songs.entries(), options.isOn(settings::Options::ListIndexNumber))
                            : m3uBytes(songs.entries());
    // Atomic: a target that cannot be written keeps what it held. The user
    // chose to replace the target, whatever was read of it before.
    common::DataFile::forgetReadInPart(path);
    int failure = 0;
    if (!common::DataFile::writeBytes(path, bytes, &failure))
        prompts.message(MessageBox{
            QStringLiteral("リスト保存エラー"),
            {QStringLiteral("[ ") + QDir::toNativeSeparators(path) + QStringLiteral(" ]に書き込めません。"),
             common::DataFile::failureReason(failure)},
            MessageBox::Icon::Warning,
            MessageBox::Buttons::Ok});
}

} // namespace songlist
