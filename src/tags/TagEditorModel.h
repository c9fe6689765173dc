#pragma once
// The tag editor's fields (Form5) as values: the boxes ReadTrackTag fills, the
// genre list Combo3, the file the boxes were filled for, and the artist and
// album histories (Combo1's and Combo2's lists) with their files Artist.txt and
// Album.txt in the program folder. The window copies these and reports the
// user's edits back through the edit functions.
#include <QObject>
#include <QString>
#include <QStringList>

#include "tags/TagHistory.h"

namespace tags
{

struct TagFields {
    QString title;   // Text1
    QString artist;  // Combo1's text
    QString album;   // Combo2's text
    QString year;    // Text2
    QString track;   // Text3
    QString comment; // Text4
    bool operator==(const TagFields &) const = default;
};

class TagEditorModel : public QObject
{
    Q_OBJECT
  public:
    // The genre box's text after "タグ削除".
    static inline const QString ClearedGenre = QStringLiteral("000 - Blues");

    explicit TagEditorModel(const QString &programDir, QObject *parent = nullptr);

    QString artistFilePath() const { return artists.filePath(); }
    QString albumFilePath() const { return albums.filePath(); }

    // Start-up: creates the file when missing and appends its entries to the
    // history in file order. False when the file cannot be written (the caller
    // shows the message and ends).
    bool loadArtistHistory();
    bool loadAlbumHistory();

    const QStringList &artistHistory() const { return artists.entries(); }
    const QStringList &albumHistory() const { return albums.entries(); }
    TagHistory &artistList() { return artists; }
    TagHistory &albumList() { return albums; }
    // After a change of a history made through artistList()/albumList().
    void announceHistories() { emit historyChanged(); }

    // --- the boxes
    const TagFields &fields() const { return box; }
    // The artist box's text (Combo1).
    QString artistText() const { return box.artist; }
    // The file the boxes were filled for (empty before the first fill).
    QString filledFor() const { return source; }
    // The user changed a box since the last fill and has not closed the window
    // since (a window hidden without a close keeps them).
    bool hasEdits() const { return edited; }

    // ReadTrackTag: the boxes and the genre selection from a file's tag; a file
    // whose tag could not be read gives empty boxes and no genre.
    void fill(const QString &path, const TagFields &fields, int genreIndex);
    // "タグ削除" and the end of a registration: empty boxes, genre box "000 - Blues".
    void clearBoxes();
    void setTitle(const QString &title);

    // The user's typing and choices in the window.
    void editFields(const TagFields &fields);
    void editGenreText(const QString &text);
    void editGenreIndex(int index);

    // Combo3: entry n is genre number n.
    const QStringList &genreEntries() const { return genres; }
    void setGenreEntries(const QStringList &entries);
    // The selected genre entry, -1 when none.
    int genreIndex() const { return genre; }
    void setGenreIndex(int index);
    // The genre box's text: the selected entry, or what was typed or set.
    QString genreText() const { return genreBox; }
    // One genre entry: "000 - Blues" with numbers shown, "Blues" without.
    static QString genreEntry(int number, const QString &name, bool withNumber);

    // mTagEdit shows the window; CloseTrack hides it (its open flag stays as it
    // is); a registration closes it as "閉じる" does (open flag 0).
    void requestShow() { emit showRequested(); }
    void requestHide() { emit hideRequested(); }
    void requestClose() { emit closeRequested(); }
    // The user closed the window ("閉じる", the close box, a registration):
    // pending edits count as left.
    void windowClosed() { edited = false; }

  signals:
    void fieldsChanged();
    void genreEntriesChanged();
    void genreIndexChanged(int index);
    void historyChanged();
    void showRequested();
    void hideRequested();
    void closeRequested();

  private:
    void setGenreBox(int index, const QString &text);

    TagFields box;
    QString source;
    bool edited = false;
    QStringList genres;
    int genre = -1;
    QString genreBox;
    TagHistory artists;
    TagHistory albums;
};

} // namespace tags
