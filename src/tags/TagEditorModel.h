#pragma once
// The tag editor's fields (Form5) as values: the boxes ReadTrackTag fills, the
// genre list Combo3, and the artist and album histories (Combo1's and Combo2's
// lists) with their files Artist.txt and Album.txt in the program folder. The
// window copies these and reports edits back through the setters.
#include <QObject>
#include <QString>
#include <QStringList>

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
    explicit TagEditorModel(const QString &programDir, QObject *parent = nullptr);

    QString artistFilePath() const;
    QString albumFilePath() const;

    // Start-up: creates the file when missing and appends its entries (split at
    // commas, leading spaces dropped) to the history in file order. False when
    // the file cannot be written (the caller shows the message and ends).
    bool loadArtistHistory();
    bool loadAlbumHistory();

    const QStringList &artistHistory() const { return artists; }
    const QStringList &albumHistory() const { return albums; }
    // Empty a history and its file. False when the file could not be emptied
    // (the history is empty all the same; the caller tells the user).
    bool clearArtistHistory();
    bool clearAlbumHistory();

    const TagFields &fields() const { return box; }
    void setFields(const TagFields &fields);
    // The artist box's text (Combo1), which the main window's genre label reads.
    QString artistText() const { return box.artist; }

    // Combo3: entry n is genre number n.
    const QStringList &genreEntries() const { return genres; }
    void setGenreEntries(const QStringList &entries);
    // The selected genre entry, -1 when none.
    int genreIndex() const { return genre; }
    void setGenreIndex(int index);
    // One genre entry: "000 - Blues" with numbers shown, "Blues" without.
    static QString genreEntry(int number, const QString &name, bool withNumber);

    // CloseTrack hides the window (its open flag stays as it is).
    void requestHide() { emit hideRequested(); }

  signals:
    void fieldsChanged();
    void genreEntriesChanged();
    void genreIndexChanged(int index);
    void historyChanged();
    void hideRequested();

  private:
    bool loadHistory(const QString &path, QStringList &into);
    bool clearHistory(const QString &path, QStringList &items);

    QString dir;
    TagFields box;
    QStringList genres;
    int genre = -1;
    QStringList artists;
    QStringList albums;
};

} // namespace tags
