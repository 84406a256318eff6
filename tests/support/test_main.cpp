// The main of every test program.

#include "platform/file_handle.h"
#include "platform/locale_services.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SDL_AUDIODRIVER", "dummy");
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    mirelo::platform::SetLocaleForTesting(QLocale(QLocale::English, QLocale::UnitedStates));
    // Files written by tests need not wait for the disk (set MIRELO_TEST_DISK_SYNC to make them).
    mirelo::platform::SetDiskSyncForTesting(qEnvironmentVariableIsSet("MIRELO_TEST_DISK_SYNC"));
    return RUN_ALL_TESTS();
}
