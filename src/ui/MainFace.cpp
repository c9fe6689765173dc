/*
 * Builds the player's face as a fixed tree of child widgets, converting the layout's twips to
 * pixels through Twips. The constructor lays out one panel after another; small make helpers
 * create a control, name it and store its pointer in the array slot of its number, which is where
 * the numbered accessors look it up. The label texts and the hidden states set here are starting
 * values that the window binding overwrites from the display record. Qt's parent ownership frees
 * the widgets; the arrays only borrow them.
 */
#include "ui/MainFace.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/ClickLabel.h"
#include "ui/EffectArea.h"
#include "ui/PictureButton.h"
#include "ui/Pictures.h"
#include "ui/SeekBar.h"
#include "ui/TitleStrip.h"
#include "ui/Twips.h"

namespace ui
{

namespace
{
const QColor PanelBlack(0, 0, 0);      // the system window-frame / button-text colour
const QColor InfoText(200, 220, 255);  // information labels
const QColor TimeGreen(0, 255, 0);     // Label1
const QColor PaleGreen(160, 255, 160); // Label4
const QColor SlashBlue(80, 120, 255);  // Label2
const QColor TotalText(235, 235, 170); // Label3, Label5
const QColor TitlePink(255, 150, 200); // Label16
const QColor ArtistCyan(0, 255, 255);  // Label14
constexpr int TimePixels = 22;
constexpr int InfoPixels = 11;
constexpr int StripPixels = 13;
} // namespace

MainFace::MainFace(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1Face"));
    setFixedSize(Twips::size(WidthTwips, HeightTwips));

    // Time panel.
    QWidget *p1 = panel(1, this, 120, 120, 3615, 735, PanelBlack);
    makeLabel(1, p1, 120, 60, QStringLiteral("00:00"), TimeGreen, TimePixels);
    // Label4 lies at the same place as Label1, and Label5 at that of Label3, so one of each pair
    // starts hidden; with both visible they would be drawn over each other.
    makeLabel(4, p1, 120, 60, QStringLiteral("00:00"), PaleGreen, TimePixels)->hide();
    makeLabel(2, p1, 1080, 60, QStringLiteral("/"), SlashBlue, TimePixels);
    makeLabel(3, p1, 1320, 60, QStringLiteral("00:00"), TotalText, TimePixels);
    makeLabel(5, p1, 1320, 60, QStringLiteral("0000"), TotalText, TimePixels)->hide();
    // Fixed-width digits, so the time does not shift as it counts.
    QFont timeFont(QStringLiteral("Noto Sans Mono CJK JP"));
    timeFont.setPixelSize(TimePixels);
    timeFont.setBold(true);
    // makeLabel has already sized these labels for another font, so each needs adjustSize again
    // after the change or its text could be cut off.
    for (int n : {1, 2, 3, 4, 5}) {
        label(n)->setFont(timeFont);
        label(n)->adjustSize();
    }
    // The three mode pictures share one left edge and overlap, their tops 120 twips apart. Image1
    // starts above the panel, which clips what sticks out.
    makeImage(1, p1, 2400, -120, 480, 480, Pictures::RepeatMode)->hide();
    makeImage(2, p1, 2400, 0, 480, 480, Pictures::TrackMode)->hide();
    makeImage(3, p1, 2400, 120, 480, 480, Pictures::RandomMode)->hide();
    makeImage(5, p1, 2760, -120, 480, 480, Pictures::FadeIn)->hide();
    makeImage(6, p1, 2760, 120, 480, 480, Pictures::FadeOut)->hide();
    ClickLabel *note = makeLabel(21, p1, 3120, 120, QStringLiteral("♪"), ArtistCyan, 16);
    note->setToolTip(QStringLiteral("ミュートOFF"));
    seek = new SeekBar(p1);
    seek->setObjectName(QStringLiteral("Picture5"));
    seek->setGeometry(Twips::rect(0, 540, 3555, 135));
    pictures[5] = seek;

    // Effect panel.
    QWidget *p2 = panel(2, this, 3840, 120, 1815, 735, QColor(40, 44, 56));
    effect = new EffectArea(p2);
    effect->setObjectName(QStringLiteral("Picture4"));
    effect->setGeometry(Twips::rect(0, 0, 1770, 675));
    pictures[4] = effect;

    // Volume column: the picture slides down inside its column as the volume falls.
    QWidget *p6 = panel(6, this, 5760, 120, 480, 1830, QColor(16, 20, 30));
    p6->setToolTip(QStringLiteral("100"));
    // The image is a child of the column and has its full size, 480 x 1830 twips, so moving it
    // down uncovers the panel's colour at the top while the parent clips the bottom.
    ClickLabel *vol = makeImage(4, p6, 0, 0, 480, 1830, Pictures::VolumeColumn);
    vol->setToolTip(QStringLiteral("100"));
    makeButton(12, 5760, 2040, 495, 255, QString(), QString())->setText(QStringLiteral("∧"));
    makeButton(13, 5760, 2400, 495, 255, QString(), QString())->setText(QStringLiteral("∨"));

    // The button row.
    makeButton(1, 120, 960, 735, 495, Pictures::PlayPause, QStringLiteral("再生/一時停止"));
    const int lefts[] = {840, 1320, 1800, 2280, 2760, 3240, 3720, 4200, 4680, 5160};
    const QString faces[] = {Pictures::Stop,     Pictures::Previous, Pictures::Back, Pictures::PitchDown,
                             Pictures::PitchUp,  Pictures::Forward,  Pictures::Next, Pictures::Random,
                             Pictures::SongList, Pictures::Mute};
    const QString tips[] = {QStringLiteral("停止"),           QStringLiteral("前のトラックへ"),
                            QStringLiteral("巻き戻り"),       QStringLiteral("ピッチを下げる"),
                            QStringLiteral("ピッチを上げる"), QStringLiteral("早送り"),
                            QStringLiteral("次のトラックへ"), QStringLiteral("ランダム再生"),
                            QStringLiteral("Song List"),      QStringLiteral("ミュート ON/OFF")};
    // Index i makes Command(i + 2), because Command1 is made apart with its greater width: i = 0
    // gives Command2, the stop button at 840, and i = 9 gives Command11, the mute button at 5160.
    // The three arrays must keep the same order and length. Buttons are 495 wide but 480 apart, so
    // neighbours overlap by 15 twips.
    for (int i = 0; i < 10; ++i)
        makeButton(i + 2, lefts[i], 960, 495, 495, faces[i], tips[i]);

    // The sunken separator: a shadow line with a highlight line under it.
    makeLine("Line3", 1560, QColor(96, 100, 112));
    makeLine("Line4", 1575, QColor(230, 234, 242));

    // Information panel.
    QWidget *p3 = panel(3, this, 120, 1680, 5535, 975, PanelBlack);
    // The entries follow the layout from left to right, not their numbers. No label takes number
    // 20, so label(20) returns null and a loop over the labels must test for that.
    const struct {
        int n, left, top;
        const char *text;
    } info[] = {{6, 60, 60, "2004/01/01"}, {7, 1260, 60, "00:00:00"}, {8, 2220, 60, "0kbps"},
                {9, 3000, 60, "0kHz"},     {15, 3960, 60, "000C"},    {10, 4560, 60, "-----"},
                {11, 60, 360, "Type:"},    {12, 660, 360, "----"},    {13, 1200, 360, "0000/0000"},
                {17, 2340, 360, "1倍速"},  {18, 3060, 360, "100%"},   {19, 3720, 360, "-----"}};
    for (const auto &i : info)
        makeLabel(i.n, p3, i.left, i.top, QString::fromUtf8(i.text), InfoText, InfoPixels);
    // The strip's band spans the panel; the title image moves inside it.
    strip = new TitleStrip(p3);
    strip->setGeometry(Twips::rect(0, 600, 5535, 315));
    pictures[7] = strip;
    // The strip needs its own kind of label, so both are created first and handed to makeLabel,
    // which then only styles, places and registers them.
    StripLabel *strip16 = new StripLabel(strip);
    StripLabel *strip14 = new StripLabel(strip);
    for (StripLabel *l : {strip16, strip14}) {
        const bool isTitle = l == strip16;
        makeLabel(isTitle ? 16 : 14, strip, isTitle ? 0 : 2550, 0,
                  isTitle ? QStringLiteral("Lirandel") : QString(), isTitle ? TitlePink : ArtistCyan,
                  StripPixels, l);
        // This must follow makeLabel, whose adjustSize shrinks the label to its text; the full
        // band height lets the vertical alignment centre the text in the strip.
        l->setFixedHeight(strip->height());
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    strip->setLabels(strip16, strip14);
}

QWidget *MainFace::panel(int n, QWidget *parent, int l, int t, int w, int h, const QColor &background)
{
    auto *p = new QWidget(parent);
    p->setObjectName(QStringLiteral("Picture%1").arg(n));
    p->setGeometry(Twips::rect(l, t, w, h));
    // Without auto-fill the panel would let the face's background picture show through instead of
    // painting its Window colour.
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, background);
    p->setPalette(pal);
    pictures[size_t(n)] = p;
    return p;
}

ClickLabel *MainFace::makeLabel(int n, QWidget *parent, int left, int top, const QString &text,
                                const QColor &colour, int pixelSize, ClickLabel *made)
{
    ClickLabel *l = made ? made : new ClickLabel(parent);
    l->setText(text);
    l->setObjectName(QStringLiteral("Label%1").arg(n));
    l->setTextFormat(Qt::PlainText); // titles and tags are shown as written
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->move(Twips::px(left), Twips::px(top));
    l->adjustSize();
    labels[size_t(n)] = l;
    return l;
}

ClickLabel *MainFace::makeImage(int n, QWidget *parent, int l, int t, int w, int h, const QString &picture)
{
    auto *img = new ClickLabel(parent);
    img->setObjectName(QStringLiteral("Image%1").arg(n));
    img->setGeometry(Twips::rect(l, t, w, h));
    // The geometry has to be set first, since the picture is made for the widget's size and the
    // current device pixel ratio.
    img->setPixmap(Pictures::pixmap(picture, img->size(), devicePixelRatioF()));
    images[size_t(n)] = img;
    return img;
}

PictureButton *MainFace::makeButton(int n, int left, int top, int width, int height, const QString &picture,
                                    const QString &tip)
{
    auto *b = new PictureButton(picture, this);
    b->setObjectName(QStringLiteral("Command%1").arg(n));
    b->setGeometry(Twips::rect(left, top, width, height));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    commands[size_t(n)] = b;
    return b;
}

QFrame *MainFace::makeLine(const char *name, int y, const QColor &colour)
{
    auto *line = new QFrame(this);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(Twips::px(120), Twips::px(y), Twips::px(5640 - 120), 1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, colour);
    line->setPalette(pal);
    return line;
}

void MainFace::paintEvent(QPaintEvent *)
{
    // Loaded once, at the first paint, and kept for later ones. The resources must be registered
    // by then, which MainWindow's constructor does before it creates the face.
    static QSvgRenderer background(Pictures::Background);
    QPainter p(this);
    background.render(&p, rect());
}

} // namespace ui
