#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// Gives the test a fresh HOME before the application object exists, so no
// test touches a real home folder, then runs the test object.
#define TRESSOLY_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryDir home;                                                                        \
        if (!home.isValid())                                                                       \
            return 1;                                                                              \
        qputenv("HOME", home.path().toLocal8Bit());                                                \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
