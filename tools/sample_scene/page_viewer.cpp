/*
 * Drives a scene file in a window as a user would: TPageViewer puts a viewer and its player on a
 * control host, gives both scenes the default script runner, loads and plays a file and presses
 * keys of the on-screen keyboard with a mouse press and release at each key's centre. KeysToType
 * turns text into key names, which Type passes to Tap one at a time. It stops at the first key
 * that is missing or hidden. ShowKeyboard has to come first, since Tap fails while there is no
 * keyboard.
 */
#include "sample_scene/page_viewer.h"

#include "engine/krv_keyboard.h"
#include "engine/vx_player.h"
#include "engine/vx_scene.h"
#include "engine/vx_viewer.h"
#include "platform/control_host.h"
#include "script/macro_runner.h"
#include "script/player_hooks.h"

namespace mirelo::sample {

namespace {

// Marks that make a vowel another letter of the alphabet (circumflex, breve,
// horn) and the five tone marks.
bool LetterMark(char16_t c) { return c == 0x0302 || c == 0x0306 || c == 0x031B; }
// The tone marks are kept apart from the letter marks so that a letter's key comes before its tone
// key.
bool ToneMark(char16_t c) { return c == 0x0301 || c == 0x0300 || c == 0x0309 || c == 0x0303 || c == 0x0323; }

// The middle of the control, turned into window coordinates for the mouse events.
TPointF CentreOf(const TControl* c) { return c->LocalToAbsolute({c->Width() / 2, c->Height() / 2}); }

} // namespace

// Each character gives "keyShift" for a capital, then "key" and its base letter, then "=" and the
// letter with its letter mark, then "=" and the whole character if it has a tone. For example, "Ấ"
// gives keyShift, keyA, "=Â", "=Ấ", and a space gives "keyABCSpace". Any other character outside a
// to z, such as a digit, adds nothing.
QStringList KeysToType(const QString& text)
{
    QStringList keys;
    for (const QChar ch : text) {
        if (ch == u' ') {
            keys << QStringLiteral("keyABCSpace");
            continue;
        }
        if (ch == u'đ' || ch == u'Đ') {
            if (ch.isUpper())
                keys << QStringLiteral("keyShift");
            keys << QStringLiteral("keyD") << QStringLiteral("=") + ch;
            continue;
        }
        // NFD splits a composed letter into its base and combining marks, so "ấ" becomes "a",
        // U+0302 and U+0301.
        const QString parts = QString(ch).normalized(QString::NormalizationForm_D);
        const QChar base = parts.at(0);
        const char16_t lower = base.toLower().unicode();
        if (lower < u'a' || lower > u'z')
            continue;
        if (base.isUpper())
            keys << QStringLiteral("keyShift");
        keys << QStringLiteral("key") + base.toUpper();
        QString letter = QString(base);
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (LetterMark(parts.at(i).unicode())) {
                letter = (QString(base) + parts.at(i)).normalized(QString::NormalizationForm_C);
                keys << QStringLiteral("=") + letter;
            }
        }
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (ToneMark(parts.at(i).unicode()))
                keys << QStringLiteral("=") + QString(ch);
        }
    }
    return keys;
}

TPageViewer::TPageViewer(int32_t width, int32_t height)
    : FHost(std::make_unique<TControlHost>(width, height))
{
    FHost->SetTitle(QStringLiteral("Mirelo page"));
    FViewer = new TVXViewer();
    FViewer->SetParent(&FHost->Root());
    FViewer->SetBounds(0, 0, float(width), float(height));
    FViewer->CreatePlayer();
    // Both the main scene and the sub-scene get the runner, so scripts run in either.
    for (TVXScene* scene : {&Player().MainScene(), &Player().SubScene()})
        scene->SetScriptRunner(&DefaultMacroRunner());
    Player().SetScriptHooks(std::make_unique<TScriptPlayerHooks>());
    FViewer->SetFocus();
}

TPageViewer::~TPageViewer()
{
    // The process's keyboard lives on this window's tree: it goes first.
    FreeVirtualKeyboard();
    FHost.reset();
}

TVXPlayer& TPageViewer::Player() const { return static_cast<TVXViewerPlayer*>(FViewer->Player())->Player(); }

TVXScene& TPageViewer::Scene() const { return Player().MainScene(); }

bool TPageViewer::Play(const QString& sceneFile)
{
    if (!FViewer->LoadFromFile(sceneFile))
        return false;
    FViewer->Play();
    // This is true only if playback actually started, not merely if the file loaded.
    return FViewer->Playing();
}

void TPageViewer::ShowKeyboard()
{
    ForceVirtualKeyboard = true;
    FViewer->SetFocus();
    ShowVirtualKeyboard(1, FViewer);
}

TKRVKeyboardControl* TPageViewer::Keyboard() const { return VirtualKeyboard(); }

bool TPageViewer::Tap(const QString& key)
{
    TKRVKeyboardControl* keyboard = Keyboard();
    if (!keyboard)
        return false;
    TControl* target = nullptr;
    // Keys that start with "=" are looked up by their text among the extension buttons. If more
    // than one matches, the last one wins.
    if (key.startsWith(u'=')) {
        const QString typed = key.mid(1);
        for (int32_t i = 0; i < keyboard->ExtensionCount(); ++i) {
            TKRVKey* accent = keyboard->ExtButtons()[size_t(i)];
            if (accent->Text() == typed)
                target = accent;
        }
    } else {
        target = keyboard->FindKey(key);
    }
    // A key that exists but is hidden counts as absent, so an accent the keyboard does not offer
    // at the moment makes the tap fail.
    if (!target || !target->Visible())
        return false;
    const TPointF p = CentreOf(target);
    FHost->SendMouseDown(TMouseButton::Left, ssLeft, p);
    FHost->SendMouseUp(TMouseButton::Left, 0, p);
    return true;
}

bool TPageViewer::Type(const QString& text)
{
    for (const QString& key : KeysToType(text)) {
        // Keys already tapped before a failure stay typed.
        if (!Tap(key)) {
            qWarning("page viewer: no key %s to type", qPrintable(key));
            return false;
        }
    }
    return true;
}

} // namespace mirelo::sample
