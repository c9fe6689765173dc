#include "ui/EqualizerFace.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>

#include "ui/Twips.h"

namespace ui
{

namespace
{
// A slider's page is one step of 257, which would leave the thumb the
// style's smallest size, a third of the slider; a square thumb as wide as
// the slider shows where the band stands.
class SliderStyle : public QProxyStyle
{
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarSliderMin && widget)
            return widget->width();
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

EqualizerFace::EqualizerFace(QWidget &form)
{
    // In the order a person tabs through them: sliders, boxes, presets, buttons.
    for (int i = 0; i < Bands; ++i) {
        auto *s = new QScrollBar(Qt::Vertical, &form);
        s->setObjectName(QStringLiteral("VScroll1_%1").arg(i));
        s->setGeometry(Twips::rect(240 + 360 * i, 120, 135, 1455));
        // -128 with the thumb at the top: a raised thumb is a raised band.
        s->setRange(-128, 128);
        s->setSingleStep(ArrowStep);
        s->setPageStep(PageStep);
        s->setValue(0);
        // The arrow keys move a slider that has the focus.
        s->setFocusPolicy(Qt::StrongFocus);
        sliders[size_t(i)] = s;
    }
    // Made after the sliders, so that it goes after them when the window goes.
    auto *style = new SliderStyle;
    style->setParent(&form);
    for (QScrollBar *s : sliders)
        s->setStyle(style);
    line = new QFrame(&form);
    line->setObjectName(QStringLiteral("Line1"));
    line->setGeometry(Twips::rect(120, 840, 3720 - 120, 15));
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, QColor(0, 0, 0));
    line->setPalette(lp);
    line->lower(); // the sliders stand over it
    for (int i = 0; i < Bands; ++i) {
        auto *b = new QLineEdit(QStringLiteral("0"), &form);
        b->setObjectName(QStringLiteral("Text2_%1").arg(i));
        b->setGeometry(i < 5 ? Twips::rect(3840, 120 + 300 * i, 495, 270)
                             : Twips::rect(4440, 120 + 300 * (i - 5), 495, 270));
        boxes[size_t(i)] = b;
    }
    name = new QLineEdit(&form);
    name->setObjectName(QStringLiteral("Text1"));
    name->setGeometry(Twips::rect(240, 1680, 1695, 270));
    list = new QComboBox(&form);
    list->setObjectName(QStringLiteral("Combo1"));
    list->setEditable(false);
    list->setGeometry(Twips::rect(240, 2040, 1695, 315));
    makeButton(form, 1, "追加", 2040, 1680, 735, 255)->setEnabled(false);
    makeButton(form, 2, "削除", 2040, 2040, 735, 255);
    makeButton(form, 3, "実行", 2880, 1680, 735, 615)->setDefault(true);
    makeButton(form, 5, "音質反転", 3840, 1620, 1095, 315);
    makeButton(form, 4, "閉じる", 3840, 1980, 1095, 315);
}

QPushButton *EqualizerFace::makeButton(QWidget &form, int n, const char *caption, int l, int t, int w, int h)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), &form);
    b->setObjectName(QStringLiteral("Command%1").arg(n));
    b->setGeometry(Twips::rect(l, t, w, h));
    commands[size_t(n)] = b;
    return b;
}

} // namespace ui
