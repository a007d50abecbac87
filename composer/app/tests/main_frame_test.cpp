// The main frame offscreen: the update rules of its commands by player state, clipboard and
// active window, the overwrite pane and the Insert key, plays that end on WM_PLAYEND, the close
// guards, the sound-module reset and the MIDI settings in qor.ini.
#include "composer/app/child_frame.h"
#include "composer/app/recent_file_list.h"
#include "composer/frame/score_view_base.h"
#include "composer/app/tests/app_fixture.h"
#include "composer/document/qor_doc.h"
#include "platform/ui/status_panes.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

namespace qor::testing {
namespace {

using platform::ui::Answer;

class QorMainFrame : public AppTest {};

TEST_F(QorMainFrame, PlayMenuFollowsThePlayerTheClipboardAndTheActiveWindow) {
    int practiced = 0;
    options.tools.vocalPractice = [&] { ++practiced; };
    options.tools.vocalBasics = [] {};
    start();

    // No song open: nothing to play, the settings are free, the caret panes are off.
    EXPECT_FALSE(enabled(cmd::kPlay));
    EXPECT_FALSE(enabled(cmd::kStop));
    EXPECT_TRUE(enabled(cmd::kShowLevel));
    EXPECT_TRUE(enabled(cmd::kVocalBasics));
    EXPECT_FALSE(enabled(cmd::kVocalPractice));  // the clipboard is empty
    frame().Commands().updateAll();
    EXPECT_FALSE(frame().Panes().isEnabled(cmd::kPaneCaretLine));
    EXPECT_TRUE(frame().Panes().isEnabled(cmd::kPaneOverwrite));

    // Lines in the clipboard enable the vocal practice.
    LineRecord l{};
    InitLine(l, DefaultSongSettings());
    ASSERT_TRUE(frame().Clipboard().SetClipboardLines(1, &l, DefaultSongSettings()));
    EXPECT_TRUE(enabled(cmd::kVocalPractice));
    frame().Commands().execute(cmd::kVocalPractice);
    EXPECT_EQ(practiced, 1);

    // A song with lines in the active window can play; its panes come on.
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor", 40)));
    EXPECT_TRUE(enabled(cmd::kPlay));
    frame().Commands().updateAll();
    EXPECT_TRUE(frame().Panes().isEnabled(cmd::kPaneCaretLine));

    // Playing: stop only; the settings, the practice and closing wait.
    ASSERT_TRUE(frame().Commands().execute(cmd::kPlay));
    EXPECT_EQ(frame().GetPlayer().GetPlayerState(), kPlayingWindow);
    EXPECT_FALSE(enabled(cmd::kPlay));
    EXPECT_TRUE(enabled(cmd::kStop));
    EXPECT_FALSE(enabled(cmd::kShowLevel));
    EXPECT_FALSE(enabled(cmd::kVocalPractice));
    EXPECT_FALSE(enabled(cmd::kVocalBasics));
    dialogs.answerMessage(Answer::Ok, QStringLiteral("演奏を止めてから、終了して下さい。"));
    EXPECT_FALSE(frame().close());
    dialogs.answerMessage(Answer::Ok, QStringLiteral("演奏を止めてから、閉じて下さい。"));
    EXPECT_FALSE(frame().ActiveScoreChild()->close());
    EXPECT_EQ(docs().Documents().size(), 1u);

    ASSERT_TRUE(frame().Commands().execute(cmd::kStop));
    EXPECT_TRUE(frame().GetPlayer().IsPlayerIdle());
    EXPECT_TRUE(enabled(cmd::kPlay));

    // A minimised song window is not the active score window.
    frame().ActiveScoreChild()->showMinimized();
    EXPECT_FALSE(enabled(cmd::kPlay));
    frame().Commands().updateAll();
    EXPECT_FALSE(frame().Panes().isEnabled(cmd::kPaneCaretLine));

    // An empty new song cannot play.
    ASSERT_TRUE(newSong());
    EXPECT_FALSE(enabled(cmd::kPlay));
}

TEST_F(QorMainFrame, CommandsOfLaterWorkAreGreyed) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    for (int id : {cmd::kHumming, cmd::kProjectEdit, cmd::kProjectClose, cmd::kExportMidiFile,
                   cmd::kMidiDevice, cmd::kTimerPeriod, cmd::kSoundModuleReset, cmd::kEarTraining, cmd::kWaveDevice,
                   cmd::kEditCut, cmd::kEditPaste, cmd::kEditUndo, cmd::kTranspose, 700, 713})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFileClose, cmd::kRepeat, cmd::kAllTracks,
                   cmd::kProjectNew, cmd::kProjectOpen, cmd::kNotePalette, cmd::kChordPalette, cmd::kEffectPalette,
                   cmd::kZoomPalette, cmd::kKeyboardPalette, cmd::kHelpFinder, cmd::kChordHelp, cmd::kAppAbout, cmd::kDatabase})
        EXPECT_TRUE(enabled(id)) << id;
}

TEST_F(QorMainFrame, RepeatAllTracksAndLevelMeterAreCheckMarks) {
    start();
    for (int id : {cmd::kRepeat, cmd::kAllTracks}) {
        EXPECT_EQ(checked(id), 0) << id;
        frame().Commands().execute(id);
        EXPECT_EQ(checked(id), 1) << id;
    }
    EXPECT_TRUE(frame().GetPlayer().Settings().repeat);
    EXPECT_TRUE(frame().GetPlayer().Settings().allTracks);
    EXPECT_EQ(checked(cmd::kShowLevel), 1);
    frame().Commands().execute(cmd::kShowLevel);
    EXPECT_EQ(checked(cmd::kShowLevel), 0);
}

// Counts the frame's calls of UpdateCaretInfo on the active view.
class CountingView final : public ScoreViewBase {
public:
    using ScoreViewBase::ScoreViewBase;
    void UpdateCaretInfo() override { ++caretUpdates; }
    int caretUpdates = 0;
};

TEST_F(QorMainFrame, InsertKeyTogglesTheOverwritePane) {
    CountingView* view = nullptr;
    options.viewFactory = [&](CQorDoc& d, FrameServices& f, QWidget* parent) {
        view = new CountingView(d, f, parent);
        return view;
    };
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    ASSERT_TRUE(view);
    EXPECT_TRUE(frame().GetInsertMode());
    EXPECT_TRUE(IsInsertMode());
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneOverwrite), QString());
    const int activated = view->caretUpdates;  // the window's activation showed its caret

    frame().Commands().execute(cmd::kInsertKey);
    EXPECT_FALSE(frame().GetInsertMode());
    EXPECT_FALSE(IsInsertMode());
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneOverwrite), QStringLiteral("上書"));
    EXPECT_EQ(view->caretUpdates, activated + 1);

    // The key itself, pressed in the score window.
    frame().activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_TRUE(frame().GetInsertMode());
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneOverwrite), QString());
    EXPECT_EQ(view->caretUpdates, activated + 2);
}

TEST_F(QorMainFrame, CaretAndAnchorPanes) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    frame().SetCaretLine(5);
    frame().SetCaretBar(123);
    frame().SetAnchorLineText("  2行");
    frame().SetAnchorBarText("");
    frame().Commands().updateAll();
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneCaretLine), QStringLiteral("  5行"));
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneCaretBar), QStringLiteral("123小節"));
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneAnchorLine), QStringLiteral("  2行"));
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneAnchorBar), QString());
    // Without an active score window the panes show nothing but keep their text.
    frame().ActiveScoreChild()->showMinimized();
    frame().Commands().updateAll();
    EXPECT_EQ(frame().Panes().shownText(cmd::kPaneCaretLine), QString());
    EXPECT_EQ(frame().Panes().text(cmd::kPaneCaretLine), QStringLiteral("  5行"));
}

TEST_F(QorMainFrame, APlayEndsOnItsPlaybackEndedMessage) {
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("short.qor", 2)));
    frame().GetPlayer().Settings().interrupt = 0;
    ASSERT_TRUE(frame().Commands().execute(cmd::kPlay));
    ASSERT_FALSE(frame().IsPlayerIdle());
    EXPECT_TRUE(pumpUntil([&] { return frame().IsPlayerIdle(); }));
    EXPECT_FALSE(frame().GetPlayer().IsDeviceOpen());
    int noteOns = 0;
    for (const auto& m : capture->messages())
        if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) ++noteOns;
    EXPECT_EQ(noteOns, 2);
}

TEST_F(QorMainFrame, RepeatRestartsAfterTheIntervalFromQorIni) {
    std::ofstream(iniPath) << "[MIDI Config]\r\nRep Play Interval=30\r\n";
    start();
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("short.qor", 1)));
    frame().GetPlayer().Settings().interrupt = 0;
    frame().Commands().execute(cmd::kRepeat);
    ASSERT_TRUE(frame().Commands().execute(cmd::kPlay));
    const std::uint32_t first = frame().GetPlayer().Generation();
    EXPECT_TRUE(pumpUntil([&] { return frame().GetPlayer().Generation() > first + 1; }));
    EXPECT_FALSE(frame().IsPlayerIdle());
    frame().Commands().execute(cmd::kStop);
    EXPECT_TRUE(frame().IsPlayerIdle());
    const auto gen = frame().GetPlayer().Generation();
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(frame().GetPlayer().Generation(), gen);  // the stop cancelled the pending restart
}

TEST_F(QorMainFrame, SoundModuleResetSendsTheChosenMessage) {
    int kind = 0;
    options.tools.chooseResetKind = [&]() -> std::optional<int> { return kind; };
    start();
    ASSERT_TRUE(enabled(cmd::kSoundModuleReset));
    frame().Commands().execute(cmd::kSoundModuleReset);
    kind = 1;
    frame().Commands().execute(cmd::kSoundModuleReset);
    const auto messages = capture->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].bytes, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(messages[1].bytes, (std::vector<std::uint8_t>{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}));

    // A device that does not open says so and sends nothing.
    app.reset();
    options.openDevice = [](int) -> std::expected<std::unique_ptr<platform::midi::MidiOut>, platform::midi::MidiError> {
        return std::unexpected(platform::midi::MidiError{});
    };
    start();
    dialogs.answerMessage(Answer::Ok, QStringLiteral("MIDIﾃﾞﾊﾞｲｽをオープンできません。"));
    frame().Commands().execute(cmd::kSoundModuleReset);
}

TEST_F(QorMainFrame, MidiSettingsComeFromQorIniAndGoBackOnClose) {
    std::ofstream(iniPath) << "[midi config]\r\nINTERRUPT=7\r\nDevice=5\r\nShowLevel=0\r\n";
    options.tools.chooseMidiDevice = [](int current) -> std::optional<int> { return current == -1 ? 0 : -1; };
    options.tools.chooseTimerPeriod = [](int) -> std::optional<int> { return std::nullopt; };
    start();
    const PlayerSettings& s = frame().GetPlayer().Settings();
    EXPECT_EQ(s.interrupt, 2);   // above 2 is read as 2
    EXPECT_EQ(s.device, -1);     // device 5 is gone: the MIDI Mapper
    EXPECT_FALSE(s.showLevel);
    frame().Commands().execute(cmd::kMidiDevice);
    EXPECT_EQ(s.device, 0);
    frame().Commands().execute(cmd::kTimerPeriod);  // cancelled: unchanged
    EXPECT_EQ(s.interrupt, 2);
    EXPECT_TRUE(frame().close());
    const MidiConfig written = ReadMidiConfig(iniPath, [](int id) { return id == 0; });
    EXPECT_EQ(written, (MidiConfig{false, 2, 0}));
}

TEST_F(QorMainFrame, ASettingsFileThatCannotBeWrittenIsReported) {
    options.iniPath = folder.path() / "no such folder" / "qor.ini";
    start();
    dialogs.answerMessage(Answer::Ok, QStringLiteral("設定ファイルに書き込めませんでした。"));
    EXPECT_FALSE(frame().SaveSettings());
}

// What the user sees of the frame: its caption and its menu bar's titles.
QStringList MenuTitles(CMainFrame& frame) {
    QStringList t;
    for (QAction* a : frame.menuBar()->actions()) t << a->text();
    return t;
}

// Clicks the close box in a song window's caption, as the user does.
void ClickCloseBox(QMdiSubWindow& window) {
    QStyleOptionTitleBar o;
    o.initFrom(&window);
    o.subControls = QStyle::SC_All;
    o.titleBarFlags = window.windowFlags();
    o.titleBarState = window.windowState();
    o.text = window.windowTitle();
    const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    o.rect = QRect(border, border, window.width() - 2 * border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &o, &window));
    const QPoint box = window.style()->subControlRect(QStyle::CC_TitleBar, &o, QStyle::SC_TitleBarCloseButton, &window).center();
    // The caption's buttons act on what the pointer hovers: it comes from the window's middle.
    QTest::mouseMove(&window, window.rect().center());
    QTest::mouseMove(&window, box);
    QTest::mouseClick(&window, Qt::LeftButton, {}, box);
}

// Closing the last song window (its close box) or the project that holds it left the caption
// naming the closed song and the score windows' menus on the bar: the MDI area does not report
// that no child is active then.
TEST_F(QorMainFrame, TitleAndMenusFollowTheActiveChildDownToNone) {
    useProgramWindows();  // with the mixer among the children
    start();
    const QString caption = frame().windowTitle();
    const QStringList frameMenus = MenuTitles(frame());
    ASSERT_EQ(frameMenus.size(), 6);

    const auto ownCaptionAndMenus = [&] {
        return pumpUntil([&] { return frame().windowTitle() == caption && MenuTitles(frame()) == frameMenus; }, 2000);
    };
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    ASSERT_NE(frame().windowTitle(), caption);
    ASSERT_NE(MenuTitles(frame()), frameMenus);
    ClickCloseBox(*frame().ActiveScoreChild());
    ASSERT_TRUE(pumpUntil([&] { return docs().Documents().empty(); }));
    EXPECT_TRUE(ownCaptionAndMenus()) << frame().windowTitle().toStdString();
    EXPECT_FALSE(enabled(cmd::kFileSave));

    const fs::path member = writeSong("b.qor");
    makeProject({member});
    const QString projectCaption = frame().windowTitle();
    ASSERT_TRUE(app->OpenDocumentFile(member));
    ASSERT_NE(MenuTitles(frame()), frameMenus);
    clickMenuItem(cmd::kProjectClose);
    ASSERT_TRUE(pumpUntil([&] { return docs().Documents().empty(); }));
    EXPECT_TRUE(ownCaptionAndMenus()) << frame().windowTitle().toStdString() << " after " << projectCaption.toStdString();
}

// The caption named the song saved under a new name by its old path; with the song window
// maximised it named the path twice (the frame's own and the area's " - [child]"); and closing
// one of two song windows left neither active: grey caption bar, no song in the frame's caption,
// the frame's menus and blank caret panes until a click.
TEST_F(QorMainFrame, TheCaptionNamesTheActiveSongOnceThroughSaveAsMaximiseAndClose) {
    useProgramWindows();  // with the mixer among the children
    start();
    const QString base = frame().windowTitle();
    const QStringList frameMenus = MenuTitles(frame());
    CQorDoc* a = app->OpenDocumentFile(writeSong("a.qor"));
    CQorDoc* b = app->OpenDocumentFile(writeSong("b.qor"));
    ASSERT_TRUE(a && b);
    const fs::path renamed = folder.path() / "renamed.qor";
    const QString scoreMenusFirst = MenuTitles(frame()).value(1);
    ASSERT_NE(scoreMenusFirst, frameMenus.value(1));

    struct Step {
        const char* what;
        std::function<void()> act;
        CQorDoc* active;     // the song whose window is active then, none for no window
        QString caption;
    };
    const std::vector<Step> steps{
        {"save as", [&] {
             dialogs.answerFileBytes(renamed.native());
             clickMenuItem(cmd::kFileSaveAs);
         }, b, base + QStringLiteral(" - ") + PathText(renamed)},
        {"maximise", [&] { docs().FrameOf(*b)->showMaximized(); }, b, base + QStringLiteral(" - [") + PathText(renamed) + QStringLiteral("]")},
        {"restore", [&] { docs().FrameOf(*b)->showNormal(); }, b, base + QStringLiteral(" - ") + PathText(renamed)},
        {"close one of two", [&] { ClickCloseBox(*docs().FrameOf(*b)); }, a, base + QStringLiteral(" - ") + PathText(folder.path() / "a.qor")},
        {"close the last", [&] { ClickCloseBox(*docs().FrameOf(*a)); }, nullptr, base},
    };
    for (const Step& step : steps) {
        step.act();
        const bool settled = pumpUntil([&] { return frame().windowTitle() == step.caption; }, 2000);
        EXPECT_TRUE(settled) << step.what << ": " << frame().windowTitle().toStdString();
        QMdiSubWindow* active = frame().MdiArea().currentSubWindow();
        if (step.active) {
            EXPECT_EQ(active, docs().FrameOf(*step.active)) << step.what;
            EXPECT_EQ(frame().ActiveScoreChild(), docs().FrameOf(*step.active)) << step.what;
            EXPECT_EQ(MenuTitles(frame()).value(1), scoreMenusFirst) << step.what << ": the score windows' 編集 menu";
            EXPECT_EQ(frame().Panes().shownText(cmd::kPaneCaretLine), QStringLiteral("  1行")) << step.what;
        } else {
            EXPECT_EQ(frame().ActiveScoreChild(), nullptr) << step.what;
            EXPECT_EQ(MenuTitles(frame()), frameMenus) << step.what;
        }
    }
}

// The File menu showed each recent song's whole path: one of 220 characters asked 1,650 pixels, the
// menu was squeezed to the screen and its file name cut off, and a click at the item's centre
// missed it. The item now reads the start of the path, "...", its last folders and the whole name.
TEST_F(QorMainFrame, TheRecentFileMenuShowsALongPathAbbreviatedWithItsNameWhole) {
    const std::string name = "テスト曲.qor";
    fs::path dir = folder.path();
    const auto shownLength = [](const fs::path& p) { return PathText(p).size(); };
    while (shownLength(dir / name) < 220) {
        const auto left = static_cast<std::size_t>(220 - shownLength(dir / name));
        dir /= std::string(std::clamp<std::size_t>(left - 1, 1, 20), 'x');
    }
    fs::create_directories(dir);
    const fs::path song = writeSong(fs::relative(dir / name, folder.path()).string());
    const QString whole = PathText(song);
    ASSERT_GE(whole.size(), 220);
    start();
    CQorDoc* doc = app->OpenDocumentFile(song);
    ASSERT_TRUE(doc);
    docs().CloseWithoutQuestion(*doc);

    QAction* item = frame().Commands().action(cmd::kFileMru1);
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->text().startsWith(QStringLiteral("&1 "))) << item->text().toStdString();
    const QString shown = item->text().mid(3);
    EXPECT_EQ(shown, QString::fromStdString(AbbreviatedPath(whole.toStdString())));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/テスト曲.qor"))) << shown.toStdString();
    EXPECT_LE(shown.size(), 30) << shown.toStdString();
    const QString start = whole.left(whole.indexOf(QLatin1Char('/'), 1));
    if (start.size() + 10 <= 30) {
        EXPECT_TRUE(shown.startsWith(start + QStringLiteral("/.../"))) << shown.toStdString();
    }

    // The menu fits the screen, and a click at the item's centre opens the song again.
    QMenu* file = nullptr;
    for (QAction* a : frame().menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(item)) file = a->menu();
    ASSERT_TRUE(file);
    EXPECT_LT(file->sizeHint().width(), frame().screen()->geometry().width() / 2);
    clickMenuItem(cmd::kFileMru1);
    EXPECT_TRUE(pumpUntil([&] { return app->FindOpenDocument(song) != nullptr; }));
}

TEST_F(QorMainFrame, JapaneseMenusAndBothToolBars) {
    start();
    auto titles = [&] {
        QStringList t;
        for (QAction* a : frame().menuBar()->actions()) t << a->text();
        return t;
    };
    EXPECT_EQ(titles(), (QStringList{"ﾌｧｲﾙ(&Fﾌ)", "ﾌﾟﾛｼﾞｪｸﾄ(&Pﾌ)", "表示(&Vﾋ)", "演奏(&Lｴ)", "ﾂｰﾙ(&Tﾂ)", "ﾍﾙﾌﾟ(&Hﾍ)"}));
    ASSERT_TRUE(app->OpenDocumentFile(writeSong("a.qor")));
    EXPECT_EQ(titles(), (QStringList{"ﾌｧｲﾙ(&Fﾌ)", "編集(&Eﾍ)", "表示(&Vﾋ)", "効果(&Sｺ)", "ﾌﾟﾛｼﾞｪｸﾄ(&Pﾌ)", "演奏(&Lｴ)",
                                     "ﾂｰﾙ(&Tﾂ)", "ｳｨﾝﾄﾞｳ(&Wｳ)", "ﾍﾙﾌﾟ(&Hﾍ)"}));

    // The Play menu, in its order.
    QMenu* play = frame().menuBar()->actions()[5]->menu();
    QStringList items;
    for (QAction* a : play->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"音源リセット(&Tﾘ)...", "-", "MIDIデバイス(&Dﾃ)...", "割り込み周期(&Iﾜ)...",
                                  "ﾚﾍﾞﾙﾒｰﾀ表示(&Lﾚ)", "-", "全トラック(&Mﾐ)", "繰り返し演奏(&Rｸ)", "-", "演奏開始(&Bｶ)",
                                  "演奏停止(&Sﾃ)"}));

    // The main tool bar: 21 buttons and 7 separators; the humming bar hidden outside humming mode.
    QToolBar* bar = frame().MainToolBar();
    int buttons = 0, separators = 0;
    for (QAction* a : bar->actions()) (a->isSeparator() ? separators : buttons)++;
    EXPECT_EQ(buttons, 21);
    EXPECT_EQ(separators, 7);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(frame().HummingToolBar()->actions().size(), 18);
    EXPECT_FALSE(frame().HummingToolBar()->isVisible());
    EXPECT_EQ(frame().Commands().action(cmd::kPlay)->toolTip(), QStringLiteral("演奏開始"));
    // The humming tool bar's tips are the short forms the user reads on the buttons.
    const std::pair<int, const char*> tips[] = {
        {700, "音声認識の調整"},   {701, "Ｃ（ド）を計測"}, {702, "採譜の再変換"},     {703, "音の切れ目を戻す"},
        {704, "演奏と録音開始"},   {705, "録音停止"},       {706, "録音開始"},         {707, "自動移調"},
        {708, "コピー範囲も演奏"}, {709, "１オクターブ下げる"}, {710, "１オクターブ上げる"}, {711, "演奏開始"},
        {712, "演奏停止"},         {713, "転送"},
    };
    for (const auto& [id, tip] : tips) {
        const auto onBar = frame().HummingToolBar()->actions();
        const bool onTheBar = std::any_of(onBar.begin(), onBar.end(),
                                          [&](QAction* a) { return a == frame().Commands().action(id); });
        EXPECT_TRUE(onTheBar) << id;
        EXPECT_EQ(frame().Commands().action(id)->toolTip(), QString::fromUtf8(tip)) << id;
    }

    // The tool bar's visibility command.
    frame().Commands().execute(cmd::kViewToolBar);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(checked(cmd::kViewToolBar), 0);
}

}  // namespace
}  // namespace qor::testing
