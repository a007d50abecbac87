// qor, the composer: hands song parts to a running instance, or starts as the instance.
#include "composer/app/command_line.h"
#include "composer/app/qor_app.h"
#include "composer/editor/score_edit_view.h"
#include "composer/voice/rukamo.h"

#include <QApplication>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("qor"));
    app.setApplicationDisplayName(QString::fromUtf8(qor::kAppTitle));
    // Grey faces and bevelled 3-D frames, unless the user asks for another style.
    if (!qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE")) app.setStyle(QStringLiteral("Windows"));

    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) here = "/";
    const qor::CommandLine line = qor::ParseCommandLine(arguments, here);
    if (qor::HandOverToRunningInstance(line.paths)) return 0;

    qor::QorAppOptions options;
    options.viewFactory = qor::MakeScoreEditView;  // song parts show as staff notation, with editing
    options.tools.makeHummingWindow = [](qor::FrameServices& frame, const std::filesystem::path& ini) -> qor::HummingWindow* {
        return new qor::CRukamo(frame, ini);
    };
    options.tools.insertTranscribedLines = [](qor::ScoreViewBase& view, const qor::LineRecord* lines, int n) {
        auto* edit = dynamic_cast<qor::ScoreEditView*>(&view);
        return edit && edit->InsertTranscribedLines(lines, n) == qor::score::TranscribedResult::Inserted;
    };
    qor::CQorApp composer(std::move(options));
    if (!composer.InitInstance(line)) return 1;
    composer.ListenForHandOver();
    return app.exec();
}
