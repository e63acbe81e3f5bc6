#pragma once

#include <QTest>

#include "shell/app.h"
#include "support/user_folders.h"

// A test main with the program's own application object in isolated folders,
// for tests of windows and of what goes through App().
#define BRUVALLINA_TEST_MAIN(TestObject)        \
    int main(int argc, char** argv) {           \
        TestSupport::isolateUserFolders();      \
        App::prepareProcess();                  \
        class App app(argc, argv);              \
        TestObject test;                        \
        return QTest::qExec(&test, argc, argv); \
    }
