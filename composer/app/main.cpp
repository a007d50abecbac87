// qor, the composer: hands song parts to a running instance, or starts as the instance.
#include "composer/app/command_line.h"
#include "composer/app/qor_app.h"
#include "composer/app/qor_program.h"

#include <QApplication>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    qor::PrepareApplication(app);

    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) here = "/";
    const qor::CommandLine line = qor::ParseCommandLine(arguments, here);

    qor::CQorApp composer(qor::ProgramOptions());
    switch (composer.Start(line)) {
    case qor::CQorApp::StartResult::Running: return app.exec();
    case qor::CQorApp::StartResult::HandedOver: return 0;
    case qor::CQorApp::StartResult::Refused: break;
    }
    return 1;
}
