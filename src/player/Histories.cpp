/*
 * Clears the stored histories once the user agrees: a command asks first and changes nothing
 * unless the answer is Yes, then has the objects that own the histories empty them. Names of files
 * that could not be written are collected along the way, so one failure does not stop the
 * remaining stores, and a single box at the end lists them.
 */
#include "Histories.h"

#include <QStringList>

#include "common/Prompts.h"
#include "settings/Settings.h"
#include "songlist/TitleSearch.h"
#include "tags/TagEditorModel.h"
#include "tags/TagHistory.h"

namespace player
{

using common::MessageBox;

Histories::Histories(songlist::TitleSearch &search, tags::TagEditorModel &tagEditor,
                     settings::Settings &settings, common::Prompts &prompts)
    : search(search), tagEditor(tagEditor), settings(settings), prompts(prompts)
{
}

bool Histories::confirm(const QStringList &lines)
{
    // Worded as the tag editor's own history deletes ask.
    return prompts.message(MessageBox{QStringLiteral("履歴の消去"), lines, MessageBox::Icon::Question,
                                      MessageBox::Buttons::YesNo, true}) == common::Answer::Yes;
}

void Histories::reportUnwritten(const QStringList &files)
{
    // The full delete calls this even when everything was written, so an empty list means success
    // and shows no box.
    if (files.isEmpty())
        return;
    prompts.message(MessageBox{QStringLiteral("履歴消去エラー"),
                               QStringList{QStringLiteral("次のファイルの履歴を消去できませんでした。")} +
                                   files +
                                   QStringList{QStringLiteral("読み取り専用になっている可能性があります。")},
                               MessageBox::Icon::Warning, MessageBox::Buttons::Ok});
}

void Histories::mEditTitleHystoryDelete()
{
    if (!confirm({QStringLiteral("曲名検索の履歴を消去します,宜しいですか？")}))
        return;
    if (!search.clearHistory())
        reportUnwritten({QStringLiteral("Title.txt")});
}

void Histories::mEditAllHystoryFileDelete()
{
    if (!confirm({QStringLiteral("全ての履歴を消去します,宜しいですか？"),
                  QStringLiteral("(曲名検索・アーティスト・アルバム名・最近開いたファイルとフォルダ)")}))
        return;
    QStringList unwritten;
    if (!search.clearHistory())
        unwritten << QStringLiteral("Title.txt");
    // Both lists are emptied in memory before the announcement and saved only after it, so a
    // failed save neither delays the announcement nor brings the entries back.
    tagEditor.artistList().clear();
    tagEditor.albumList().clear();
    tagEditor.announceHistories();
    if (!tagEditor.artistList().save())
        unwritten << QStringLiteral("Artist.txt");
    if (!tagEditor.albumList().save())
        unwritten << QStringLiteral("Album.txt");
    if (!settings.clearRecentMenus())
        unwritten << QStringLiteral("Setting.ini");
    reportUnwritten(unwritten);
}

} // namespace player
