// The main frame's command texts, menus, tool bars and its own command handlers.
#include "composer/app/child_frame.h"
#include "composer/frame/command_ids.h"
#include "composer/app/document_manager.h"
#include "composer/app/main_frame.h"
#include "composer/app/qor_app.h"
#include "composer/app/qor_ini.h"
#include "composer/app/recent_file_list.h"
#include "composer/document/file_names.h"
#include "composer/frame/humming_window.h"
#include "composer/app/toolbar_pictures.h"
#include "platform/ui/qt_bridge.h"

#include <QActionGroup>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace qor {

namespace ui = platform::ui;

namespace {

// One row of the command table: the id, the menu label, the status and tip text, and an optional
// shortcut; defineCommands turns each row into one defined command of the frame's command table.
struct CommandText {
    int id;
    const char* label;   // with its mnemonic letter and half-width kana key
    const char* prompt;  // "status bar text\ntool tip"
    // Rows that give no key keep this empty sequence, and defineCommands then uses the define call
    // without a shortcut, so only rows with a real key claim one.
    QKeySequence key = {};
};

// Labels of the frame's, the application's and the score windows' commands.
const CommandText kCommandTexts[] = {
    // File.
    {cmd::kFileNew, "新規作成(&Nｼ)", "新規にﾌｧｲﾙを作成\n新規作成", QKeySequence(Qt::CTRL | Qt::Key_N)},
    {cmd::kFileOpen, "開く(&Oﾋ)...", "既存のﾌｧｲﾙを開く\n開く", QKeySequence(Qt::CTRL | Qt::Key_O)},
    {cmd::kFileClose, "閉じる(&Cﾄ)", "作業中のﾌｧｲﾙを閉じる\n閉じる"},
    {cmd::kFileSave, "上書き保存(&Sｳ)", "作業中のﾌｧｲﾙを上書きして保存\n上書き保存", QKeySequence(Qt::CTRL | Qt::Key_S)},
    {cmd::kFileSaveAs, "名前を付けて保存(&Aﾅ)...", "作業中のﾌｧｲﾙを新しい名前で保存\n名前を付けて保存"},
    {cmd::kFilePrint, "印刷(&Pｲ)...", "作業中のﾌｧｲﾙを印刷\n印刷", QKeySequence(Qt::CTRL | Qt::Key_P)},
    {cmd::kFilePrintPreview, "印刷ﾌﾟﾚﾋﾞｭｰ(&Vﾌ)", "ﾌﾙ ﾍﾟｰｼﾞ表示\nﾌﾟﾚﾋﾞｭｰ"},
    {cmd::kFilePrintSetup, "ﾌﾟﾘﾝﾀの設定(&Rﾌ)...", "ﾌﾟﾘﾝﾀおよび印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
    {cmd::kFileMru1, "最近使ったﾌｧｲﾙ", "このﾌｧｲﾙを開く"},
    {cmd::kFileMru1 + 1, "", "このﾌｧｲﾙを開く"},
    {cmd::kFileMru1 + 2, "", "このﾌｧｲﾙを開く"},
    {cmd::kFileMru1 + 3, "", "このﾌｧｲﾙを開く"},
    {cmd::kAppExit, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&Xｱ)", "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
    // Edit.
    {cmd::kEditUndo, "元に戻す(&Uﾓ)", "直前に行った動作を元に戻す\n元に戻す", QKeySequence(Qt::CTRL | Qt::Key_Z)},
    {cmd::kEditCut, "切り取り(&Tｷ)", "選択した範囲を切り取ってﾊﾞｯﾌｧに保存\n切り取り", QKeySequence(Qt::CTRL | Qt::Key_X)},
    {cmd::kEditCopy, "ｺﾋﾟｰ(&Cｺ)", "選択した範囲をｺﾋﾟｰしてﾊﾞｯﾌｧに保存\nコピー", QKeySequence(Qt::CTRL | Qt::Key_C)},
    {cmd::kEditPaste, "貼り付け(&Pﾊ)", "ﾊﾞｯﾌｧの内容をｶｰｿﾙのある位置に貼り付け\n張り付け", QKeySequence(Qt::CTRL | Qt::Key_V)},
    {cmd::kSelectAll, "全て選択(&Aｽ)", "全部のデータを選択する"},
    {cmd::kClearSelection, "選択の解除(&Rｶ)", "指定した範囲を解除"},
    {cmd::kNoteToRest, "音符を休符に変換(&Nｷ)", "選択した範囲の音符を休符に変換する"},
    {cmd::kTriplet, "三連符(&3)", "選択した範囲を三連符にする"},
    {cmd::kQuadruplet, "四連符(&4)", "選択した範囲を四連符にする"},
    {cmd::kQuintuplet, "五連符(&5)", "選択した範囲を五連符にする"},
    {cmd::kSextuplet, "六連符(&6)", "選択した範囲を六連符にする"},
    {cmd::kSeptuplet, "七連符(&7)", "選択した範囲を七連符にする"},
    {cmd::kClearTuplets, "連符のｸﾘｱ(&Cｸ)", "選択した範囲の連符をｸﾘｱする"},
    {cmd::kSetTie, "ﾀｲ(&Tﾀ)", "選択した範囲の音符をﾀｲでつなぐ"},
    {cmd::kClearTie, "ﾀｲのｸﾘｱ(&Yｸ)", "選択した範囲のﾀｲをｸﾘｱする"},
    {cmd::kTranspose, "移調(&Iｲ)...", "選択した範囲を音程を半音またはｵｸﾀｰﾌﾞで単位でｼﾌﾄする"},
    {cmd::kKeySignature, "調号(&Kﾁ)...", "調号の設定"},
    {cmd::kTimeSignature, "拍子(&Bﾋ)...", "拍子の設定"},
    // View.
    {cmd::kViewToolBar, "ﾂｰﾙ ﾊﾞｰ(&Tﾂ)", "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
    {cmd::kViewStatusBar, "ｽﾃｰﾀｽ ﾊﾞｰ(&Sｽ)", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
    {cmd::kFirstRow, "先頭行(&Tｾ)", "先頭行を表示"},
    {cmd::kLastRow, "最終行(&Bｻ)", "最終行を表示"},
    {cmd::kGoToRow, "行指定(&Gｷ)...", "指定した行を表示"},
    {cmd::kRowMark, "行ﾏｰｸ(&Mﾏ)", "行マークのオン・オフ\n行マーク"},
    {cmd::kPreviousRowMark, "行ﾏｰｸ上方向検索(&Uｳ)", "行マークを上方向に検索\n行マーク上方向検索"},
    {cmd::kNextRowMark, "行ﾏｰｸ下方向検索(&Dｼ)", "行マークを下方向に検索\n行マーク下方向検索"},
    {cmd::kClearRowMarks, "行ﾏｰｸ全ｸﾘｱ(&Cｸ)", "行マークをすべてクリア"},
    // Effect.
    {cmd::kInstrument, "楽器(&Iｶ)...", "演奏楽器の設定"},
    {cmd::kTempo, "速度(&Tｿ)...", "速度の設定"},
    {cmd::kGateTime, "ｹﾞｰﾄﾀｲﾑ(&Gｹ)...", "ｹﾞｰﾄﾀｲﾑの設定"},
    {cmd::kVelocity, "音量(&Vｵ)...", "音量の設定"},
    {cmd::kVolume, "ﾎﾞﾘｭｰﾑ(&Oﾎ)...", ""},
    {cmd::kPan, "ﾊﾟﾝﾎﾟｯﾄ(&Pﾊ)...", "ﾊﾟﾝﾎﾟｯﾄの設定"},
    {cmd::kModulation, "ﾓｼﾞｭﾚｰｼｮﾝ(&Mﾓ)...", "ﾓｼﾞｭﾚｰｼｮﾝの設定"},
    {cmd::kHold, "ﾎｰﾙﾄﾞ(&Hﾎ)...", "ﾎｰﾙﾄﾞの設定"},
    {cmd::kReverb, "ﾘﾊﾞｰﾌﾞ(&Rﾘ)...", "ﾘﾊﾞｰﾌﾞの設定"},
    {cmd::kChorus, "ｺｰﾗｽ(&Cｺ)...", "ｺｰﾗｽの設定"},
    {cmd::kPitchBend, "ﾋﾟｯﾁﾍﾞﾝﾄﾞ(&Bﾋ)...", "ﾋﾟｯﾁﾍﾞﾝﾄﾞの設定"},
    // Project.
    {cmd::kProjectNew, "新規作成(&Nｼ)...", "新規にﾌﾟﾛｼﾞｪｸﾄを作成"},
    {cmd::kProjectOpen, "開く(&Oﾋ)...", "既存のﾌﾟﾛｼﾞｪｸﾄを開く"},
    {cmd::kProjectEdit, "編集(&Eﾍ)...", "ﾌﾟﾛｼﾞｪｸﾄのﾒﾝﾊﾞｰとﾀｲﾄﾙを編集"},
    {cmd::kProjectClose, "閉じる(&Cﾄ)", "ﾌﾟﾛｼﾞｪｸﾄを閉じる"},
    {cmd::kExportMidiFile, "MIDIﾌｧｲﾙ作成(&Mﾐ)...", "ﾌﾟﾛｼﾞｪｸﾄをMIDIﾌｧｲﾙに書き出す"},
    // Play.
    {cmd::kSoundModuleReset, "音源リセット(&Tﾘ)...", "音源にﾘｾｯﾄ ﾒｯｾｰｼﾞを送る"},
    {cmd::kMidiDevice, "MIDIデバイス(&Dﾃ)...", "演奏するMIDIﾃﾞﾊﾞｲｽを選ぶ"},
    {cmd::kTimerPeriod, "割り込み周期(&Iﾜ)...", "演奏の割り込み周期を選ぶ"},
    {cmd::kShowLevel, "ﾚﾍﾞﾙﾒｰﾀ表示(&Lﾚ)", "ﾐｷｻｰのﾚﾍﾞﾙﾒｰﾀを表示する"},
    {cmd::kAllTracks, "全トラック(&Mﾐ)", "ﾌﾟﾛｼﾞｪｸﾄの全ﾄﾗｯｸを演奏する\n全トラック"},
    {cmd::kRepeat, "繰り返し演奏(&Rｸ)", "繰り返して演奏する\n繰り返し演奏"},
    {cmd::kPlay, "演奏開始(&Bｶ)", "演奏を開始する\n演奏開始"},
    {cmd::kStop, "演奏停止(&Sﾃ)", "演奏を停止する\n演奏停止"},
    // Tools.
    {cmd::kDatabase, "ﾃﾞｰﾀﾍﾞｰｽ(&Dﾃ)", "曲のﾃﾞｰﾀﾍﾞｰｽを開く"},
    {cmd::kEarTraining, "聴音(&Rﾁ)...", "聴音の練習"},
    {cmd::kVocalBasics, "発声基礎(&Bｷ)...", "発声の基礎練習"},
    {cmd::kVocalPractice, "発声実践(&Aﾊ)...", "ｺﾋﾟｰした曲で発声の練習"},
    {cmd::kNotePalette, "音符パレット(&Nｵ)", "音符パレットの表示／非表示\n音符パレット"},
    {cmd::kChordPalette, "コードパレット(&Cｺ)", "コードパレットの表示／非表示\nコードパレット"},
    {cmd::kZoomPalette, "拡大編集パレット(&Zｶ)", "拡大編集パレットの表示・非表示\n拡大編集パレット"},
    {cmd::kEffectPalette, "効果パレット(&Eｺ)", "効果パレットの表示／非表示\n効果パレット"},
    {cmd::kKeyboardPalette, "ピアノ鍵盤パレット(&Kﾋ)", "ピアノ鍵盤パレットの表示／非表示\nピアノ鍵盤パレット"},
    {cmd::kWaveDevice, "WAVデバイス(&Wｳ)...", "録音と再生のWAVﾃﾞﾊﾞｲｽを選ぶ"},
    {cmd::kHumming, "ルカモ(&Hﾊ)", "ハミングを楽譜にする\nルカモ"},
    // Window.
    {cmd::kWindowCascade, "重ねて表示(&Cｶ)", "ｳｨﾝﾄﾞｳを重ねて表示\n重ねて表示"},
    {cmd::kWindowTile, "並べて表示(&Tﾅ)", "ｳｨﾝﾄﾞｳを並べて表示\n並べて表示"},
    // Help.
    {cmd::kHelpFinder, "ﾄﾋﾟｯｸの検索(&Hﾄ)", "ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧\nﾍﾙﾌﾟ ﾄﾋﾟｯｸ"},
    {cmd::kHelpUsing, "ヘルプの使い方(&Uﾍ)", "ﾍﾙﾌﾟの使い方\nﾍﾙﾌﾟ"},
    {cmd::kChordHelp, "コード進行(&Cｺ)", "コード進行のﾍﾙﾌﾟ"},
    {cmd::kChordIdentification, "コード判別(&Jﾊ)...", "指定した範囲のコードを判別\nコード判別"},
    {cmd::kAppAbout, "バージョン情報(&Aﾊ)...", "ﾌﾟﾛｸﾞﾗﾑ情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    // Keys and tool buttons without a menu item.
    {cmd::kHelp, "ﾍﾙﾌﾟ", "ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧\nﾍﾙﾌﾟ", QKeySequence(Qt::Key_F1)},
    {cmd::kContextHelp, "ﾍﾙﾌﾟ", "ﾎﾞﾀﾝ、ﾒﾆｭｰ、ｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ", QKeySequence(Qt::SHIFT | Qt::Key_F1)},
    {cmd::kInsertKey, "", "", QKeySequence(Qt::Key_Insert)},
    // Humming tool bar.
    {700, "音声認識設定", "音声認識の設定\n音声認識の調整"},
    {701, "ド測定", "自分のドを測定\nＣ（ド）を計測"},
    {702, "再変換", "録音を採譜し直す\n採譜の再変換"},
    {703, "区切り取り消し", "最後の区切りを取り消す\n音の切れ目を戻す"},
    {704, "演奏録音", "伴奏を演奏しながら録音\n演奏と録音開始"},
    {705, "録音停止", "録音を止める\n録音停止"},
    {706, "録音開始", "録音を始める\n録音開始"},
    {707, "自動移調", "自分のドに合わせて移調\n自動移調"},
    {708, "コピー範囲演奏", "コピーした範囲を一緒に演奏\nコピー範囲も演奏"},
    {709, "オクターブ下", "1オクターブ下げる\n１オクターブ下げる"},
    {710, "オクターブ上", "1オクターブ上げる\n１オクターブ上げる"},
    {711, "結果演奏", "採譜結果を演奏\n演奏開始"},
    {712, "結果演奏停止", "採譜結果の演奏を止める\n演奏停止"},
    {713, "転送", "採譜結果を楽譜に入れる\n転送"},
};

// Makes a menu titled from UTF-8 text and parented to `parent`, so Qt deletes it with that widget;
// because the frame owns the menus, clearing the menu bar later only takes them off the bar and
// they can be put back.
QMenu* menu(QWidget* parent, const char* title) {
    auto* m = new QMenu(QString::fromUtf8(title), parent);
    return m;
}

}  // namespace

// Walks kCommandTexts once, in table order, defining each id; the menus, the tool bars and
// RefreshRecentFiles then find their actions through the same ids in the command table.
void CMainFrame::defineCommands() {
    for (const CommandText& t : kCommandTexts) {
        // An empty key selects the overload without a shortcut, as for the recent-file slots and
        // the humming tool bar's 700 to 713.
        if (t.key.isEmpty())
            commands_->define(t.id, QString::fromUtf8(t.label), QString::fromUtf8(t.prompt));
        else
            commands_->define(t.id, QString::fromUtf8(t.label), QString::fromUtf8(t.prompt), t.key);
    }
    // setShortcuts replaces the whole list, so Ctrl+Z is repeated here next to Alt+Backspace; the
    // null check skips this when the command table has no action for Undo.
    if (QAction* undo = commands_->action(cmd::kEditUndo))
        undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
}

// Hooks the frame's own commands into target_: each command gets a handler, and most get an update
// rule that reads Status() on every call, so enabling and checks follow the player and the active
// child as they change.
void CMainFrame::defineFrameHandlers() {
    // Shared update rule for the player settings: enabled only when CanUsePlayerSettings holds for
    // the current status.
    auto idle = [this](ui::CommandState& s) { s.enable(CanUsePlayerSettings(Status())); };
    // True when a FrameTools function has been set; an empty one greys its command.
    auto tool = [](const auto& f) { return static_cast<bool>(f); };

    // A Play that arrives while the player is busy is ignored rather than starting a second play.
    target_.onCommand(cmd::kPlay, [this] {
        if (player_->IsPlayerIdle()) player_->PlayActiveWindow();
    });
    target_.onUpdate(cmd::kPlay, [this](ui::CommandState& s) { s.enable(CanPlay(Status())); });
    // Stop goes through StopRepeat and has its own update rule, CanStop, separate from Play's.
    target_.onCommand(cmd::kStop, [this] { player_->StopRepeat(); });
    target_.onUpdate(cmd::kStop, [this](ui::CommandState& s) { s.enable(CanStop(Status())); });
    // Each Play-menu flag toggles the player's setting in place; its update rule shows the flag as
    // check 1 or 0.
    target_.onCommand(cmd::kRepeat, [this] { player_->Settings().repeat = !player_->Settings().repeat; });
    target_.onUpdate(cmd::kRepeat, [this](ui::CommandState& s) { s.setCheck(player_->Settings().repeat ? 1 : 0); });
    target_.onCommand(cmd::kAllTracks, [this] { player_->Settings().allTracks = !player_->Settings().allTracks; });
    target_.onUpdate(cmd::kAllTracks, [this](ui::CommandState& s) { s.setCheck(player_->Settings().allTracks ? 1 : 0); });
    target_.onCommand(cmd::kShowLevel, [this] { player_->Settings().showLevel = !player_->Settings().showLevel; });
    // The level meter switch is greyed by the same rule as the other player settings but still
    // shows its flag's state.
    target_.onUpdate(cmd::kShowLevel, [this, idle](ui::CommandState& s) {
        idle(s);
        s.setCheck(player_->Settings().showLevel ? 1 : 0);
    });

    // The timer period dialog gets the current interrupt setting; the setting changes only when
    // the dialog gives a value, so nullopt leaves it as it was.
    target_.onCommand(cmd::kTimerPeriod, [this] {
        if (auto v = options_.tools.chooseTimerPeriod(player_->Settings().interrupt)) player_->Settings().interrupt = *v;
    });
    // Runs idle first, then turns the command off when no dialog function is set, so an empty tool
    // wins over what idle enabled.
    target_.onUpdate(cmd::kTimerPeriod, [this, idle, tool](ui::CommandState& s) {
        idle(s);
        if (!tool(options_.tools.chooseTimerPeriod)) s.enable(false);
    });
    // Same pattern as the timer period: the device dialog starts from the current device and a
    // nullopt result changes nothing.
    target_.onCommand(cmd::kMidiDevice, [this] {
        if (auto v = options_.tools.chooseMidiDevice(player_->Settings().device)) player_->Settings().device = *v;
    });
    target_.onUpdate(cmd::kMidiDevice, [this, idle, tool](ui::CommandState& s) {
        idle(s);
        if (!tool(options_.tools.chooseMidiDevice)) s.enable(false);
    });
    // The reset is refused while the player is busy; kind 0 sends GM System On and 1 sends GS
    // Reset through SendSoundModuleReset.
    target_.onCommand(cmd::kSoundModuleReset, [this] {
        if (!player_->IsPlayerIdle()) return;
        if (auto kind = options_.tools.chooseResetKind()) SendSoundModuleReset(*kind);
    });
    // Greyed like the other player settings, and also whenever no reset-kind dialog has been set.
    target_.onUpdate(cmd::kSoundModuleReset, [this, idle, tool](ui::CommandState& s) {
        idle(s);
        if (!tool(options_.tools.chooseResetKind)) s.enable(false);
    });

    // The trainers, the wave device dialog and the export: modal, while the handler runs.
    struct ToolCommand {
        // The command id that the handler and the update rule are registered under.
        int id;
        // A pointer to a FrameTools member, so one loop can register all five commands; the member
        // is looked up through options_ each time, so a function set later through Tools() is
        // still found.
        std::function<void()> FrameTools::*tool;
        // The rule from the frame rules that must also hold, given the status at the time of the
        // update.
        bool (*rule)(const FrameStatus&);
    };
    // The five modal tools with their rules; vocal practice, the wave device and the export each
    // have a rule of their own.
    const ToolCommand toolCommands[] = {
        {cmd::kEarTraining, &FrameTools::earTraining, &CanUsePlayerSettings},
        {cmd::kVocalBasics, &FrameTools::vocalBasics, &CanUsePlayerSettings},
        {cmd::kVocalPractice, &FrameTools::vocalPractice, &CanPracticeVocals},
        {cmd::kWaveDevice, &FrameTools::waveDevice, &CanChooseWaveDevice},
        {cmd::kExportMidiFile, &FrameTools::exportMidiFile, &CanExportMidiFile},
    };
    for (const ToolCommand& t : toolCommands) {
        // `t` is captured by value because toolCommands is a local array that is gone once this
        // function returns.
        target_.onCommand(t.id, [this, t] {
            // Re-reads the member on each command, so an empty function does nothing instead of
            // being called.
            if (const auto& f = options_.tools.*(t.tool)) f();
        });
        target_.onUpdate(t.id, [this, t](ui::CommandState& s) {
            // Enabled only when the function is set and its rule holds; either missing greys the
            // command.
            s.enable(static_cast<bool>(options_.tools.*(t.tool)) && t.rule(Status()));
        });
    }

    // The humming tool: on and off, the frame's two flags and the transfer; the rest of its tool
    // bar is the humming window's (first on the route while the tool is on).
    target_.onCommand(cmd::kHumming, [this] { SetHummingMode(!hummingMode_); });
    // Greyed when the frame has no humming window; the check shows hummingMode_, which
    // SetHummingMode keeps.
    target_.onUpdate(cmd::kHumming, [this](ui::CommandState& s) {
        s.enable(humming_ != nullptr && CanToggleHumming(Status()));
        s.setCheck(hummingMode_ ? 1 : 0);
    });
    // Its two dialogs: only while the tool (when there is one) neither records nor plays.
    auto voiceDialogRule = [this](const auto& dialog) {
        return [this, &dialog](ui::CommandState& s) {
            // Without a humming window only the dialog's presence counts; with one, its state must
            // also be 0.
            s.enable(static_cast<bool>(dialog) && (humming_ == nullptr || humming_->GetState() == 0));
        };
    };
    // The settings store themselves; on OK the humming window, when there is one, reloads its
    // voice parameters so the new values apply at once.
    target_.onCommand(700, [this] {
        const auto& settings = options_.tools.voiceRecognitionSettings;
        // Short-circuit order: an empty function is never called, and a null humming window skips
        // the reload.
        if (settings && settings() && humming_) humming_->ReloadVoiceParams();
    });
    target_.onUpdate(700, voiceDialogRule(options_.tools.voiceRecognitionSettings));
    // The own-Do dialog returns the note and the frame writes it to qor.ini; nullopt (the dialog
    // did not end with OK) writes nothing.
    target_.onCommand(701, [this] {
        const auto& detect = options_.tools.detectOwnDo;
        if (!detect) return;
        if (const std::optional<int> note = detect()) {
            // A failed write is reported with the error's description followed by the path of the
            // ini file on a second line.
            if (auto r = WriteOwnDoNote(options_.iniPath, *note); !r)
                ShowMessage(DescribeProfileError(r.error()) + "\n" + PathShown(options_.iniPath));
        }
    });
    target_.onUpdate(701, voiceDialogRule(options_.tools.detectOwnDo));
    // The flag is read back through IsAutoTranspose.
    target_.onCommand(707, [this] { autoTranspose_ = !autoTranspose_; });
    // Read back through IsPlayCopiedRange, which also needs a non-empty line clipboard, so with
    // nothing copied this flag has no effect.
    target_.onCommand(708, [this] { playCopiedRange_ = !playCopiedRange_; });
    // The transfer is the frame's own: TransferTranscription puts the result into the source view
    // and then switches the tool off.
    target_.onCommand(713, [this] { TransferTranscription(); });
    // When the frame's own rule is the one asked, these three are greyed.
    for (int id : {707, 708, 713})  // the humming window's rules decide while the tool is on
        target_.onUpdate(id, [](ui::CommandState& s) { s.enable(false); });

    // The Insert key has no menu item; it only flips the insert mode that GetInsertMode reports.
    target_.onCommand(cmd::kInsertKey, [this] { ToggleInsertMode(); });

    // The caret and anchor panes of the status bar are greyed whenever no score window is active.
    for (int pane : {cmd::kPaneCaretLine, cmd::kPaneCaretBar, cmd::kPaneAnchorLine, cmd::kPaneAnchorBar})
        target_.onUpdate(pane, [this](ui::CommandState& s) { s.enable(IsScoreWindowActive()); });

    // Toggles the main tool bar only; the humming bar has no View item here.
    target_.onCommand(cmd::kViewToolBar, [this] { mainBar_->setVisible(!mainBar_->isVisible()); });
    target_.onUpdate(cmd::kViewToolBar, [this](ui::CommandState& s) { s.setCheck(mainBar_->isVisible() ? 1 : 0); });
    // Shows or hides the status bar, and the check mirrors whether it is visible now.
    target_.onCommand(cmd::kViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    target_.onUpdate(cmd::kViewStatusBar, [this](ui::CommandState& s) { s.setCheck(statusBar()->isVisible() ? 1 : 0); });

    // Cascade and tile act on every child of the MDI area, the humming window included when it is
    // there.
    target_.onCommand(cmd::kWindowCascade, [this] { mdi_->cascadeSubWindows(); });
    target_.onCommand(cmd::kWindowTile, [this] { mdi_->tileSubWindows(); });
    // Both are greyed when the MDI area has no child windows.
    for (int id : {cmd::kWindowCascade, cmd::kWindowTile})
        target_.onUpdate(id, [this](ui::CommandState& s) { s.enable(!mdi_->subWindowList().isEmpty()); });
}

// Builds two sets of menus, one for when no score window is active and one for when one is; the
// helper lambdas run once per set, so each set has its own QMenu objects, while Edit, Effect and
// Window exist only once, in the score set.
void CMainFrame::buildMenus() {
    // The score version adds Close, Save, Save As and the print commands; both versions end with
    // the recent-file slots and Exit.
    auto fileMenu = [this](bool score) {
        QMenu* m = menu(this, "ﾌｧｲﾙ(&Fﾌ)");
        if (score)
            ui::addCommands(m, *commands_, {cmd::kFileNew, cmd::kFileOpen, cmd::kFileClose, cmd::kFileSave, cmd::kFileSaveAs, 0,
                                            cmd::kFilePrint, cmd::kFilePrintPreview, cmd::kFilePrintSetup, 0});
        else
            ui::addCommands(m, *commands_, {cmd::kFileNew, cmd::kFileOpen, 0, cmd::kFilePrintSetup, 0});
        ui::addCommands(m, *commands_, {cmd::kFileMru1, cmd::kFileMru1 + 1, cmd::kFileMru1 + 2, cmd::kFileMru1 + 3, 0,
                                        cmd::kAppExit});
        return m;
    };
    // Called once for each set, so each of the two menu bars has its own Project menu.
    auto projectMenu = [this] {
        QMenu* m = menu(this, "ﾌﾟﾛｼﾞｪｸﾄ(&Pﾌ)");
        ui::addCommands(m, *commands_,
                        {cmd::kProjectNew, cmd::kProjectOpen, cmd::kProjectEdit, cmd::kProjectClose, 0, cmd::kExportMidiFile});
        return m;
    };
    auto playMenu = [this] {
        QMenu* m = menu(this, "演奏(&Lｴ)");
        ui::addCommands(m, *commands_,
                        {cmd::kSoundModuleReset, 0, cmd::kMidiDevice, cmd::kTimerPeriod, cmd::kShowLevel, 0, cmd::kAllTracks,
                         cmd::kRepeat, 0, cmd::kPlay, cmd::kStop});
        return m;
    };
    // Only the score version offers the palette switches and the humming tool; the frame version
    // keeps just the wave device after the trainers.
    auto toolsMenu = [this](bool score) {
        QMenu* m = menu(this, "ﾂｰﾙ(&Tﾂ)");
        ui::addCommands(m, *commands_, {cmd::kDatabase, 0});
        // Submenu for the three trainers, which FrameTools supplies through earTraining,
        // vocalBasics and vocalPractice.
        QMenu* soyogi = m->addMenu(QStringLiteral("ｿﾖｷﾞ(&Sｿ)"));
        ui::addCommands(soyogi, *commands_, {cmd::kEarTraining, cmd::kVocalBasics, cmd::kVocalPractice});
        m->addSeparator();
        if (score)
            ui::addCommands(m, *commands_,
                            {cmd::kNotePalette, cmd::kChordPalette, cmd::kZoomPalette, cmd::kEffectPalette,
                             cmd::kKeyboardPalette, 0, cmd::kWaveDevice, cmd::kHumming});
        else
            ui::addCommands(m, *commands_, {cmd::kWaveDevice});
        return m;
    };
    // The row and row-mark commands appear only in the score version of the View menu.
    auto viewMenu = [this](bool score) {
        QMenu* m = menu(this, "表示(&Vﾋ)");
        ui::addCommands(m, *commands_, {cmd::kViewToolBar, cmd::kViewStatusBar});
        if (score)
            ui::addCommands(m, *commands_,
                            {0, cmd::kFirstRow, cmd::kLastRow, cmd::kGoToRow, 0, cmd::kRowMark, cmd::kPreviousRowMark,
                             cmd::kNextRowMark, cmd::kClearRowMarks});
        return m;
    };
    // Chord identification is offered only in the score version.
    auto helpMenu = [this](bool score) {
        QMenu* m = menu(this, "ﾍﾙﾌﾟ(&Hﾍ)");
        ui::addCommands(m, *commands_, {cmd::kHelpFinder, cmd::kHelpUsing, 0, cmd::kChordHelp});
        if (score) ui::addCommands(m, *commands_, {cmd::kChordIdentification});
        ui::addCommands(m, *commands_, {0, cmd::kAppAbout});
        return m;
    };

    QMenu* edit = menu(this, "編集(&Eﾍ)");
    ui::addCommands(edit, *commands_,
                    {cmd::kEditUndo, 0, cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste, 0, cmd::kSelectAll,
                     cmd::kClearSelection, 0, cmd::kNoteToRest});
    QMenu* tuplets = edit->addMenu(QStringLiteral("連符(&Rﾚ)"));
    ui::addCommands(tuplets, *commands_,
                    {cmd::kTriplet, cmd::kQuadruplet, cmd::kQuintuplet, cmd::kSextuplet, cmd::kSeptuplet, 0,
                     cmd::kClearTuplets});
    ui::addCommands(edit, *commands_,
                    {cmd::kSetTie, cmd::kClearTie, 0, cmd::kTranspose, 0, cmd::kKeySignature, cmd::kTimeSignature});

    QMenu* effect = menu(this, "効果(&Sｺ)");
    ui::addCommands(effect, *commands_,
                    {cmd::kInstrument, 0, cmd::kTempo, cmd::kGateTime, cmd::kVelocity, cmd::kVolume, cmd::kPan,
                     cmd::kModulation, cmd::kHold, cmd::kReverb, cmd::kChorus, cmd::kPitchBend});

    QMenu* window = menu(this, "ｳｨﾝﾄﾞｳ(&Wｳ)");
    // The Window menu is refilled each time it opens, so its list of child windows always matches
    // the MDI area at that moment.
    connect(window, &QMenu::aboutToShow, this, [this, window] { fillWindowMenu(window); });

    // Six menus when no score window is active, nine when one is; SyncMenus puts one of the two
    // sets on the bar.
    frameMenus_ = {fileMenu(false), projectMenu(), viewMenu(false), playMenu(), toolsMenu(false), helpMenu(false)};
    scoreMenus_ = {fileMenu(true), edit, viewMenu(true), effect, projectMenu(), playMenu(), toolsMenu(true), window,
                   helpMenu(true)};
    // Both sets are handed to the command table, including the set that is not on the bar.
    for (QMenu* m : frameMenus_) commands_->watchMenu(m);
    for (QMenu* m : scoreMenus_) commands_->watchMenu(m);
}

// Rebuilds the Window menu from scratch: cascade and tile, a separator only when there are
// children, then one checked-or-not item per child in the MDI area's order.
void CMainFrame::fillWindowMenu(QMenu* window) {
    window->clear();
    ui::addCommands(window, *commands_, {cmd::kWindowCascade, cmd::kWindowTile});
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    if (!windows.isEmpty()) window->addSeparator();
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        QString title = w->windowTitle();
        // Doubles each ampersand so a title such as "A&B" shows as written instead of turning B
        // into a mnemonic.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine windows get a numbered mnemonic, for example the third becomes "&3
        // title"; from the tenth on only the title is shown.
        QAction* a = window->addAction(n < 10 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
        a->setCheckable(true);
        // Only the MDI area's current child is checked.
        a->setChecked(w == mdi_->currentSubWindow());
        // The item activates its child; the pointer is used only while this filling of the menu
        // lasts, because every opening clears and rebuilds the items.
        connect(a, &QAction::triggered, this, [this, w] { mdi_->setActiveSubWindow(w); });
    }
    // Lets the command table set the enabled state of cascade and tile now that they were just
    // added again.
    commands_->updateMenu(window);
}

// Chooses the score menus when a score window is active or the humming tool is on, and otherwise
// the frame menus.
void CMainFrame::SyncMenus() {
    // The score windows' menus while the tool is on, so that 32881 stays at hand.
    const bool score = ActiveChildKind() == ActiveChild::Score || hummingMode_;
    // The empty-bar test lets the first call fill the bar even though showingScoreMenus_ starts
    // false and would otherwise match a frame-menu choice.
    if (score == showingScoreMenus_ && !menuBar()->actions().isEmpty()) return;
    showingScoreMenus_ = score;
    // Clearing removes the menus only from the bar; they stay owned by the frame, so switching
    // back and forth reuses the same menus.
    menuBar()->clear();
    for (QMenu* m : score ? scoreMenus_ : frameMenus_) menuBar()->addMenu(m);
}

// Fills the recent-file slots from `entries`, in order; entries beyond kRecentFileCount are not
// shown.
void CMainFrame::RefreshRecentFiles(const std::vector<std::filesystem::path>& entries) {
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* a = commands_->action(cmd::kFileMru1 + i);
        if (!a) continue;
        // With two entries, the first two slots read "&1 path" and "&2 path" and the rest are
        // handled by the else branch.
        if (i < static_cast<int>(entries.size())) {
            // Abbreviated as the framework's list does, so a long path leaves the menu narrow
            // and its file name in view.
            QString path = ui::toQString(AbbreviatedPath(PathShown(entries[static_cast<std::size_t>(i)])));
            // Doubles ampersands in the path for the same reason as the window titles.
            path.replace(QLatin1Char('&'), QStringLiteral("&&"));
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
            a->setVisible(true);
        } else {
            // An empty slot is hidden, except the first, which stays visible with its placeholder
            // label, so the File menu always shows the recent-file item.
            a->setText(i == 0 ? QStringLiteral("最近使ったﾌｧｲﾙ") : QString());
            a->setVisible(i == 0);
        }
    }
}

// Builds the main tool bar and the humming tool bar from command ids, taking each button's picture
// from that bar's picture strip.
void CMainFrame::buildToolBars() {
    // Main tool bar: picture strip of 16 x 15 pictures.
    mainBar_ = addToolBar(QStringLiteral("ﾂｰﾙ ﾊﾞｰ"));
    // QMainWindow's saveState and restoreState tell tool bars apart by object name, so each bar
    // gets a fixed one.
    mainBar_->setObjectName(QStringLiteral("mainToolBar"));
    mainBar_->setIconSize(QSize(kMainPictureSize.width, kMainPictureSize.height));
    mainBar_->setAllowedAreas(Qt::AllToolBarAreas);
    const ui::Bitmap mainStrip = MainToolBarStrip();
    ui::addToolButtons(mainBar_, *commands_,
                       {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, 0, cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste, 0,
                        cmd::kRowMark, cmd::kPreviousRowMark, cmd::kNextRowMark, 0, cmd::kNotePalette, cmd::kChordPalette,
                        cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kEffectPalette, 0, cmd::kHumming, 0, cmd::kAllTracks,
                        cmd::kRepeat, cmd::kPlay, cmd::kStop, 0, cmd::kChordIdentification, 0, cmd::kContextHelp},
                       [&mainStrip](int i) { return ui::stripIcon(mainStrip, i, kMainPictureSize); });

    // Humming tool bar: 24 x 19 pictures on 32 x 27 buttons, shown only in humming mode.
    hummingBar_ = addToolBar(QStringLiteral("ルカモ"));
    hummingBar_->setObjectName(QStringLiteral("hummingToolBar"));
    hummingBar_->setIconSize(QSize(kHummingPictureSize.width, kHummingPictureSize.height));
    hummingBar_->setAllowedAreas(Qt::AllToolBarAreas);
    // Keeps the humming bar's buttons at least 32 x 27, larger than their pictures.
    hummingBar_->setStyleSheet(QStringLiteral("QToolButton { min-width: 32px; min-height: 27px; }"));
    const ui::Bitmap hummingStrip = HummingToolBarStrip();
    ui::addToolButtons(hummingBar_, *commands_, {700, 701, 0, 702, 703, 0, 704, 705, 706, 0, 707, 708, 709, 710, 712, 711, 0, 713},
                       [&hummingStrip](int i) { return ui::stripIcon(hummingStrip, i, kHummingPictureSize); });
    // Hidden at creation because humming mode starts off.
    hummingBar_->hide();
}

}  // namespace qor
