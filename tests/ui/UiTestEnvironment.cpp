// One QApplication for every window test of this program, made when the
// tests start (not while they are only listed), with the application's own
// style and a message box handler that fails a test which raises a box it
// does not expect. The program gets a runtime folder (instance sockets,
// temporary copies) and an empty device tree of its own, so that its main
// windows are never reachable by, nor find, the user's real programs and
// ports.

#include "platform/MessageBox.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/ui/UiApplication.h"
#include "resources/DialogTemplates.h"
#include "serial/PortTable.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

class UiEnvironment : public testing::Environment {
public:
    void SetUp() override {
        std::string base = std::string(VELMORA_BINARY_DIR) + "/test-runtime";
        ::mkdir(base.c_str(), 0700);
        std::string pattern = base + "/ui-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            folder_ = pattern;
            std::string runtime = folder_ + "/run";
            ::mkdir(runtime.c_str(), 0700);
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            std::filesystem::create_directories(folder_ + "/sys/class/tty");
            platform::SetDeviceTreeRoot(folder_ + "/sys");
            serial::GetPortTable().Rebuild();
        }
        static int argc = 1;
        static char name[] = "velmora";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        platform::ui::SetUpApplication();
        platform::ui::SetDialogTemplates(resources::DialogTemplates());
        platform::SetApplicationName("velmora");
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
            ADD_FAILURE() << "unexpected message box: " << request.Text;
            return platform::kIdOk;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHandler({});
        app_.reset();
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::unique_ptr<QApplication> app_;
    std::string folder_;
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new UiEnvironment);

} // namespace
