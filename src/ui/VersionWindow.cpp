/*
 * Lays out the version window at fixed twips places and keeps its link's colour in step with the
 * pointer and the focus. The constructor builds all the controls but leaves the engine's line
 * empty, and the show event fills that in. The link's text and the line under it change colour
 * together through one function, which remembers the last colour set. A pointer event on the link,
 * caught by the event filter, asks for orange; a move outside it, or focus going to another of the
 * program's windows, asks for blue.
 */
#include "ui/VersionWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include "desktop/DesktopCommands.h"
#include "desktop/VersionInfo.h"
#include "ui/ClickLabel.h"
#include "ui/Pictures.h"
#include "ui/Twips.h"

namespace ui
{

namespace
{
const QColor Blue(0, 0, 255);
const QColor Orange(255, 160, 80);

QLabel *text(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->move(Twips::px(left), Twips::px(top));
    l->adjustSize();
    return l;
}

// The colour is the frame's Window role, painted by the automatic background fill, so a line can
// be recoloured later through its palette alone. Both ends are converted before subtracting: 1320
// to 3045 twips gives pixels 88 to 203, a width of 115.
QFrame *line(QWidget *parent, const char *name, int left, int right, int y, const QColor &colour)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(Twips::px(left), Twips::px(y), Twips::px(right) - Twips::px(left), 1);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, colour);
    f->setPalette(pal);
    return f;
}
} // namespace

VersionWindow::VersionWindow(std::function<int()> version, QWidget *parent)
    : SubWindow(QStringLiteral("Form6"), QStringLiteral("バージョン情報"), 3510, 1830, parent),
      engineVersion(std::move(version))
{
    // Without tracking, moves arrive only while a button is held, and the link would not turn blue
    // again as the pointer leaves it.
    setMouseTracking(true);
    auto *picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setGeometry(Twips::rect(120, 120, 780, 780));
    picture1->setPixmap(Pictures::programIcon().pixmap(picture1->size()));
    text(this, "Label1", desktop::VersionInfo::programLine(), 1200, 120);
    label2 = text(this, "Label2", QString(), 1440, 360);
    text(this, "Label3", desktop::VersionInfo::copyrightLine(), 1080, 600);

    label4 = new ClickLabel(this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setTextFormat(Qt::PlainText);
    label4->setText(desktop::DesktopCommands::homePageLinkText());
    label4->move(Twips::px(1320), Twips::px(840));
    label4->adjustSize();
    label4->setCursor(Qt::PointingHandCursor);
    label4->setMouseTracking(true);
    label4->installEventFilter(this);
    // At 1005 twips the line starts at pixel 67. The link's top is pixel 56, so a label 16 pixels
    // high ends at 71 and the line moves down to there.
    line1 = line(this, "Line1", 1320, 3045, 1005, Blue);
    // The line runs under the whole link, below its letters in this font.
    line1->setGeometry(line1->x(), std::max(line1->y(), label4->geometry().bottom()),
                       std::max(line1->width(), label4->width()), 1);
    // Must follow the creation of both label4 and line1, which it uses. The remembered colour is
    // still an invalid QColor, so this first call is not skipped as unchanged.
    colourLink(Blue);

    text(this, "Label5", QStringLiteral("User："), 720, 1080);
    text(this, "Label6", desktop::VersionInfo::userName(), 1320, 1080);
    // 1320 and 1335 twips are pixel rows 88 and 89, so the dark and light lines touch and read as
    // one sunken groove.
    line(this, "Line2", 120, 3360, 1320, palette().color(QPalette::Dark));
    line(this, "Line3", 120, 3360, 1335, palette().color(QPalette::Light));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(Twips::rect(2040, 1440, 1095, 315));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        hide();
        emit okPressed();
    });
    connect(label4, &ClickLabel::clicked, this, &VersionWindow::linkClicked);
    // Another window of the program becoming active turns the link blue again;
    // another application does not.
    connect(qApp, &QApplication::focusWindowChanged, this, [this](QWindow *focused) {
        // The focused window is null when no window of the program has the focus, and
        // windowHandle() is null until this window has a native one.
        if (focused && windowHandle() && focused != windowHandle())
            colourLink(Blue);
    });
}

QColor VersionWindow::linkColour() const
{
    return shown;
}

void VersionWindow::colourLink(const QColor &colour)
{
    // Pointer moves come in a stream; only a real change of colour touches the palettes and the
    // font.
    if (shown == colour)
        return;
    shown = colour;
    QPalette pal = label4->palette();
    pal.setColor(QPalette::WindowText, colour);
    label4->setPalette(pal);
    QFont f = label4->font();
    f.setUnderline(false);
    label4->setFont(f);
    QPalette linePal = line1->palette();
    linePal.setColor(QPalette::Window, colour);
    line1->setPalette(linePal);
}

bool VersionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label4 && (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter))
        colourLink(Orange);
    return SubWindow::eventFilter(watched, event);
}

// The empty label marks that the engine has not been asked yet, so later shows skip the call. With
// no function given, the line is made from 0.
void VersionWindow::showEvent(QShowEvent *event)
{
    if (label2->text().isEmpty()) {
        label2->setText(desktop::VersionInfo::engineLine(engineVersion ? engineVersion() : 0));
        label2->adjustSize();
    }
    SubWindow::showEvent(event);
}

void VersionWindow::mouseMoveEvent(QMouseEvent *event)
{
    // The pointer over the window's body: blue again (a move over the link
    // comes here too, handed on by the label).
    if (!label4->geometry().contains(event->position().toPoint()))
        colourLink(Blue);
    SubWindow::mouseMoveEvent(event);
}

} // namespace ui
