// qor, the composer: hands song parts to a running instance, or starts as the instance.
#include "composer/app/qor_program.h"
#include "platform/ui/focus_guard.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::installFocusGuard(app);
    qor::PrepareApplication(app);
    return qor::RunQor(std::vector<std::string>(argv + 1, argv + argc));
}
