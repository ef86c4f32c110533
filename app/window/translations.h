// The program's own messages in Chinese, for the clerks it is made for: the
// translation built from translations/trelvanic_zh_CN.ts with Qt's Linguist
// tools and carried in the program.
#pragma once

#include <QCoreApplication>

// Installs the translation into the application; false when it is missing.
bool InstallTranslations(QCoreApplication& application);
