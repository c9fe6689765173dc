/*
 * Keeps the equalizer's controls and its state in step in both directions. A user's change goes
 * from the control's signal to the equalizer, whose own signals then write the resulting state
 * back, so a value it corrects appears in the control. Those write-backs run with the control's
 * signals blocked, or they would come in again as user changes. The constructor makes the
 * connections and then fills the preset list and button states once.
 */
#include "ui/EqualizerBinding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include "equalizer/GraphicEqualizer.h"
#include "ui/EqualizerFace.h"
#include "ui/MainMenus.h"
#include "ui/SubWindow.h"
#include "ui/SubWindowBinding.h"

namespace ui
{

using equalizer::GraphicEqualizer;

EqualizerBinding::EqualizerBinding(EqualizerFace &f, SubWindow &form4, SubWindowBinding &opener,
                                   GraphicEqualizer &e, MainMenus &menus, QObject *parent)
    : QObject(parent), face(f), eq(e)
{
    for (int i = 0; i < EqualizerFace::Bands; ++i) {
        QScrollBar *s = face.slider(i);
        QLineEdit *b = face.box(i);
        connect(s, &QScrollBar::valueChanged, this, [this, i](int v) { eq.setSliderPosition(i, v); });
        connect(b, &QLineEdit::textEdited, this, [this, i](const QString &t) {
            // typingIn marks the band just while setBoxText runs. Signals within one thread are
            // delivered directly, so an answer the equalizer sends during the call finds the mark:
            // emptying box 3 can bring back "0" for band 3 while typingIn is 3, and that text gets
            // selected. A queued connection would arrive after the reset to -1.
            typingIn = i;
            eq.setBoxText(i, t);
            typingIn = -1;
        });
        connect(b, &QLineEdit::editingFinished, this, [this, i] { eq.leaveBox(i); });
        // The slider's connection is already live, so a start position other than 0 also passes
        // through setSliderPosition. Setting the box's text does not emit textEdited.
        s->setValue(eq.sliderPosition(i));
        b->setText(eq.boxText(i));
    }
    connect(&eq, &GraphicEqualizer::sliderChanged, this, [this](int i, int position) {
        const QSignalBlocker quiet(face.slider(i));
        face.slider(i)->setValue(position);
    });
    connect(&eq, &GraphicEqualizer::boxTextChanged, this, [this](int i, const QString &text) {
        QLineEdit *b = face.box(i);
        // Writing an equal text again would throw the cursor to the end while the user types in
        // the middle.
        if (b->text() != text) {
            const QSignalBlocker quiet(b);
            b->setText(text);
            // A text put in place of what was typed (the "0" of an emptied
            // or refused box) is selected, so the next key replaces it:
            // typing -40 into an emptied box gives -40, not 40.
            if (typingIn == i)
                b->selectAll();
        }
    });

    // Unlike textEdited, textChanged is also emitted by setText, so the write-back below depends
    // on its blocker.
    connect(face.nameBox(), &QLineEdit::textChanged, &eq, &GraphicEqualizer::setPresetName);
    connect(&eq, &GraphicEqualizer::presetNameChanged, this, [this](const QString &text) {
        if (face.nameBox()->text() != text) {
            const QSignalBlocker quiet(face.nameBox());
            face.nameBox()->setText(text);
        }
    });
    connect(face.presetList(), &QComboBox::currentIndexChanged, &eq, &GraphicEqualizer::selectPreset);
    connect(&eq, &GraphicEqualizer::presetsChanged, this, &EqualizerBinding::showPresets);
    connect(&eq, &GraphicEqualizer::presetSelected, this, [this](int j) {
        const QSignalBlocker quiet(face.presetList());
        face.presetList()->setCurrentIndex(j);
    });
    connect(&eq, &GraphicEqualizer::commandsChanged, this, &EqualizerBinding::showCommands);

    connect(face.command(1), &QPushButton::clicked, &eq, &GraphicEqualizer::addPreset);
    connect(face.command(2), &QPushButton::clicked, &eq, &GraphicEqualizer::deletePreset);
    connect(face.command(3), &QPushButton::clicked, &eq, &GraphicEqualizer::apply);
    connect(face.command(5), &QPushButton::clicked, &eq, &GraphicEqualizer::invert);
    // "閉じる" does what the close box does: hide, open flag 0.
    connect(face.command(4), &QPushButton::clicked, &form4, &QDialog::reject);

    menus.bind(QStringLiteral("GraphicEqualizerEdit"), &opener, [&opener] { opener.open(); });
    menus.bind(QStringLiteral("mEditGraphicEqualizer"), &eq, [this] { eq.mEditGraphicEqualizer(); });
    showPresets();
    showCommands();
}

void EqualizerBinding::showPresets()
{
    QComboBox *list = face.presetList();
    // Without the blocker, clear would report index -1 and the first item added would report 0,
    // and selectPreset would change the selection before it is read below.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(eq.presets().nameList());
    list->setCurrentIndex(eq.selectedPreset());
}

void EqualizerBinding::showCommands()
{
    face.command(1)->setEnabled(eq.canAdd());
    face.command(2)->setEnabled(eq.canDelete());
}

} // namespace ui
