#include "ui/ProgramWindows.h"

namespace ui
{

using W = settings::WindowPlaces;

ProgramWindows::ProgramWindows(player::ProgramLogic &p)
    : form2(p.songs, &form1),
      form3(QStringLiteral("Form3"), QStringLiteral("プロパティ"), 4110, 5190, &form1),
      form4(QStringLiteral("Form4"), QStringLiteral("グラフィックイコライザー"), 5055, 2430, &form1),
      form5(QStringLiteral("Form5"), QStringLiteral("タグ編集"), 4470, 2535, &form1),
      form6(QStringLiteral("Form6"), QStringLiteral("バージョン情報"), 3510, 1830, &form1),
      bind3(form3, p.places, W::Property), bind4(form4, p.places, W::Graphic), bind5(form5, p.places, W::Tag),
      bind6(form6, p.places, W::Version),
      logic{p.player, p.sequencer, p.startup, p.songs, p.opener, p.settings}, face(form1, form2, logic),
      menus(form1.menus(), form2, logic),
      face4(form4), equalizer4(face4, form4, bind4, p.equalizer, form1.menus())
{
    // Start-up shows the sub-windows whose open flag was stored as 1.
    p.startup.showWindow = [this](W::Window w) { open(w); };
}

void ProgramWindows::open(W::Window w)
{
    switch (w) {
    case W::Property:
        bind3.open();
        break;
    case W::Graphic:
        bind4.open();
        break;
    case W::Tag:
        bind5.open();
        break;
    case W::Version:
        bind6.open();
        break;
    default:
        break;
    }
}

} // namespace ui
