#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

// One QApplication for every test of the program, on the screenless platform.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // No session bus: the notices go to the tray's own balloon, whatever desktop runs the
        // tests, and nothing is started on demand.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferrybox-test-bus");
        static int argc = 1;
        static char name[] = "desktop_test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
