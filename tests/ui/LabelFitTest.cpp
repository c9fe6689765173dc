// Every caption label of the windows shows its whole text: it lies inside its
// window and no box, list or button that the layout places beside it covers
// any part of it (a box is drawn over a label, so an overlap hides letters).
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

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

TEST(LabelFit, NoBoxOrButtonCoversACaptionOfTheSubWindows)
{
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
            for (const QWidget *other : window->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (other != label && coversLabels(other)) {
                    EXPECT_FALSE(other->geometry().intersects(shown))
                        << where.toStdString() << " is covered by " << other->objectName().toStdString();
                }
            }
        }
    }
    // The tag editor alone has seven captions.
    EXPECT_GE(labels, 7);
}

} // namespace
