#pragma once
// A line of plain text in the progress windows (the conversion, the loudness
// measurement): named, a window's width less the margins, one line high.
#include <QLabel>

#include "ui/Twips.h"

namespace ui
{

// top and windowWidth in twips, as the windows lay themselves out.
inline QLabel *progressLine(QWidget *parent, const char *name, int top, int windowWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(Twips::rect(180, top, windowWidth - 360, 300));
    return l;
}

} // namespace ui
