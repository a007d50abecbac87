// qor, the composer: hands song parts to a running instance, or starts as the instance.
#include "composer/app/qor_program.h"
#include "platform/ui/focus_guard.h"
#include "platform/ui/program_application.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    platform::ui::ProgramApplication app(argc, argv, "qor");
    platform::ui::installFocusGuard(app);
    qor::PrepareApplication(app);
    return qor::RunQor(std::vector<std::string>(argv + 1, argv + argc));
}
