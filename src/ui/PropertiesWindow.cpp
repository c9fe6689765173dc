/*
 * Lays out the Properties dialog and keeps its controls in step with two models, the options and
 * the loudness settings. A click on an option box only asks the model to toggle; the model's
 * changed signal comes back through showOption(), which redraws the box. The loudness controls
 * write their value to the model directly, and showLoudness() reloads them when it reports a
 * change. The constructor creates the controls before it first fills them, since both show methods
 * use the widget pointers unchecked.
 */
#include "ui/PropertiesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

#include "settings/Loudness.h"
#include "settings/Properties.h"
#include "ui/OptionCheckBox.h"
#include "ui/Twips.h"
#include "ui/WindowFont.h"

namespace ui
{

using settings::Options;

namespace
{
// Check1..Check12, top to bottom; box n shows option key n - 1.
const char *const Captions[PropertiesWindow::CheckBoxes] = {
    "キャッシュ再生を可能にする",
    "曲追加時にカーソルを追加曲に合わせる",
    "ランダム再生時に不明ファイルは無視",
    "開いたファイルを直ぐに再生させる",
    "曲追加時に選択したディレクトリから開く",
    "先頭の無音領域をカットして再生する",
    "ファイルを閉じる時に確認画面を表示する",
    "Lirandel終了時に設定を保存する",
    "リスト曲名保存時にIndex番号を付ける",
    "終了時にサブ画面を非表示状態にする",
    "開いたファイルをそのままリストに登録する",
    "起動時に前回のイコライザー値を読み込む",
};
} // namespace

PropertiesWindow::PropertiesWindow(Options &o, settings::Properties &c, QWidget *parent)
    : SubWindow(QStringLiteral("Form3"), QStringLiteral("プロパティ"), 4110, 6690, parent), options(o),
      commands(c)
{
    // A frame's caption sits on its border, as the layout's places expect: the
    // first control stands just under the border line.
    setStyleSheet(
        QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: 7px; }"
                       "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
    // The frames are siblings of the controls they surround, not their parents, so the controls'
    // places are measured from the window. A frame must be created before its controls: later
    // siblings stack on top, and a frame above them would take their clicks.
    frame1 = new QGroupBox(QStringLiteral("オプション"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(Twips::rect(120, 120, 3855, 3135));

    const QFont small = WindowFont::standard(11);
    // The index gives caption, name, place and key at once: i = 0 is Check1 with key 0 at 360
    // twips, i = 11 is Check12 with key 11 at 360 + 2640 = 3000. Reordering the captions or the
    // keys alone would tie a box to the wrong option.
    for (int i = 0; i < CheckBoxes; ++i) {
        auto *box = new OptionCheckBox(QString::fromUtf8(Captions[i]), this);
        box->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        box->setFont(small);
        // 180 twips high as laid out, with a little room above and below for
        // the mark (the boxes stand 240 twips apart).
        box->setGeometry(Twips::rect(240, 360 + 240 * i, 3615, 180).adjusted(0, -2, 0, 2));
        const auto key = Options::Key(i);
        connect(box, &OptionCheckBox::toggleRequested, this, [this, key] { options.toggle(key); });
        // Stored before showOption(), which reaches the box through this array.
        checks[i] = box;
        showOption(key);
    }

    frame2 = new QGroupBox(QStringLiteral("初期ディレクトリの選択"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setGeometry(Twips::rect(120, 3360, 3855, 615));
    text1 = new QLineEdit(this);
    text1->setObjectName(QStringLiteral("Text1"));
    // The folder is changed only through the two buttons beside it; the field just shows the
    // model's value.
    text1->setReadOnly(true);
    text1->setGeometry(Twips::rect(240, 3600, 2775, 270));
    QPushButton *command1 = button("Command1", QStringLiteral("..."), 3120, 3600, 375, 255);
    command1->setToolTip(QStringLiteral("初期ディレクトリを選択します。"));
    QPushButton *command2 = button("Command2", QStringLiteral("..."), 3600, 3600, 255, 255);
    command2->setToolTip(QStringLiteral("初期ディレクトリの指定を解除します。"));

    genreHost = new QWidget(this);
    genreHost->setObjectName(QStringLiteral("genreFrameHost"));
    // Ends at 4080 + 975 = 5055 twips, level with the bottom of the Cancel button, and at 2895
    // across, just left of both buttons.
    genreHost->setGeometry(Twips::rect(120, 4080, 2775, 975));

    QPushButton *command5 = button("Command5", QStringLiteral("OK"), 3000, 4200, 975, 375);
    command5->setDefault(true);
    QPushButton *command6 = button("Command6", QStringLiteral("Cancel"), 3000, 4680, 975, 375);

    connect(command1, &QPushButton::clicked, &commands, &settings::Properties::chooseFolder);
    connect(command2, &QPushButton::clicked, &commands, &settings::Properties::clearFolder);
    connect(command5, &QPushButton::clicked, &commands, &settings::Properties::ok);
    connect(command6, &QPushButton::clicked, &commands, &settings::Properties::cancel);
    // The clicks on OK and Cancel do not hide the window by themselves; it goes when the commands
    // object asks for it.
    connect(&commands, &settings::Properties::hideRequested, this, &QWidget::hide);
    connect(&options, &Options::changed, this, &PropertiesWindow::showOption);
    // KeyCount stands for the initial folder here, so this fills Text1.
    showOption(Options::KeyCount);
    buildLoudness();
}

void PropertiesWindow::buildLoudness()
{
    auto *frame4 = new QGroupBox(QStringLiteral("音量の均一化"), this);
    frame4->setObjectName(QStringLiteral("Frame4"));
    frame4->setGeometry(Twips::rect(120, 5160, 3855, 1395));
    const QFont small = WindowFont::standard(11);
    const auto caption = [&](const char *name, const QString &text, int top) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(small);
        l->setGeometry(Twips::rect(240, top, 1695, 255));
    };
    caption("LabelGainMode", QStringLiteral("均一化の方法"), 5400);
    gainMode = new QComboBox(this);
    gainMode->setObjectName(QStringLiteral("ReplayGainMode"));
    gainMode->setFont(small);
    // The position in this list is the mode number passed to setMode() and read back from mode(),
    // so the order of the entries must not change on its own.
    gainMode->addItems({QStringLiteral("均一化しない"), QStringLiteral("トラックゲイン"),
                        QStringLiteral("アルバムゲイン"), QStringLiteral("再生設定に合わせて自動")});
    gainMode->setGeometry(Twips::rect(1980, 5370, 1875, 285));
    const auto spin = [&](const char *name, int top) {
        auto *b = new QDoubleSpinBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(small);
        // The limits are kept in tenths of a dB. They must be set before the first value, since a
        // spin box clamps to its range and Qt's default one starts at 0, which would lose negative
        // gains.
        b->setRange(settings::Loudness::MinTenths / 10.0, settings::Loudness::MaxTenths / 10.0);
        b->setSingleStep(0.5);
        b->setDecimals(1);
        b->setSuffix(QStringLiteral(" dB"));
        b->setGeometry(Twips::rect(1980, top, 1035, 255));
        return b;
    };
    caption("LabelGainPreamp", QStringLiteral("プリアンプ"), 5700);
    gainPreamp = spin("ReplayGainPreamp", 5700);
    caption("LabelGainUntagged", QStringLiteral("ゲイン情報のない曲"), 5985);
    gainUntagged = spin("ReplayGainUntagged", 5985);
    gainNoClip = new QCheckBox(QStringLiteral("クリッピングを防ぐ"), this);
    gainNoClip->setObjectName(QStringLiteral("ReplayGainNoClip"));
    gainNoClip->setFont(small);
    gainNoClip->setGeometry(Twips::rect(240, 6300, 3615, 180).adjusted(0, -2, 0, 2));
    gainNoClip->setToolTip(QStringLiteral("曲の最大値が音割れしないようにゲインを抑えます。"));

    // The lambdas below capture the Loudness object itself, not this local name, so they stay
    // valid after the method returns.
    settings::Loudness &l = commands.loudness();
    // activated comes only from the user's choice, not from setCurrentIndex(), so showLoudness()
    // cannot set it off. The same holds for clicked on the check box below.
    connect(gainMode, &QComboBox::activated, this, [&l](int index) { l.setMode(index); });
    // The model holds whole tenths: 2.5 dB becomes 25. Rounding instead of truncating keeps a tiny
    // floating-point error from costing a tenth.
    connect(gainPreamp, &QDoubleSpinBox::valueChanged, this,
            [&l](double db) { l.setPreampTenths(static_cast<int>(std::lround(db * 10.0))); });
    connect(gainUntagged, &QDoubleSpinBox::valueChanged, this,
            [&l](double db) { l.setUntaggedTenths(static_cast<int>(std::lround(db * 10.0))); });
    connect(gainNoClip, &QCheckBox::clicked, this, [&l](bool on) { l.setPreventClipping(on); });
    connect(&l, &settings::Loudness::changed, this, &PropertiesWindow::showLoudness);
    showLoudness();
}

void PropertiesWindow::showLoudness()
{
    const settings::Loudness &l = commands.loudness();
    // Unlike the other two controls, spin boxes also signal a value set by code. Unblocked,
    // loading one would write back to the model as if the user had typed it. The blockers end with
    // the method.
    const QSignalBlocker a(gainPreamp), b(gainUntagged);
    gainMode->setCurrentIndex(l.mode());
    gainPreamp->setValue(l.preampTenths() / 10.0);
    gainUntagged->setValue(l.untaggedTenths() / 10.0);
    gainNoClip->setChecked(l.preventClipping());
}

QPushButton *PropertiesWindow::button(const char *name, const QString &caption, int l, int t, int w, int h)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(Twips::rect(l, t, w, h));
    // In a dialog Qt makes push buttons auto-default, so the focused one would take Enter over
    // from the default button. With this off, OK stays the default.
    b->setAutoDefault(false);
    return b;
}

void PropertiesWindow::showOption(Options::Key key)
{
    // KeyCount is one past the real keys and must be caught first, as it has no option value to
    // read.
    if (key == Options::KeyCount) {
        text1->setText(options.FastDir());
        // setText() leaves the cursor at the end, which would scroll a long path to its tail; this
        // shows its beginning.
        text1->setCursorPosition(0);
        return;
    }
    // Changes of options without a box are ignored. A key that passes this test must be below
    // CheckBoxes, as it indexes the array directly.
    if (Options::isBox(key))
        checks[key]->showState(options.value(key));
}

} // namespace ui
