#pragma once

#include <QCoreApplication>
#include <QTest>

#include "support/user_folders.h"

// A test main without widgets, for the plain services: a core application
// named as the program, so that its data and configuration folders are the
// program's (within the isolated folders).
#define BRUVALLINA_GUILESS_TEST_MAIN(TestObject)                            \
    int main(int argc, char** argv) {                                       \
        TestSupport::isolateUserFolders();                                  \
        QCoreApplication app(argc, argv);                                   \
        QCoreApplication::setApplicationName(QStringLiteral("bruvallina")); \
        TestObject test;                                                    \
        return QTest::qExec(&test, argc, argv);                             \
    }
