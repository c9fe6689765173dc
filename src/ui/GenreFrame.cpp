/*
 * Builds a group box with a name box, a list of views and two buttons, and ties them to the genre
 * lists. Typing, choosing and pressing go straight to the genre lists, whose displayChanged makes
 * showDisplay() copy the text, index and enabled states back. The view names come from the song
 * list instead, and a change of names refills the combo box.
 */
#include "ui/GenreFrame.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "songlist/GenreLists.h"
#include "songlist/SongList.h"
#include "ui/Twips.h"
#include "ui/ViewSelector.h"

namespace ui
{

using songlist::GenreLists;

GenreFrame::GenreFrame(GenreLists &genres_, songlist::SongList &songs_, QWidget *parent)
    : QGroupBox(QStringLiteral("Song Listのジャンル作成"), parent), genres(genres_), songs(songs_)
{
    setObjectName(QStringLiteral("Frame3"));
    setFixedSize(Twips::size(2775, 975));

    // Places within the frame (the frame stands at 120,4080 in the dialog).
    text2 = new QLineEdit(this);
    text2->setObjectName(QStringLiteral("Text2"));
    text2->setGeometry(Twips::rect(120, 240, 1695, 270));
    command3 = new QPushButton(QStringLiteral("追加"), this);
    command3->setObjectName(QStringLiteral("Command3"));
    command3->setGeometry(Twips::rect(1920, 240, 735, 255));
    // In a dialog a push button is auto-default, and Return in the name box could press it.
    command3->setAutoDefault(false);
    combo1 = new QComboBox(this);
    combo1->setObjectName(QStringLiteral("Combo1"));
    combo1->setGeometry(Twips::rect(120, 600, 1695, 300));
    command4 = new QPushButton(QStringLiteral("削除"), this);
    command4->setObjectName(QStringLiteral("Command4"));
    command4->setGeometry(Twips::rect(1920, 600, 735, 255));
    command4->setAutoDefault(false);

    connect(text2, &QLineEdit::textChanged, &genres, &GenreLists::setText2);
    // activated comes from a user's choice only, so refilling the list in code does not call
    // selectView().
    connect(combo1, &QComboBox::activated, &genres, &GenreLists::selectView);
    connect(command3, &QPushButton::clicked, &genres, &GenreLists::createGenre);
    connect(command4, &QPushButton::clicked, &genres, &GenreLists::deleteGenre);

    connect(&genres, &GenreLists::displayChanged, this, &GenreFrame::showDisplay);
    connect(&songs, &songlist::SongList::genreNamesChanged, this, &GenreFrame::fillViews);
    fillViews();
    showDisplay();
}

void GenreFrame::fillViews()
{
    ViewSelector::fill(combo1, songs.viewNames(), genres.display().combo1Index);
}

void GenreFrame::showDisplay()
{
    const songlist::GenreFrameDisplay &d = genres.display();
    // The comparison ends the round trip: setText() calls setText2() through textChanged, and a
    // display that then matches writes nothing. It also keeps the cursor in place during typing.
    if (text2->text() != d.text2)
        text2->setText(d.text2);
    command3->setEnabled(d.command3Enabled);
    // A differing index is put right by a refill, which passes the names and the index together.
    if (combo1->currentIndex() != d.combo1Index)
        fillViews();
    command4->setEnabled(d.command4Enabled);
}

} // namespace ui
