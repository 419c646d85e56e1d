// One QApplication for every window test of this program, made when the
// tests start (not while they are only listed), with the application's own
// style and a message box handler that fails a test which raises a box it
// does not expect.

#include "platform/MessageBox.h"
#include "platform/ui/UiApplication.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace {

class UiEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "velmora";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        platform::ui::SetUpApplication();
        platform::SetApplicationName("velmora");
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& request) {
            ADD_FAILURE() << "unexpected message box: " << request.Text;
            return platform::kIdOk;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHandler({});
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

const testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new UiEnvironment);

} // namespace
