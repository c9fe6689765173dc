// Every caption label of the windows shows its whole text: it lies inside its
// window, its letters as drawn fit its width, and no box, list or button that
// the layout places beside it covers any part of it (a box is drawn over a
// label, so an overlap hides letters); no two such controls overlap. Checked
// at the device pixel ratios of today's screens (100, 125, 150 and 200 %), where
// letters are drawn at the screen's own resolution and widths round otherwise:
// each ratio is a run of this program of its own (QT_SCALE_FACTOR).
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QStyle>
#include <algorithm>

#include "AsUser.h"
#include "WindowsFixture.h"

namespace
{

using uitest::Windows;

// The controls that are drawn over a label they meet.
bool coversLabels(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QListWidget *>(w);
}

// Where the label's letters are drawn at its device pixel ratio, in its
// window's coordinates: its text drawn as a plain-text label draws it (its
// alignment inside its contents) at its place in the window, on a canvas of
// the window with room all round, so that letters its own rectangle would cut
// show up outside it. The room is a whole number of device pixels at 1.25,
// 1.5 and 2, so each letter falls on the device pixels it falls on in the window.
QRectF drawnInk(const QLabel *label)
{
    constexpr int Room = 64;
    const qreal ratio = label->devicePixelRatioF();
    const QRect place = label->contentsRect().translated(label->pos() + QPoint(Room, Room));
    QImage img((label->window()->size() + QSize(2 * Room, 2 * Room)) * ratio,
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setFont(label->font());
        QPalette palette = label->palette();
        palette.setColor(label->foregroundRole(), Qt::black);
        label->style()->drawItemText(
            &p, place, int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())), palette,
            true, label->text(), label->foregroundRole());
    }
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    const QRectF pixels(left / ratio, top / ratio, (right + 1 - left) / ratio, (bottom + 1 - top) / ratio);
    return pixels.translated(-Room, -Room);
}

// Device pixels are a fifth, a third or a half of a pixel: sums of them are
// compared within a rounding error.
constexpr qreal Slack = 1e-6;

// Sibling a is drawn after b, over it.
bool stackedAbove(const QWidget *a, const QWidget *b)
{
    const QObjectList &siblings = b->parentWidget()->children();
    return siblings.indexOf(a) > siblings.indexOf(b);
}

// Rectangles that share some area (touching edges do not).
bool overlap(const QRectF &a, const QRectF &b)
{
    const QRectF both = a & b;
    return both.width() > Slack && both.height() > Slack;
}

class LabelFit : public ::testing::TestWithParam<const char *>
{
};

TEST_P(LabelFit, NoBoxOrButtonCoversACaptionOfTheSubWindows)
{
    const QByteArray scale = GetParam();
    if (qgetenv("QT_SCALE_FACTOR") != scale &&
        !(scale == "1" && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::runCurrentTestIn(child, QCoreApplication::applicationFilePath(), {},
                                      " at a scale of " + scale.toStdString());
        return;
    }
    Windows w;
    ASSERT_EQ(w.start(), player::Startup::Result::Running);
    const QWidget *windows[] = {&w.form2, &w.windows.form3, &w.windows.form5, &w.windows.form6};
    int labels = 0;
    for (const QWidget *window : windows) {
        for (const QLabel *label : window->findChildren<const QLabel *>()) {
            // A label inside a strip (the path strip) is clipped by it on purpose.
            if (label->parentWidget() != window || label->text().isEmpty())
                continue;
            ++labels;
            // Its width, and the height of its letters from its top (the line's
            // empty descent may touch the control below).
            const QFontMetrics fm(label->font());
            const QRect ink = fm.tightBoundingRect(label->text());
            const QRect shown(label->x(), label->y() + fm.ascent() + ink.top(), label->width(), ink.height());
            const QString where = window->objectName() + QLatin1Char('.') + label->objectName() +
                                  QStringLiteral(" \"") + label->text() + QLatin1Char('"');
            EXPECT_TRUE(window->rect().contains(shown)) << where.toStdString();
            // Its letters as the screen draws them: inside its own rectangle
            // (else the label cuts them), its window, and clear of the controls.
            const qreal ratio = label->devicePixelRatioF();
            EXPECT_EQ(ratio, scale.toDouble()) << where.toStdString();
            const QRectF drawn = drawnInk(label);
            EXPECT_FALSE(drawn.isEmpty()) << where.toStdString() << " draws no letters";
            EXPECT_TRUE(QRectF(label->geometry()).adjusted(-Slack, -Slack, Slack, Slack).contains(drawn))
                << where.toStdString() << " cuts its letters: drawn over " << drawn.x() << "," << drawn.y()
                << " " << drawn.width() << "x" << drawn.height() << " in " << label->width() << "x"
                << label->height();
            EXPECT_TRUE(QRectF(window->rect()).contains(drawn)) << where.toStdString();
            for (const QWidget *other : window->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other == label || !coversLabels(other))
                    continue;
                // The letters' metrics (the letters of the layout), and the letters as drawn.
                if (ratio == 1.0) {
                    EXPECT_FALSE(other->geometry().intersects(shown))
                        << where.toStdString() << " is covered by " << other->objectName().toStdString();
                }
                // A control below the label in the window's stack is drawn first.
                if (stackedAbove(other, label)) {
                    EXPECT_FALSE(overlap(QRectF(other->geometry()), drawn))
                        << where.toStdString() << " as drawn (" << drawn.x() << "," << drawn.y() << " "
                        << drawn.width() << "x" << drawn.height() << ") is covered by "
                        << other->objectName().toStdString();
                }
            }
        }
        // The boxes, lists and buttons side by side, none over another. The
        // window tables' twips round to whole pixels, so two neighbours may
        // share one column or row of their empty edge (the search options do).
        const QList<const QWidget *> controls =
            window->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                const QWidget *a = controls[i], *b = controls[j];
                if (coversLabels(a) && coversLabels(b) && !a->isHidden() && !b->isHidden()) {
                    const QRect both = a->geometry() & b->geometry();
                    EXPECT_TRUE(both.isEmpty() || both.width() <= 1 || both.height() <= 1)
                        << window->objectName().toStdString() << ": " << a->objectName().toStdString()
                        << " overlaps " << b->objectName().toStdString();
                }
            }
    }
    // The tag editor alone has seven captions.
    EXPECT_GE(labels, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, LabelFit, ::testing::Values("1", "1.25", "1.5", "2"),
    [](const ::testing::TestParamInfo<const char *> &info) {
        return "At" +
               QString::fromLatin1(info.param).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
    });

} // namespace
